// Where the window may go: it shows the embedded page and nothing else; web links marked to open
// in a new window go to the user's browser.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::shell {

inline constexpr std::string_view kPageScheme = "quorvale";
inline constexpr std::string_view kPageOrigin = "quorvale://app";
inline constexpr std::string_view kPageAddress = "quorvale://app/index.html";

enum class NavigationVerdict : std::uint8_t { Allow, OpenInBrowser, Refuse };

// An http:// or https:// address (scheme compared without regard to case).
bool is_web_address(std::string_view uri);

// `new_window`: the page asked for another window (a target=_blank link, window.open).
NavigationVerdict judge_navigation(std::string_view uri, bool new_window);

}  // namespace quorvale::shell
