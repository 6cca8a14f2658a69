/*
 * Turns the bytes of a scenery record into named fields, prints them as the annotation of an
 * element line, and carries edits of that annotation back into the bytes. Each field holds a
 * readable text and an exact JSON value, and the text and JSON forms are built from the same list.
 * The check value holds one checksum of the bytes and one of the annotation, which is how a later
 * reading tells which side was edited. Applying a line derives the fields from the record again,
 * compares them with the given ones, writes those that differ, and reads the record once more to
 * confirm them.
 */
#include "tools/dump_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "scenery/blocks.h"
#include "scenery/colours.h"
#include "scenery/encoding.h"
#include "scenery/layout.h"
#include "scenery/navaid.h"
#include "scenery/records.h"

namespace vek {

namespace {

// Written in upper case; HexValue reads both cases back.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The keys of the fields an element line may show; a navaid's kind stands alone, by its name.
constexpr std::string_view kKind = "kind";
// Must hold every key RecordFields gives except the kind. ApplyElementLine starts a new field at
// each of these words, so a key absent here would be taken as a value word of the field before it.
constexpr std::array<std::string_view, 15> kKeys = {
    "length", "range", "type",  "altered", "frequency", "course", "identifier", "colour",
    "day",    "dusk",  "night", "points",  "dotted",    "east",   "north"};
// kOther is left out because AddNavaid gives such a record no kind field.
constexpr std::array<NavaidKind, 4> kNamedKinds = {NavaidKind::kRadio, NavaidKind::kIls,
                                                   NavaidKind::kVor, NavaidKind::kNdb};
// Words of an element line that are no field: its file offset and its check value.
constexpr std::string_view kAt = "at";
constexpr std::string_view kCheck = "check";

// Bytes between double quotes, a quote or backslash led by a backslash, and every byte that is
// no printable ASCII character as \x and two hexadecimal digits.
std::string QuotedText(std::span<const uint8_t> bytes) {
  std::string text = "\"";
  for (uint8_t c : bytes) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      text += "\\x";
      text += kHexDigits[c >> 4];
      text += kHexDigits[c & 15];
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "\"";
}

// The reverse of QuotedText; nothing when the token is not one whole quoted text. An unescaped
// quote inside it, an unknown escape, or a backslash that would escape the closing quote is
// refused.
std::optional<std::string> UnquotedText(std::string_view token) {
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') return std::nullopt;
  std::string bytes;
  for (size_t i = 1; i + 1 < token.size(); ++i) {
    if (token[i] == '"') return std::nullopt;
    if (token[i] != '\\') {
      bytes += token[i];
    } else if (i + 2 < token.size() && (token[i + 1] == '"' || token[i + 1] == '\\')) {
      bytes += token[++i];
    } else if (i + 4 < token.size() && token[i + 1] == 'x' && HexValue(token[i + 2]) >= 0 &&
               HexValue(token[i + 3]) >= 0) {
      // For example \x1F gives 1 * 16 + 15 = 31. The loop's own step passes the fourth character
      // of the escape.
      bytes += static_cast<char>(HexValue(token[i + 2]) * 16 + HexValue(token[i + 3]));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

// The number comes first because only the first word of a value is read back; the name in brackets
// merely describes it. Values from kColourRows up have no name and stand alone.
std::string ColourText(uint8_t value) {
  std::string text = std::to_string(value);
  if (value < kColourRows) text += " (" + std::string(kInitialColourTable[value].name) + ")";
  return text;
}

void AddColour(std::vector<Field>& fields, std::string key, uint8_t value) {
  fields.push_back({std::move(key), ColourText(value), std::to_string(value)});
}

// The time-of-day colours of the block this system wrote in place of a colour command, or the
// colour of a polygon copy "patch" added to the gates.
void AddAlteredColours(std::vector<Field>& fields, int cls, std::span<const uint8_t> r) {
  // The block is tried first, for every class; only a gate without one is then looked at as a
  // patched polygon copy. An altered record that is neither shows no colour.
  if (const std::optional<TimeOfDayColours> block = ReadColourBlock(cls, r)) {
    AddColour(fields, "day", block->day);
    AddColour(fields, "dusk", block->dusk);
    AddColour(fields, "night", block->night);
  } else if (cls == kGateClass) {
    if (const std::optional<uint8_t> colour = PatchCopyColour(r)) {
      AddColour(fields, "colour", ColourNumber(*colour));
    }
  }
}

void AddNavaid(std::vector<Field>& fields, std::span<const uint8_t> r) {
  const NavaidKind kind = KindOfNavaid(r, r.size());
  if (kind == NavaidKind::kOther) return;
  const std::string name(KindName(kind));
  fields.push_back({std::string(kKind), name, JsonString(name)});
  const size_t at = FrequencyOffset(kind);
  if (kind == NavaidKind::kNdb) {
    // The unit is a second word of the text, so it is shown but not read back, and the JSON value
    // leaves it out.
    const std::string khz = NdbFrequency(r[at], r[at + 1]);
    fields.push_back({"frequency", khz + " kHz", JsonString(khz)});
    return;
  }
  if (r.size() >= at + 2) {
    const std::string display = FrequencyDisplay(r[at], r[at + 1]);  // "(118.10)"
    // Takes off the brackets: of the 8 characters in "(118.10)" the middle 6 remain. WriteField
    // expects this same 6-character form.
    const std::string digits = display.substr(1, display.size() - 2);
    fields.push_back({"frequency", digits, JsonString(digits)});
  }
  if (kind == NavaidKind::kIls) {
    // As the ILS search takes it: to the nearest degree.
    const double course = std::nearbyint(IlsCourse(r));
    fields.push_back({"course", JsonNumber(course), JsonNumber(course)});
  }
  if (const std::optional<IdentifierPlace> place = AtisIdentifier(r)) {
    const std::span<const uint8_t> id = r.subspan(place->offset, place->length);
    fields.push_back(
        {"identifier", QuotedText(id),
         JsonString(std::string_view(reinterpret_cast<const char*>(id.data()), id.size()))});
  }
}

// A line's points as "taxi" follows them: point k at 26 + 5k while the byte after the point
// before says another follows.
void AddPoints(std::vector<Field>& fields, std::span<const uint8_t> r) {
  if (r.size() < PointOffset(0) + kPointLength) return;
  // The first point has no flag before it, so it is counted from the start. Each flag then
  // announces the next point, which makes dotted at most points - 1.
  int points = 1;
  int dotted = 0;
  for (size_t k = 0; PointOffset(k) + kPointLength < r.size(); ++k) {
    const uint8_t flag = r[PointOffset(k) + kPointLength];
    // A flag that announces a point running past the record's end is not followed, so every point
    // counted lies wholly inside the record.
    if (!AnotherPointFollows(flag) || PointOffset(k + 1) + kPointLength > r.size()) break;
    ++points;
    if (flag == kDottedNext) ++dotted;
  }
  fields.push_back({"points", std::to_string(points), std::to_string(points)});
  fields.push_back({"dotted", std::to_string(dotted), std::to_string(dotted)});
}

// Words separated by blanks; a word that begins with a double quote runs to the quote that
// closes it, blanks included.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  auto blank = [&text](size_t k) { return text[k] == ' ' || text[k] == '\t' || text[k] == '\r'; };
  while (i < text.size()) {
    while (i < text.size() && blank(i)) ++i;
    if (i == text.size()) break;
    const size_t start = i;
    if (text[i] == '"') {
      // A backslash takes the next character with it, so an escaped quote does not end the word.
      // Without a closing quote the word runs to the end of the text.
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
      }
      // Steps past the closing quote. Characters that follow it without a blank stay in the same
      // word, so "a b"c is one word, which UnquotedText then refuses.
      if (i < text.size()) ++i;
    }
    while (i < text.size() && !blank(i)) ++i;
    words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Puts exactly one blank between words, so changes in spacing alone leave the annotation's
// checksum as it was.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF.
uint16_t Crc16(std::string_view bytes) {
  uint16_t crc = 0xFFFF;
  for (char c : bytes) {
    // Each byte enters at the high end of the register, and its bits are then shifted out from the
    // top. The text "123456789" gives 0x29B1, and no bytes at all give 0xFFFF.
    crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

// Only a view: the bytes must outlive it.
std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string Hex4(uint16_t value) {
  std::string text(4, '0');
  // Fills from the right and keeps leading zeros, so 0x2A gives "002A" and a check value is always
  // eight digits.
  for (int i = 3; i >= 0; --i, value = static_cast<uint16_t>(value >> 4))
    text[static_cast<size_t>(i)] = kHexDigits[value & 15];
  return text;
}

// A field as an element line shows it: its key, the words of its value, and the exact value.
struct Shown {
  std::string key;
  std::vector<std::string> words;  // the value first, then words that only describe it
  // Left empty for fields taken from an element line; only those made from a record have it.
  std::string json;
  std::string value() const { return words.empty() ? std::string() : words[0]; }
};

std::vector<Shown> ShownFields(const std::vector<Field>& fields) {
  std::vector<Shown> shown;
  for (const Field& f : fields) {
    // An unaltered record shows no such word. An altered one shows the key alone, since its text
    // is empty and so has no words.
    if (f.key == "altered" && f.json == "false") continue;
    shown.push_back({f.key, Words(f.text), f.json});
  }
  return shown;
}

bool IsKindName(std::string_view word) {
  return std::any_of(kNamedKinds.begin(), kNamedKinds.end(),
                     [word](NavaidKind k) { return KindName(k) == word; });
}

// The word "kind" itself is no key: in a line the kind is recognised by its name.
bool IsKey(std::string_view word) {
  return IsKindName(word) || std::find(kKeys.begin(), kKeys.end(), word) != kKeys.end();
}

// The pointer goes into the vector, so the vector must not grow while the pointer is in use.
const Shown* Find(const std::vector<Shown>& fields, std::string_view key) {
  for (const Shown& f : fields) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

std::optional<double> Decimal(std::string_view word) {
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be a finite number: "12x", "inf" and an empty word all give nothing.
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<int32_t> Integer(std::string_view word, const ValueRange& range) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !range.Holds(value)) {
    return std::nullopt;
  }
  return value;
}

bool IsPosition(std::string_view key) { return key == "east" || key == "north"; }

// The same value: the same first word, for a position the same number, for an identifier the
// same bytes.
bool SameValue(const Shown& a, const Shown& b) {
  // Numbers are compared so that "12.5" and "12.5000" count as unedited. If either side cannot be
  // parsed, the comparison falls through to the words themselves.
  if (IsPosition(a.key)) {
    const std::optional<double> x = Decimal(a.value()), y = Decimal(b.value());
    if (x && y) return *x == *y;
  } else if (a.key == "identifier") {
    // Comparing the bytes makes "A" and "\x41" the same identifier.
    const std::optional<std::string> x = UnquotedText(a.value()), y = UnquotedText(b.value());
    if (x && y) return *x == *y;
  }
  return a.value() == b.value();
}

// Reads the positions without a length test, so callers check the size first.
bool DigitsAt(std::string_view text, std::initializer_list<size_t> at) {
  return std::all_of(at.begin(), at.end(),
                     [text](size_t k) { return text[k] >= '0' && text[k] <= '9'; });
}

// Writes an edited field into the record; the reason when the value cannot be written.
std::string WriteField(int cls, const Shown& field, std::vector<uint8_t>& r) {
  const std::string& key = field.key;
  const std::string value = field.value();
  if (key == "range") {
    const std::optional<int32_t> range = Integer(value, kSignedWordValues);
    if (!range) return "range: " + Quote(value) + " is not a number from -32768 to 32767";
    WriteWord(r, kRangeOffset, *range);
    return {};
  }
  if (key == "colour") {
    const std::optional<int32_t> colour = Integer(value, {0, kColourRows - 1});
    if (!colour) return "colour: " + Quote(value) + " is not a colour number from 0 to 15";
    // A patched copy keeps its colour at a place of its own; any other record keeps it where its
    // class layout says. The field is only shown when that place exists, and ApplyElementLine
    // refuses fields the record does not show.
    const size_t at =
        IsAltered(r) ? kPatchCopyColourOffset
                     : static_cast<size_t>(kClassLayouts[static_cast<size_t>(cls)].colourOffset);
    // Replaces the low four bits and keeps the high four: 0x73 with colour 5 becomes 0x75.
    r[at] = static_cast<uint8_t>((r[at] & 0xF0) | *colour);
    return {};
  }
  if (key == "day" || key == "dusk" || key == "night") {
    const std::optional<int32_t> colour = Integer(value, kColourValues);
    if (!colour) return key + ": " + Quote(value) + " is not a colour from 0 to 255";
    // Reads all three colours and writes them back with one changed, so the other two survive. The
    // value is present because these keys are shown only for a record whose block could be read.
    TimeOfDayColours colours = ReadColourBlock(cls, r).value();
    (key == "day"    ? colours.day
     : key == "dusk" ? colours.dusk
                     : colours.night) = static_cast<uint8_t>(*colour);
    WriteColourBlock(cls, r, colours);
    return {};
  }
  if (key == "frequency") {
    const NavaidKind kind = KindOfNavaid(r, r.size());
    FrequencyPieces pieces;
    if (kind == NavaidKind::kNdb) {
      // The size test must come first, because DigitsAt does not check it.
      if (value.size() != 3 || !DigitsAt(value, {0, 1, 2})) {
        return "frequency: " + Quote(value) + " is not three digits (kilohertz)";
      }
      pieces = BeaconFrequency(kNdbType, value);
    } else {
      // In "118.10" position 0 is the 1, position 3 the point, and positions 1, 2, 4 and 5 are
      // digits.
      if (value.size() != 6 || value[0] != '1' || value[3] != '.' ||
          !DigitsAt(value, {1, 2, 4, 5})) {
        return "frequency: " + Quote(value) + " is not a frequency of the form 1ab.cd";
      }
      pieces = StationFrequency(value);
    }
    // Goes to the place AddNavaid read the frequency from, chosen by the same kind.
    std::copy(pieces.pair.begin(), pieces.pair.end(),
              r.begin() + static_cast<std::ptrdiff_t>(FrequencyOffset(kind)));
    return {};
  }
  if (key == "identifier") {
    const std::optional<std::string> id = UnquotedText(value);
    if (!id) return "identifier: " + Quote(value) + " is not a text in double quotes";
    // The identifier is found again in the present record, since an edit written before this one
    // may already have changed the bytes.
    ReplaceAtisIdentifier(r, AtisIdentifier(r).value(), *id);
    return {};
  }
  if (IsPosition(key)) {
    const std::optional<double> position = Decimal(value);
    if (!position || !WritePosition(cls, r, key == "east", *position)) {
      return key + ": " + Quote(value) +
             " does not fit the record (coordinates run from -16384 up to 49152; radio records "
             "and beacons keep whole units)";
    }
    return {};
  }
  // Reached by length, type, altered, course, points, dotted and the kind.
  return key + " cannot be written from the text: edit the bytes";
}

// A written field reads back as it was given: a position to the nearest step of 1/65536.
bool ReadsBack(const Shown& given, const Shown& read) {
  if (IsPosition(given.key)) {
    // Takes the exact JSON value of the field read back, not its text: rounding to four decimals
    // can be off by 0.00005, more than the half step of about 0.0000076 allowed here.
    const std::optional<double> x = Decimal(given.value()), y = Decimal(read.json);
    return x && y && std::fabs(*x - *y) <= 0.5 / 65536;
  }
  return SameValue(given, read);
}

}  // namespace

// Gives -1 for any other character, so callers can use it as the test for a hexadecimal digit too.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Quote(std::string_view text) {
  std::string quoted;
  quoted.append("'").append(text).append("'");
  return quoted;
}

// Rounds to four decimals for reading; JsonNumber gives the exact value beside it.
std::string CoordinateText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// Writes the shortest digits that read back as the same double. The longest such text is 24
// characters, so the buffer holds it.
std::string JsonNumber(double value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Works for records of any length: a field whose bytes would lie past the end is left out, as its
// size test shows. The order here is the order on the element line, and also the order in which
// edits are written.
std::vector<Field> RecordFields(int cls, std::span<const uint8_t> r) {
  std::vector<Field> fields;
  fields.push_back({"length", std::to_string(r.size()), std::to_string(r.size())});
  if (r.size() >= kRangeOffset + 2) {
    const std::string range = std::to_string(ReadSignedWord(r, kRangeOffset));
    fields.push_back({"range", range, range});
  }
  if (r.size() > kTypeOffset) {
    const std::string type = std::to_string(r[kTypeOffset]);
    fields.push_back({"type", type, type});
  }
  const bool altered = IsAltered(r);
  // Shown in the text only when set; JSON always has it.
  fields.push_back({"altered", "", altered ? "true" : "false"});
  // Ends here for a class without an entry, before cls is used as an index into kClassLayouts.
  if (cls < 1 || cls > kClassCount) return fields;

  if (cls == kNavaidClass) AddNavaid(fields, r);
  const ClassLayout& layout = kClassLayouts[static_cast<size_t>(cls)];
  if (altered) {
    AddAlteredColours(fields, cls, r);
  } else if (layout.colourOffset >= 0 && r.size() > static_cast<size_t>(layout.colourOffset)) {
    AddColour(fields, "colour", ColourNumber(r[static_cast<size_t>(layout.colourOffset)]));
  }
  if (cls == kLineClass && !altered) AddPoints(fields, r);

  // The position as the report reads it, from a copy that holds nothing past the record.
  std::array<uint8_t, 64> window{};
  // Copies at most 64 bytes: a record of 20 bytes leaves 44 zeros behind it, and a longer one is
  // cut.
  std::copy_n(r.begin(), std::min(r.size(), window.size()), window.begin());
  const ElementView view = DescribeElement(cls, window);
  // Without this test a short record would show a position made partly from the window's zeros.
  if (r.size() >= PositionEnd(cls, altered)) {
    fields.push_back({"east", CoordinateText(view.east()), JsonNumber(view.east())});
    fields.push_back({"north", CoordinateText(view.north()), JsonNumber(view.north())});
  }
  return fields;
}

std::string FieldsText(const std::vector<Field>& fields) {
  std::string text;
  for (const Shown& f : ShownFields(fields)) {
    if (!text.empty()) text += "  ";
    text += f.key == kKind ? f.value() : f.key;
    // The kind's own name was already printed in place of its key, so its words start at 1; any
    // other field prints all of them after its key.
    for (size_t k = f.key == kKind ? 1 : 0; k < f.words.size(); ++k) text += " " + f.words[k];
  }
  return text;
}

// The first four digits cover the bytes, the last four the annotation. The text goes through Words
// and Joined because ApplyElementLine rebuilds it that way; if one side changed its form, every
// untouched line would look edited.
std::string CheckValue(std::span<const uint8_t> record, std::string_view fieldsText) {
  return Hex4(Crc16(AsText(record))) + Hex4(Crc16(Joined(Words(fieldsText))));
}

// Returns an empty string when the line is accepted, otherwise the reason. Edits go straight into
// the record, and a later one may still fail, so the record counts only after an empty result.
std::string ApplyElementLine(int cls, std::string_view line, std::vector<uint8_t>& record) {
  const std::vector<std::string> words = Words(line);
  // The annotation: every word from the first field on, without the offset and the check value.
  std::vector<std::string> annotation;
  std::optional<std::string> check;
  // The first word is passed over, as are words before the first key. From that key on every word
  // is kept, known or not, so that the checksum notices additions. A quoted identifier keeps its
  // quotes here and so cannot be mistaken for a key.
  for (size_t k = 1; k < words.size(); ++k) {
    if (words[k] == kAt || words[k] == kCheck) {
      if (k + 1 == words.size()) return words[k] + " needs its value";
      if (words[k] == kCheck) check = words[k + 1];
      ++k;
    } else if (!annotation.empty() || IsKey(words[k])) {
      annotation.push_back(words[k]);
    }
  }
  // Without a check value the bytes alone count, as in texts written before there was one.
  if (!check) return {};
  if (check->size() != 8 ||
      !std::all_of(check->begin(), check->end(), [](char c) { return HexValue(c) >= 0; })) {
    return "the check value " + Quote(*check) + " is not eight hexadecimal digits";
  }
  const auto checkPart = [&check](size_t at) {
    // Cannot throw, as all eight characters were tested above; four hexadecimal digits also fit 16
    // bits.
    return static_cast<uint16_t>(std::stoul(check->substr(at, 4), nullptr, 16));
  };
  // The annotation is as it was printed, so the bytes stand, whether or not they were edited.
  if (Crc16(Joined(annotation)) == checkPart(4)) return {};

  std::vector<Shown> given;
  for (const std::string& word : annotation) {
    if (IsKey(word)) {
      const std::string key = IsKindName(word) ? std::string(kKind) : word;
      // Two different kind names count as a repeat as well, since both are stored under the one
      // kind key.
      if (Find(given, key) != nullptr) return key + " is given twice";
      given.push_back({key, {}, {}});
      if (key == kKind) given.back().words.push_back(word);
    } else {
      // A field is already there to take the word, because the annotation always begins with a
      // key.
      given.back().words.push_back(word);
    }
  }
  const std::vector<Shown> dumped = ShownFields(RecordFields(cls, record));
  auto describe = [](const Shown* f) {
    return f == nullptr ? std::string("nothing") : Joined(f->words);
  };
  // The annotation is known to have changed by now, so a differing checksum of the bytes means
  // that both sides did. The record is then left alone and the line is accepted only if they agree
  // in both directions.
  if (Crc16(AsText(record)) != checkPart(0)) {
    // Both sides were edited: they must say the same.
    for (const Shown& d : dumped) {
      const Shown* g = Find(given, d.key);
      if (g == nullptr || !SameValue(*g, d)) {
        return "the bytes and the annotation were both edited and disagree on " + d.key + " (" +
               describe(g) + " in the annotation, " + describe(&d) +
               " in the bytes): make them agree, or remove the check value to take the bytes";
      }
    }
    for (const Shown& g : given) {
      if (Find(dumped, g.key) == nullptr) {
        return "the bytes and the annotation were both edited and disagree: the bytes give no " +
               g.key + "; make them agree, or remove the check value to take the bytes";
      }
    }
    return {};
  }

  std::vector<const Shown*> edited;
  for (const Shown& d : dumped) {
    const Shown* g = Find(given, d.key);
    if (g == nullptr) {
      return d.key + " is missing from the annotation (the bytes give " + describe(&d) + ")";
    }
    if (!SameValue(*g, d)) {
      // Pointers into given are kept, which is not changed from here on.
      edited.push_back(g);
    } else if (g->words != d.words) {
      // The value is unchanged but a describing word is not: "350 kHz" turned into "350 MHz" is
      // refused, as the edit would otherwise be lost in silence. When the value itself differs,
      // the words after it are not compared.
      return d.key + ": only " + Quote(d.value()) +
             " is read, not the words after it; change the value itself";
    }
  }
  for (const Shown& g : given) {
    // Has to precede the writing, because WriteField takes colour blocks and identifiers as
    // present in the record.
    if (Find(dumped, g.key) == nullptr) return g.key + ": the record has no such field";
  }
  for (const Shown* g : edited) {
    if (std::string problem = WriteField(cls, *g, record); !problem.empty()) return problem;
  }
  // Reads the fields after all edits are in, so an edit spoiled by a later one is noticed too.
  const std::vector<Shown> written = ShownFields(RecordFields(cls, record));
  for (const Shown* g : edited) {
    const Shown* w = Find(written, g->key);
    if (w == nullptr || !ReadsBack(*g, *w)) {
      return g->key + " " + Quote(g->value()) + " reads back as " + describe(w);
    }
  }
  return {};
}

std::string JsonString(std::string_view bytes) {
  std::string text = "\"";
  for (char ch : bytes) {
    // Made unsigned first, since a negative char would give a negative index into kHexDigits.
    const auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '\b':
        text += "\\b";
        break;
      case '\f':
        text += "\\f";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\t':
        text += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          text += "\\u00";
          text += kHexDigits[c >> 4];
          text += kHexDigits[c & 15];
        } else {
          text += static_cast<char>(c);
        }
    }
  }
  return text + "\"";
}

}  // namespace vek
