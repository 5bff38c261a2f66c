/*
 * Turns the manifest's JSON into an UpdateManifest using simdjson's DOM. The version and the
 * optional texts come from the top level; the package comes from there as well if both its members
 * exist, and otherwise from the target's entry. Any failure ends the parse with a message, so
 * callers never see a half-filled manifest. Only presence and type are checked here: the version's
 * syntax, the address and the signature are left to the caller.
 */
#include "manifest.hpp"

#include <simdjson.h>

namespace quorvale::shell {
namespace {

using simdjson::dom::object;

// A string member: absent is `std::nullopt`; present but not a string is an error.
std::expected<std::optional<std::string>, std::string> string_member(const object& obj,
                                                                     std::string_view key) {
  // The two layers of the result keep absence apart from error: the outer one fails on a wrong
  // type, the inner one is empty when the key is missing. A JSON null is present but not a string,
  // so it is an error.
  simdjson::dom::element value;
  if (obj.at_key(key).get(value) != simdjson::SUCCESS) return std::optional<std::string>{};
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS)
    return std::unexpected("`" + std::string(key) + "` in the update manifest is not a string");
  return std::optional<std::string>{std::string(text)};
}

std::expected<std::string, std::string> required(const object& obj, std::string_view key,
                                                 std::string_view where) {
  auto value = string_member(obj, key);
  if (!value) return std::unexpected(value.error());
  // `*value` is the optional and `**value` the string. An empty string counts as present.
  if (!*value)
    return std::unexpected("missing `" + std::string(key) + "` in " + std::string(where));
  return std::move(**value);
}

}  // namespace

std::expected<UpdateManifest, std::string> parse_manifest(std::string_view json,
                                                          std::string_view target) {
  // The parser owns the parsed document. Objects and string views taken from it are valid only
  // while it lives, which is why members are copied into std::string.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (auto error = parser.parse(json.data(), json.size()).get(root); error != simdjson::SUCCESS)
    return std::unexpected(std::string("the update manifest is not JSON: ") +
                           simdjson::error_message(error));
  object top;
  if (root.get_object().get(top) != simdjson::SUCCESS)
    return std::unexpected("the update manifest is not a JSON object");

  UpdateManifest manifest;
  auto version = required(top, "version", "the update manifest");
  if (!version) return std::unexpected(version.error());
  manifest.version = std::move(*version);
  for (auto [key, field] :
       {std::pair{"notes", &manifest.notes}, {"pub_date", &manifest.pub_date}}) {
    auto value = string_member(top, key);
    if (!value) return std::unexpected(value.error());
    // A missing member leaves the field as an empty string, while one of the wrong type rejects
    // the whole manifest.
    if (*value) *field = std::move(**value);
  }

  auto url = string_member(top, "url");
  if (!url) return std::unexpected(url.error());
  auto signature = string_member(top, "signature");
  if (!signature) return std::unexpected(signature.error());
  // The pair is taken whole or not at all: with only a top-level `url`, both values come from the
  // platform entry, so an address is never joined to a signature from another place.
  if (*url && *signature) {
    manifest.url = std::move(**url);
    manifest.signature = std::move(**signature);
    return manifest;
  }

  object platforms, platform;
  // simdjson passes a failed lookup on through get_object, so a missing key and a value that is
  // not an object both end here.
  if (top.at_key("platforms").get_object().get(platforms) != simdjson::SUCCESS)
    return std::unexpected("the update manifest has neither `url` and `signature` nor `platforms`");
  if (platforms.at_key(target).get_object().get(platform) != simdjson::SUCCESS)
    return std::unexpected("the update manifest has no package for " + std::string(target));
  const std::string where = "the update manifest's platform " + std::string(target);
  auto platform_url = required(platform, "url", where);
  if (!platform_url) return std::unexpected(platform_url.error());
  auto platform_signature = required(platform, "signature", where);
  if (!platform_signature) return std::unexpected(platform_signature.error());
  manifest.url = std::move(*platform_url);
  manifest.signature = std::move(*platform_signature);
  return manifest;
}

}  // namespace quorvale::shell
