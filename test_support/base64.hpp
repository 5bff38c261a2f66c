// Standard Base64 (RFC 4648 alphabet, padded): how tests write the build-time keys and the
// update signatures that the application decodes.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

std::string base64_encode(std::string_view bytes);

}  // namespace test_support
