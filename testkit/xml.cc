/*
 * Reads an XML document into a tree of elements and searches that tree by attribute value.
 * ParseXml hands the text to a Parser, which first checks the bytes of the whole input and then
 * walks it by recursive descent with one shared cursor, pos_. Reading functions move the cursor
 * past what they accept. The first fault is recorded with its offset and passed up as false or
 * nullopt, which ends the parse. FindAll then walks a finished tree and returns pointers into it.
 */
#include "testkit/xml.h"

#include <cstdint>

namespace vek::testing {

namespace {

// Bytes from 0x80 up count as name characters, so a name in any non-ASCII script passes without a
// look at its code points. The parameter must stay unsigned: as a signed char such a byte would be
// negative and fail the test.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Expects a code of at most 0x10FFFF, which Reference ensures, so four bytes suffice. For example
// 0xE9 takes the second branch and gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

class Parser {
 public:
  explicit Parser(std::string_view document) : s_(document) {}

  std::optional<XmlElement> Document() {
    // Runs before any parsing, so the functions below can copy bytes without checking them again.
    if (!CheckCharacters()) return std::nullopt;
    if (s_.substr(0, 5) == "<?xml" && !ProcessingInstruction()) return std::nullopt;
    if (!Misc()) return std::nullopt;
    // A "<!DOCTYPE" also gets past this test, but Element then faults on it because '!' cannot
    // start a name.
    if (!Peek('<')) return Fault("no root element");
    std::optional<XmlElement> root = Element();
    if (!root) return std::nullopt;
    if (!Misc()) return std::nullopt;
    if (pos_ != s_.size()) return Fault("content after the root element");
    return root;
  }

  std::string error;

 private:
  // Keeps the first fault and ignores later ones. The offset is where the cursor stands, which can
  // lie past the start of the construct: "<a>x&y</a>" reports the unended '&' at offset 5, since
  // Reference has already stepped over it. Returning nullopt lets callers return the fault
  // directly as their own empty optional.
  std::nullopt_t Fault(std::string_view what) {
    if (error.empty()) error = std::string(what) + " at offset " + std::to_string(pos_);
    return std::nullopt;
  }

  bool Bad(std::string_view what) {
    Fault(what);
    return false;
  }

  bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  // Near the end substr gives a shorter piece, which compares unequal. It throws if pos_ is beyond
  // the size, so the cursor must never pass the end.
  bool StartsWith(std::string_view t) const { return s_.substr(pos_, t.size()) == t; }
  void SkipSpace() {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
  }

  // UTF-8 throughout, and no control characters that XML 1.0 forbids.
  bool CheckCharacters() {
    for (size_t i = 0; i < s_.size();) {
      const auto c = static_cast<unsigned char>(s_[i]);
      size_t extra = 0;
      if (c < 0x80) {
        if (c < 0x20 && !IsSpace(static_cast<char>(c))) {
          // The scan runs on its own index, so the cursor is set just for the offset in the
          // message.
          pos_ = i;
          return Bad("a forbidden control character");
        }
      } else if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
      } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
      } else {
        pos_ = i;
        return Bad("a byte that is not UTF-8");
      }
      for (size_t k = 1; k <= extra; ++k) {
        if (i + k >= s_.size() || (static_cast<unsigned char>(s_[i + k]) & 0xC0) != 0x80) {
          pos_ = i;
          return Bad("a broken UTF-8 sequence");
        }
      }
      i += extra + 1;
    }
    return true;
  }

  bool Name(std::string& out) {
    if (pos_ >= s_.size() || !IsNameStart(static_cast<unsigned char>(s_[pos_]))) {
      return Bad("a name expected");
    }
    size_t start = pos_;
    while (pos_ < s_.size() && IsNameChar(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    out = std::string(s_.substr(start, pos_ - start));
    return true;
  }

  bool Reference(std::string& out) {
    ++pos_;  // &
    size_t end = s_.find(';', pos_);
    // Ten characters leave room for the longest reference needed, "#x10FFFF" with 8, plus a few
    // leading zeros. The limit also keeps a stray '&' from pairing with a ';' far away.
    if (end == std::string_view::npos || end - pos_ > 10) return Bad("an unended '&'");
    std::string_view name = s_.substr(pos_, end - pos_);
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.size() > 1 && name[0] == '#') {
      // A lowercase 'x' alone selects hexadecimal; in "#X41" the 'X' is taken as a decimal digit
      // and rejected. "#x41" gives 4, then 4 * 16 + 1 = 65, an 'A'.
      const bool hex = name[1] == 'x';
      std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return Bad("an empty character reference");
      uint32_t code = 0;
      for (char d : digits) {
        int v = d >= '0' && d <= '9'          ? d - '0'
                : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                              : -1;
        if (v < 0) return Bad("a bad character reference");
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(v);
        // Tested after each digit, so the next multiplication by 16 cannot overflow 32 bits.
        if (code > 0x10FFFF) return Bad("a character reference out of range");
      }
      if (code < 0x20 && code != 0x9 && code != 0xA && code != 0xD) {
        return Bad("a reference to a forbidden character");
      }
      AppendUtf8(out, code);
    } else {
      return Bad("an unknown entity");
    }
    pos_ = end + 1;
    return true;
  }

  bool Comment() {
    pos_ += 4;  // <!--
    // The first "--" has to be the one that closes the comment, so both "a--b" and an ending of
    // "--->" are faults.
    size_t end = s_.find("--", pos_);
    if (end == std::string_view::npos) return Bad("an unended comment");
    if (s_.substr(end, 3) != "-->") return Bad("'--' inside a comment");
    pos_ = end + 3;
    return true;
  }

  // Also takes the XML declaration. Apart from the target name, the content is skipped unread up
  // to "?>".
  bool ProcessingInstruction() {
    pos_ += 2;  // <?
    std::string target;
    if (!Name(target)) return false;
    size_t end = s_.find("?>", pos_);
    if (end == std::string_view::npos) return Bad("an unended processing instruction");
    pos_ = end + 2;
    return true;
  }

  // Blanks, comments and processing instructions around the root.
  bool Misc() {
    for (;;) {
      SkipSpace();
      if (StartsWith("<!--")) {
        if (!Comment()) return false;
      } else if (StartsWith("<?")) {
        if (!ProcessingInstruction()) return false;
      } else {
        return true;
      }
    }
  }

  bool AttributeValue(std::string& out) {
    if (!Peek('"') && !Peek('\'')) return Bad("an unquoted attribute value");
    const char quote = s_[pos_++];
    // The other kind of quote is ordinary text here, and a quote written as a reference does not
    // end the value, because Reference consumes it whole.
    while (pos_ < s_.size() && s_[pos_] != quote) {
      if (s_[pos_] == '<') return Bad("'<' in an attribute value");
      if (s_[pos_] == '&') {
        if (!Reference(out)) return false;
      } else {
        out += s_[pos_++];
      }
    }
    if (pos_ >= s_.size()) return Bad("an unended attribute value");
    ++pos_;
    return true;
  }

  std::optional<XmlElement> Element() {
    // The root counts as 1, so 200 levels pass and the 201st is a fault, which bounds the
    // recursion. Both successful returns undo the count, so siblings do not add up; a fault need
    // not, as it ends the parse.
    if (++depth_ > 200) return Fault("elements nested too deep");
    XmlElement e;
    ++pos_;  // <
    if (!Name(e.name)) return std::nullopt;
    for (;;) {
      const size_t before = pos_;
      SkipSpace();
      if (StartsWith("/>")) {
        pos_ += 2;
        --depth_;
        return e;
      }
      if (Peek('>')) {
        ++pos_;
        break;
      }
      // Catches a missing blank between attributes, as in a="1"b="2", where SkipSpace has not
      // moved the cursor.
      if (pos_ == before) return Fault("a blank expected before an attribute");
      std::string name, value;
      if (!Name(name)) return std::nullopt;
      SkipSpace();
      if (!Peek('=')) return Fault("'=' expected after an attribute name");
      ++pos_;
      SkipSpace();
      if (!AttributeValue(value)) return std::nullopt;
      if (e.Attribute(name) != nullptr) return Fault("an attribute given twice");
      e.attributes.emplace_back(std::move(name), std::move(value));
    }
    // Content up to the matching end tag.
    for (;;) {
      if (pos_ >= s_.size()) return Fault("an unended element <" + e.name + ">");
      // The longer openings are tested before the plain '<' further down, which would otherwise
      // take them for a child element.
      if (StartsWith("</")) {
        pos_ += 2;
        std::string name;
        if (!Name(name)) return std::nullopt;
        if (name != e.name) return Fault("</" + name + "> closes <" + e.name + ">");
        SkipSpace();
        if (!Peek('>')) return Fault("'>' expected in an end tag");
        ++pos_;
        --depth_;
        return e;
      }
      if (StartsWith("<!--")) {
        if (!Comment()) return std::nullopt;
      } else if (StartsWith("<![CDATA[")) {
        size_t end = s_.find("]]>", pos_);
        if (end == std::string_view::npos) return Fault("an unended CDATA section");
        // The 9 is the length of "<![CDATA[". The section is copied as it stands, so "&amp;"
        // inside it stays five characters.
        e.text += s_.substr(pos_ + 9, end - pos_ - 9);
        pos_ = end + 3;
      } else if (StartsWith("<?")) {
        if (!ProcessingInstruction()) return std::nullopt;
      } else if (Peek('<')) {
        std::optional<XmlElement> child = Element();
        if (!child) return std::nullopt;
        // Text before and after a child goes into the same string: "a<b/>c" leaves "ac" in text,
        // without the child's position.
        e.children.push_back(std::move(*child));
      } else if (Peek('&')) {
        if (!Reference(e.text)) return std::nullopt;
      } else {
        if (StartsWith("]]>")) return Fault("']]>' in character data");
        e.text += s_[pos_++];
      }
    }
  }

  // A view of the caller's text, which must outlive the parser. The tree holds copies and does not
  // depend on it.
  std::string_view s_;
  size_t pos_ = 0;
  int depth_ = 0;
};

void Collect(const XmlElement& e, std::string_view attributeName, std::string_view value,
             std::vector<const XmlElement*>& out) {
  const std::string* v = e.Attribute(attributeName);
  // Adding the element before its children gives document order.
  if (v != nullptr && *v == value) out.push_back(&e);
  for (const XmlElement& child : e.children) Collect(child, attributeName, value, out);
}

}  // namespace

const std::string* XmlElement::Attribute(std::string_view attributeName) const {
  for (const auto& [key, value] : attributes) {
    if (key == attributeName) return &value;
  }
  return nullptr;
}

std::optional<XmlElement> ParseXml(std::string_view document, std::string* error) {
  Parser parser(document);
  std::optional<XmlElement> root = parser.Document();
  // On success *error keeps its old content, so callers must test the result and not the string.
  if (!root && error != nullptr) *error = parser.error;
  return root;
}

// The pointers refer to elements inside root, so the tree must outlive them and its child lists
// must not change meanwhile. No match gives an empty vector.
std::vector<const XmlElement*> FindAll(const XmlElement& root, std::string_view attributeName,
                                       std::string_view value) {
  std::vector<const XmlElement*> out;
  Collect(root, attributeName, value, out);
  return out;
}

}  // namespace vek::testing
