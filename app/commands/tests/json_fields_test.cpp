// Splitting JSON into the original text of its members: what the command layer reads its
// arguments, records and settings.json from.
#include "commands/json_fields.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvale::json {
namespace {

// The order of these names fixes the order of the results: slot 0 answers for "a", slot 1 for "b",
// slot 2 for "c", wherever the members stand in the JSON.
constexpr std::array<std::string_view, 3> kNames{"a", "b", "c"};

TEST(JsonFields, MembersKeepTheTextAsWritten) {
  const struct {
    const char* json;
    // An absent member is nullopt; a member written as null is present, with the text "null".
    std::vector<std::optional<std::string_view>> members;
  } cases[] = {
      {R"({"a":1.50,"b":"x\"y","c":{"d":[1, 2]}})", {"1.50", R"("x\"y")", R"({"d":[1, 2]})"}},
      {" {  \"c\" : [ ] , \"a\" :\n\"\\u00e9\"  } ", {"\"\\u00e9\"", std::nullopt, "[ ]"}},
      {R"({"b":null,"other":{"a":5}})", {std::nullopt, "null", std::nullopt}},
      {R"({"\u0061":true})", {"true", std::nullopt, std::nullopt}},  // an escaped name
      {R"({"a":1,"a":2})", {"1", std::nullopt, std::nullopt}},       // the first one counts
      {"{}", {std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto split = split_object(c.json, kNames, "a map", false);
    // ASSERT leaves the whole test at the first failing case, because reading *split without a
    // value would be undefined.
    ASSERT_TRUE(split.has_value()) << split.error().message;
    EXPECT_EQ(*split, c.members);
  }
}

// Two refusals are told apart by not_json: text that breaks JSON syntax anywhere, even after a
// complete object, and valid JSON of another type. The message for the second shows a number as
// written (1.50) but a string unescaped, so te\"xt appears as te"xt.
TEST(JsonFields, TextThatIsNoJsonOrNoObjectIsRefused) {
  const struct {
    const char* json;
    bool not_json;
    std::string message;  // for a text that is JSON
  } cases[] = {
      {R"({"a":1,"junk":tru})", true, ""},  // unknown members are checked as well
      {R"({"a":1,"junk":{"x":[1,}})", true, ""},
      {R"({"a":"bad \q"})", true, ""},
      {R"({"a":1} x)", true, ""},
      {R"({"a":1,})", true, ""},
      {"{bad json", true, ""},
      {"", true, ""},
      {"[1,2]", false, "invalid type: sequence, expected a map"},
      {R"("te\"xt")", false, "invalid type: string \"te\"xt\", expected a map"},
      {"1.50", false, "invalid type: floating point `1.50`, expected a map"},
      {" 5 ", false, "invalid type: integer `5`, expected a map"},
      {"null", false, "invalid type: null, expected a map"},
      {"false", false, "invalid type: boolean `false`, expected a map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto split = split_object(c.json, kNames, "a map", false);
    ASSERT_FALSE(split.has_value());
    EXPECT_EQ(split.error().not_json, c.not_json) << split.error().message;
    // For broken JSON just the flag is checked, which leaves the wording of its message free to
    // change.
    if (!c.not_json) {
      EXPECT_EQ(split.error().message, c.message);
    }
  }
}

// Unlike split_object, members fails on an absent or repeated name; a name outside the list, such
// as "d", is still ignored.
TEST(JsonFields, RecordsNeedEachMemberOnce) {
  const struct {
    const char* json;
    std::string error;  // empty: read
  } cases[] = {
      {R"({"c":3,"b":2,"a":1,"d":4})", ""},
      {R"({"a":1,"c":3})", "missing field `b`"},
      {R"({"a":1,"b":2,"c":3,"b":2})", "duplicate field `b`"},
      {R"({"c":3,"c":3})", "duplicate field `c`"},  // a repeat is told before what is missing
      {R"(["a"])", "invalid type: sequence, expected struct R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto found = members(c.json, kNames, "struct R");
    if (c.error.empty()) {
      ASSERT_TRUE(found.has_value()) << found.error();
      // The input lists c, b, a, yet the values come back in the order of kNames.
      EXPECT_EQ(*found, (std::array<std::string_view, 3>{"1", "2", "3"}));
    } else {
      ASSERT_FALSE(found.has_value());
      EXPECT_EQ(found.error(), c.error);
    }
  }
}

// Whitespace around an element is dropped, and commas or brackets inside a nested value do not
// split it.
TEST(JsonFields, ArraysSplitIntoTheirElements) {
  const auto elements = split_array(R"([ {"a":[1]} , "x" ,2.50])", "a sequence");
  ASSERT_TRUE(elements.has_value()) << elements.error().message;
  EXPECT_EQ(*elements, (std::vector<std::string_view>{R"({"a":[1]})", R"("x")", "2.50"}));
  EXPECT_EQ(split_array("[]", "a sequence")->size(), 0u);
  EXPECT_EQ(split_array(R"({"a":1})", "a sequence").error().message,
            "invalid type: map, expected a sequence");
  EXPECT_TRUE(split_array("[1,", "a sequence").error().not_json);
}

}  // namespace
}  // namespace quorvale::json
