// The usage client from the build's settings; kept apart so only this file sees them.
#include "analytics_client.hpp"
#include "build_settings.hpp"

namespace quorvale::shell {

std::optional<UsageClient> usage_client_from_build(std::ostream& console) {
  return usage_client(build::kAnalyticsKey, build::kAnalyticsEndpoint, console);
}

}  // namespace quorvale::shell
