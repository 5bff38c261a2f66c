#include "startup/about.hpp"

#include "ledger/json.hpp"

namespace quorvale {

namespace {
// The invitation to the makers' community chat.
constexpr const char* kContact = "https://discord.gg/quorvale";
}  // namespace

About About::make() { return About{kAppVersion, kContact}; }

std::string to_json(const About& about) {
  std::string out;
  ledger::JsonWriter w(out);
  w.begin_object();
  w.key("version");
  w.string(about.version);
  w.key("contact");
  w.string(about.contact);
  w.end_object();
  return out;
}

}  // namespace quorvale
