// A small XML reader for checking that generated documents (the scenery map) are well-formed
// and for finding their elements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vek::testing {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // values with entities resolved
  std::vector<XmlElement> children;
  std::string text;  // the character data directly inside, entities resolved

  // nullptr when the element has no such attribute.
  const std::string* Attribute(std::string_view attributeName) const;
};

// Parses a whole document: an optional XML declaration, comments and processing instructions,
// and exactly one root element. On the first well-formedness fault it returns nothing and puts
// the fault and its offset into *error.
std::optional<XmlElement> ParseXml(std::string_view document, std::string* error);

// Every element, the root included and in document order, whose attribute has the value.
std::vector<const XmlElement*> FindAll(const XmlElement& root, std::string_view attributeName,
                                       std::string_view value);

}  // namespace vek::testing
