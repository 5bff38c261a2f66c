#include "startup/start_words.hpp"

#include <system_error>

namespace quorvale {

namespace {

bool looks_like_books_path(std::string_view word) {
  if (word.empty() || word.starts_with('-')) return false;
  std::error_code error;
  return word.find('/') != std::string_view::npos || word.ends_with(".json") ||
         std::filesystem::is_regular_file(word, error);
}

}  // namespace

std::optional<StartRequest> parse_start_words(std::span<const std::string_view> words) {
  if (words.empty()) return StartRequest{};
  const std::string_view first = words.front();
  if (first == "serve") return StartRequest{StartMode::Serve, {}};
  if (words.size() != 1) return std::nullopt;
  if (first == "--automation") return StartRequest{StartMode::Automation, {}};
  if (!looks_like_books_path(first)) return std::nullopt;
  // Kept absolute: the path is remembered as the last file and opened again from anywhere.
  std::error_code error;
  auto absolute = std::filesystem::absolute(first, error);
  if (error) return std::nullopt;
  return StartRequest{StartMode::Desktop, absolute.lexically_normal()};
}

}  // namespace quorvale
