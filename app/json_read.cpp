#include "json_read.hpp"

namespace quorvale::json {

namespace {

std::string describe(Element value) {
  switch (value.type()) {
    case simdjson::dom::element_type::ARRAY: return "sequence";
    case simdjson::dom::element_type::OBJECT: return "map";
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64: return "integer `" + simdjson::to_string(value) + "`";
    case simdjson::dom::element_type::DOUBLE:
      return "floating point `" + simdjson::to_string(value) + "`";
    case simdjson::dom::element_type::STRING: return "string " + simdjson::to_string(value);
    case simdjson::dom::element_type::BOOL: return "boolean `" + simdjson::to_string(value) + "`";
    case simdjson::dom::element_type::NULL_VALUE: return "null";
  }
  return "value";
}

}  // namespace

std::string invalid_type(Element value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::expected<std::string, std::string> read_string(Element value) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) {
    return std::unexpected(invalid_type(value, "a string"));
  }
  return std::string(text);
}

std::string text_of(Element value) { return simdjson::to_string(value); }

}  // namespace quorvale::json
