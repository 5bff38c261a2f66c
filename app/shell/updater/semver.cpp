/*
 * Parses version strings and orders them. Parsing cuts the text from the back, first build
 * metadata, then the pre-release, and what remains must be three numbers. Comparison goes through
 * the numbers in order and looks at the pre-release identifiers only when they are equal. It
 * relies on the parser having refused numeric identifiers with leading zeros, so a SemVer filled
 * in by hand must keep that rule.
 */
#include "semver.hpp"

#include <algorithm>
#include <charconv>

namespace quorvale::shell {
namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A numeric part: digits only, no leading zero unless it is "0", within 64 bits.
std::expected<std::uint64_t, std::string> parse_number(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0'))
    return std::unexpected("invalid version number `" + std::string(s) + "`");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars reports overflow instead of wrapping: 18446744073709551615 is accepted, and one
  // more is refused.
  if (ec != std::errc{} || end != s.data() + s.size())
    return std::unexpected("version number too large `" + std::string(s) + "`");
  return value;
}

// Empty parts are kept, so "1..2" gives "1", "" and "2", and callers can reject the gap. There is
// at least one part, even for empty text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Digits are compared as text, so numeric identifiers of any length work without overflow: "9" is
// below "10" because it is shorter. A numeric identifier sorts below one with letters, so "1"
// comes before "alpha".
std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  const bool a_num = is_digits(a), b_num = is_digits(b);
  if (a_num && b_num) {
    // Numeric identifiers have no leading zeros, so the longer one is the larger.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;  // ASCII order
}

}  // namespace

// Where only one side is a release, its empty() is true and the other's false; true orders above
// false, so 1.0.0 is greater than 1.0.0-alpha. Two releases compare equal at that point.
std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A pre-release comes before its release.
  if (a.pre_release.empty() || b.pre_release.empty())
    return a.pre_release.empty() <=> b.pre_release.empty();
  const std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = compare_identifiers(a.pre_release[i], b.pre_release[i]); c != 0) return c;
  // With all shared identifiers equal, the longer list wins: 1.0.0-alpha comes before
  // 1.0.0-alpha.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
  const std::string whole(text);
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);

  // Must be cut before looking for '-', since metadata may contain one: "1.0.0+a-b" has no
  // pre-release. The metadata is checked and then dropped.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    for (std::string_view id : split(text.substr(plus + 1), '.'))
      if (!is_identifier(id))
        return std::unexpected("invalid build metadata in version `" + whole + "`");
    text = text.substr(0, plus);
  }
  std::string_view pre;
  // The first dash separates the pre-release and later ones belong to it, so "1.0.0-a-b" yields
  // the identifier "a-b".
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    if (pre.empty()) return std::unexpected("empty pre-release in version `" + whole + "`");
    text = text.substr(0, dash);
  }

  const auto core = split(text, '.');
  if (core.size() != 3) return std::unexpected("version `" + whole + "` is not major.minor.patch");
  SemVer version;
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto number = parse_number(core[i]);
    if (!number) return std::unexpected(number.error());
    *fields[i] = *number;
  }
  if (!pre.empty()) {
    for (std::string_view id : split(pre, '.')) {
      // "01" is refused, while "0" and "0a" pass, the latter because it is not purely digits.
      if (!is_identifier(id) || (is_digits(id) && id.size() > 1 && id[0] == '0'))
        return std::unexpected("invalid pre-release in version `" + whole + "`");
      // Copied, because the parts are views into the caller's text and the result may outlive it.
      version.pre_release.emplace_back(id);
    }
  }
  return version;
}

}  // namespace quorvale::shell
