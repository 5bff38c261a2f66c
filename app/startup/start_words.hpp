// The words `quorvale` starts with (everything but `call`, which has its own door): which mode
// to run, and the books file to open first when a file manager's "Open With" passes one.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace quorvale {

enum class StartMode { Desktop, Automation, Serve };

struct StartRequest {
  StartMode mode = StartMode::Desktop;
  std::filesystem::path books;  // empty: the books the state opens at start
};

// `words` are the arguments after the program's name. A single word that is not a mode is a
// books path when it looks like one (it has a '/', ends in ".json" or names an existing file),
// so a mistyped mode is still refused. nullopt: the words are not a valid start.
std::optional<StartRequest> parse_start_words(std::span<const std::string_view> words);

}  // namespace quorvale
