/*
 * Runs one command from the command line and turns its outcome into output and an exit status. The
 * name is checked against the command table first, then the arguments are gathered, the books are
 * started up and the command is dispatched. Descriptor 1 is diverted from before start-up until
 * the result is held in memory, and must be put back before the answer is written.
 */
#include "cli.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "dispatch.hpp"

namespace quorvale {

namespace {

// The help text spells this wait out as 5 seconds, so the two change together.
constexpr std::chrono::seconds kLockWait{5};

constexpr std::string_view kUsage = "Usage: quorvale call <command> [<json-args>|-]\n";

std::string help_text() {
  std::string text(kUsage);
  text +=
      "\nRuns one command as the page would, against the same settings.json and books file.\n"
      "<json-args> is a JSON object of named arguments (default {}); - reads it from standard\n"
      "input. The answer is written as compact JSON on standard output (exit status 0); a\n"
      "failure writes the error on standard error (exit status 1); a failed start-up exits\n"
      "with status 2. Console lines go to standard error. A command that changes the books\n"
      "waits up to 5 seconds for another Quorvale that has the books file open, then fails.\n\nCommands and their arguments:\n";
  for (const CommandInfo& command : commands()) {
    std::string line = "  " + std::string(command.name);
    for (std::size_t i = 0; i < command.argument_keys.size(); ++i) {
      // Pads only before the first argument: "  add_account" is 13 characters and gains 9 spaces.
      // After that the line is already 22 or longer and keeps its length.
      line.resize(std::max<std::size_t>(line.size(), 22), ' ');
      if (i > 0) line += ", ";
      line += std::string(command.argument_keys[i]) + ": " + std::string(command.argument_types[i]);
    }
    text += line + '\n';
  }
  return text;
}

void write_all(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// While a command runs, descriptor 1 points at standard error, so every console line (the
// ledger's included) leaves standard output to the answer alone.
class StdoutToStderr {
 public:
  StdoutToStderr() {
    // Text buffered so far still belongs to the real standard output, so it leaves before the
    // switch.
    std::cout.flush();
    std::fflush(stdout);
    // The copy gets a descriptor of 3 or above, clear of the standard streams. If this fails,
    // nothing is diverted and restore() only flushes.
    saved_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
  }
  ~StdoutToStderr() { restore(); }
  void restore() {
    // Flushed while descriptor 1 still points at standard error; later, buffered console lines
    // would land in the answer.
    std::cout.flush();
    std::fflush(stdout);
    if (saved_ < 0) return;
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    // Makes the destructor's call harmless after an explicit restore().
    saved_ = -1;
  }
  StdoutToStderr(const StdoutToStderr&) = delete;
  StdoutToStderr& operator=(const StdoutToStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

int run_call(int argc, char** argv) {
  if (argc >= 1 && (std::string_view(argv[0]) == "--help" || std::string_view(argv[0]) == "-h")) {
    write_all(stdout, help_text());
    return 0;
  }
  if (argc < 1 || argc > 2) {
    write_all(stderr, std::string(kUsage) + "Run `quorvale call --help` for the commands.\n");
    return 1;
  }
  const std::string_view name = argv[0];
  if (std::ranges::none_of(commands(), [&](const CommandInfo& c) { return c.name == name; })) {
    // Answered before start-up, so a mistyped name touches no file.
    write_all(stderr, "command " + std::string(name) + " not found\n");
    return 1;
  }
  std::string args = "{}";
  if (argc == 2) {
    args = argv[1];
    // Reads to the end of input; empty input gives an empty string, not the default {}.
    if (args == "-") args.assign(std::istreambuf_iterator<char>(std::cin), {});
  }

  // A change waits a few seconds for another Quorvale to finish with the books file; a read
  // takes no lock.
  const auto command = std::ranges::find(commands(), name, &CommandInfo::name);
  // The check above proved the name exists, so `command` points at a real entry.
  const LockPolicy policy{.lock_at_start = command->changes_books, .wait = kLockWait};

  StdoutToStderr redirect;
  auto repo = Repo::load_startup(policy);
  if (!repo) {
    redirect.restore();
    write_all(stderr, "Unable to initialise app: " + repo.error().error + "\n");
    return 2;
  }
  // Start-up can succeed with a notice; that stops a change, while a read carries on.
  if (command->changes_books && !repo->start_notice.empty()) {
    redirect.restore();
    write_all(stderr, repo->start_notice + "\n");
    return 1;
  }
  BooksState state;
  state.repo = std::move(*repo);
  const CommandResult result = dispatch(state, name, args);
  redirect.restore();
  if (!result) {
    write_all(stderr, result.error() + "\n");
    return 1;
  }
  write_all(stdout, *result + "\n");
  return 0;
}

}  // namespace quorvale
