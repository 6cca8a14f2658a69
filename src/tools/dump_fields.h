// The fields of an element record as vek-dump's text and JSON show them, the check value of an
// element line, and an element line whose annotation was edited read back into the record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// A field as the text shows it ("range 128") and as JSON has it ("range": 128).
struct Field {
  std::string key;
  std::string text;  // empty: the key alone says it
  std::string json;
};

// The fields the report and the format description know, each only when the record holds all
// of its bytes. Class 0 is a record of no class yet (a library object, an export file): the
// fields every class has.
std::vector<Field> RecordFields(int cls, std::span<const uint8_t> record);

// An element line's annotation: the fields as the text shows them.
std::string FieldsText(const std::vector<Field>& fields);
// Eight hexadecimal digits: a CRC of the record's bytes, then one of the annotation's words.
std::string CheckValue(std::span<const uint8_t> record, std::string_view fieldsText);

// The record an element line asks for. A line without a check value, or whose annotation is the
// one dumped, leaves the bytes as they stand; an annotation edited over unedited bytes is
// written into them. The reason, naming the field, when an edited field cannot be written from
// the text, or the bytes and the annotation were both edited and disagree.
std::string ApplyElementLine(int cls, std::string_view line, std::vector<uint8_t>& record);

// The value of a hexadecimal digit of the text, -1 for another character.
int HexValue(char c);
// The text between single quotes, as messages about a text's words show it.
std::string Quote(std::string_view text);
// A coordinate with four decimals, as the text shows it.
std::string CoordinateText(double value);
// The shortest text that reads back as the same double.
std::string JsonNumber(double value);

// A JSON string: quotes, backslashes and control characters escaped, and each byte over 126 as
// the character of that number (\u007f to \u00ff), so that any bytes give valid JSON.
std::string JsonString(std::string_view bytes);

}  // namespace vek
