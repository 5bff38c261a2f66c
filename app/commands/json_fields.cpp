#include "commands/json_fields.hpp"

#include <simdjson.h>

#include <new>

#include "ledger/json_depth.hpp"

namespace quorvale::json {

namespace {

namespace od = simdjson::ondemand;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::string_view trimmed(std::string_view token) {
  while (!token.empty() && is_space(token.back())) token.remove_suffix(1);
  return token;
}

// Text is unescaped only when it holds escapes. Besides saving a copy, this keeps clear of the
// parser's string buffer, which it does not check for a failed allocation: plain text is
// already checked for UTF-8 and control characters when the parse begins.
simdjson::error_code read_key(od::field& field, std::string_view& key) {
  const char* begin = field.key().raw();
  const char* end = field.value().raw_json_token().data();
  do --end;
  while (is_space(*end));  // the ':'
  do --end;
  while (is_space(*end));  // the closing quote
  key = std::string_view(begin, static_cast<std::size_t>(end - begin));
  if (key.find('\\') == std::string_view::npos) return simdjson::SUCCESS;
  return field.unescaped_key().get(key);
}

simdjson::error_code read_string(od::value& value, std::string_view token, std::string_view& text) {
  if (token.find('\\') != std::string_view::npos) return value.get_string().get(text);
  od::raw_json_string raw;
  if (auto error = value.get_raw_json_string().get(raw)) return error;
  text = token.substr(1, token.size() - 2);
  return simdjson::SUCCESS;
}

// Reads a value whole, so that every byte of it is checked as JSON. `description` (when given)
// receives how "invalid type" names the value.
simdjson::error_code check(od::value& value, std::string* description = nullptr) {
  const std::string_view token = trimmed(value.raw_json_token());
  od::json_type type;
  if (auto error = value.type().get(type)) return error;
  std::string_view text = token;  // a string's own text, escapes undone
  simdjson::error_code error = simdjson::SUCCESS;
  switch (type) {
    case od::json_type::object: {
      od::object object;
      if ((error = value.get_object().get(object))) return error;
      for (auto member : object) {
        od::field field;
        std::string_view key;
        if ((error = std::move(member).get(field)) || (error = read_key(field, key)) ||
            (error = check(field.value()))) {
          return error;
        }
      }
      break;
    }
    case od::json_type::array: {
      od::array array;
      if ((error = value.get_array().get(array))) return error;
      for (auto element : array) {
        od::value item;
        if ((error = std::move(element).get(item)) || (error = check(item))) return error;
      }
      break;
    }
    case od::json_type::string: error = read_string(value, token, text); break;
    case od::json_type::number: {
      od::number number;
      error = value.get_number().get(number);
      break;
    }
    case od::json_type::boolean: {
      bool flag = false;
      // Named as the parser names a broken atom ("tru", "fals").
      if (value.get_bool().get(flag))
        error = token.front() == 't' ? simdjson::T_ATOM_ERROR : simdjson::F_ATOM_ERROR;
      break;
    }
    case od::json_type::null: {
      bool null = false;
      if (value.is_null().get(null) || !null) error = simdjson::N_ATOM_ERROR;
      break;
    }
  }
  if (!error && description != nullptr) *description = ledger::json_error::describe(token, text);
  return error;
}

// One text parsed as the only element of "[" text "]", so scalars and containers alike are
// values, and anything after the value shows.
class Parse {
 public:
  explicit Parse(std::string_view text) : text_(text), wrapped_(text.size() + 2) {
    char* data = wrapped_.data();
    if (data == nullptr) throw std::bad_alloc();
    data[0] = '[';
    text.copy(data + 1, text.size());
    data[text.size() + 1] = ']';
  }

  // The value, ready to be read.
  simdjson::error_code start(od::value& value) {
    if (auto error = parser_.iterate(wrapped_).get(doc_)) return error;
    if (auto error = doc_.get_array().get(array_)) return error;
    if (auto error = array_.begin().get(at_)) return error;
    od::array_iterator end;
    if (auto error = array_.end().get(end)) return error;
    if (at_ == end) return simdjson::EMPTY;
    return (*at_).get(value);
  }

  // The original text of a value just read whole: a scalar's token, or a container from its
  // opening bracket to where the parser stands after it.
  std::string_view original(std::string_view token) {
    const auto offset = static_cast<std::size_t>(token.data() - wrapped_.data() - 1);
    token = trimmed(token);
    if (token.front() != '{' && token.front() != '[') return text_.substr(offset, token.size());
    const char* end = wrapped_.data() + text_.size() + 1;  // the wrapping ']'
    const char* position = nullptr;
    if (doc_.current_location().get(position) == simdjson::SUCCESS) end = position;
    while (end > token.data() && is_space(end[-1])) --end;
    return text_.substr(offset, static_cast<std::size_t>(end - token.data()));
  }

  // After the value only blanks may follow (the text is the wrapping array's only element).
  simdjson::error_code finish() {
    ++at_;
    od::array_iterator end;
    if (auto error = array_.end().get(end)) return error;
    return at_ == end ? simdjson::SUCCESS : simdjson::TAPE_ERROR;
  }

 private:
  std::string_view text_;
  simdjson::padded_string wrapped_;
  od::parser parser_;
  od::document doc_;
  od::array array_;
  od::array_iterator at_;
};

std::unexpected<SplitError> not_json(simdjson::error_code error, std::string_view member = {}) {
  // The parser reports a failed allocation as a code; it goes the way every other one goes.
  if (error == simdjson::MEMALLOC) throw std::bad_alloc();
  return std::unexpected(SplitError{true, simdjson::error_message(error), std::string(member)});
}

// Refused before `check` descends into it, level by level, and runs out of stack.
std::optional<SplitError> nesting_refused(std::string_view text) {
  auto deep = ledger::too_deep(text);
  if (!deep) return std::nullopt;
  return SplitError{true, ledger::too_deep_text(), std::move(deep->member)};
}

// Starts the parse on its value, which must be of the `wanted` type; a value of another type is
// still checked whole, so a text that is no JSON at all says so.
std::optional<SplitError> start_as(Parse& parse, od::value& root, od::json_type wanted,
                                   std::string_view expected) {
  od::json_type type;
  if (auto error = parse.start(root)) return not_json(error).error();
  if (auto error = root.type().get(type)) return not_json(error).error();
  if (type == wanted) return std::nullopt;
  std::string found;
  if (auto error = check(root, &found)) return not_json(error).error();
  if (auto error = parse.finish()) return not_json(error).error();
  return SplitError{false, ledger::json_error::invalid_type(found, expected)};
}

}  // namespace

std::expected<std::vector<std::optional<std::string_view>>, SplitError> split_object(
    std::string_view text, std::span<const std::string_view> names, std::string_view expected,
    bool refuse_repeats) {
  if (auto refused = nesting_refused(text)) return std::unexpected(std::move(*refused));
  Parse parse(text);
  od::value root;
  if (auto refused = start_as(parse, root, od::json_type::object, expected)) {
    return std::unexpected(std::move(*refused));
  }

  std::vector<std::optional<std::string_view>> found(names.size());
  std::string repeated;  // the first name met twice, as the error says it
  od::object object;
  if (auto error = root.get_object().get(object)) return not_json(error);
  for (auto member : object) {
    od::field field;
    std::string_view key;
    if (auto error = std::move(member).get(field)) return not_json(error);
    if (auto error = read_key(field, key)) return not_json(error);
    const std::string_view token = field.value().raw_json_token();
    if (auto error = check(field.value())) return not_json(error, key);
    const std::string_view original = parse.original(token);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] != key) continue;
      if (!found[i]) {
        found[i] = original;
      } else if (refuse_repeats && repeated.empty()) {
        repeated = ledger::json_error::duplicate_field(names[i]);
      }
    }
  }
  if (auto error = parse.finish()) return not_json(error);
  if (!repeated.empty()) return std::unexpected(SplitError{false, std::move(repeated)});
  return found;
}

std::expected<std::vector<std::string_view>, SplitError> split_array(std::string_view text,
                                                                     std::string_view expected) {
  if (auto refused = nesting_refused(text)) return std::unexpected(std::move(*refused));
  Parse parse(text);
  od::value root;
  if (auto refused = start_as(parse, root, od::json_type::array, expected)) {
    return std::unexpected(std::move(*refused));
  }
  std::vector<std::string_view> elements;
  od::array array;
  if (auto error = root.get_array().get(array)) return not_json(error);
  for (auto element : array) {
    od::value item;
    if (auto error = std::move(element).get(item)) return not_json(error);
    const std::string_view token = item.raw_json_token();
    if (auto error = check(item)) return not_json(error);
    elements.push_back(parse.original(token));
  }
  if (auto error = parse.finish()) return not_json(error);
  return elements;
}

}  // namespace quorvale::json
