#include "startup/cli.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatch.hpp"
#include "startup/huge_pages.hpp"

namespace quorvale {

namespace {

constexpr std::chrono::seconds kLockWait{5};

constexpr std::string_view kUsage =
    "Usage: quorvale call [--verbose] [--error-kind] <command> [<json-args>|-]\n";
constexpr std::string_view kErrorKindFlag = "--error-kind";

std::string help_text() {
  std::string text(kUsage);
  text +=
      "\nRuns one command as the page would, against the same settings.json and books file.\n"
      "<json-args> is a JSON object of named arguments (default {}); - reads it from standard\n"
      "input. The answer is written as compact JSON on standard output (exit status 0); a\n"
      "failure writes the error on standard error (exit status 1), followed with --error-kind\n"
      "by a line \"error kind: <kind>\" (failed, invalid_argument, not_found, locked,\n"
      "changed_outside or nothing_to_undo); a failed start-up exits with status 2. --verbose\n"
      "also writes the console lines (start lines, where the settings were read) to standard\n"
      "error. A command that changes the books waits up to 5 seconds for another Quorvale that\n"
      "has the books file open, then fails.\n"
      "\nCommands and their arguments:\n";
  for (const CommandInfo& command : commands()) {
    std::string line = "  " + std::string(command.name);
    for (std::size_t i = 0; i < command.argument_keys.size(); ++i) {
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

int fail(const CommandError& error, bool with_kind) {
  std::string text = error.message + "\n";
  if (with_kind) text += "error kind: " + std::string(error_kind_name(error.kind)) + "\n";
  write_all(stderr, text);
  return 1;
}

// The answer on standard output, or the error on standard error; the exit status. The answer
// is written in pieces as it is produced: a large register is never held whole.
int answer(CommandAnswer result, bool with_kind) {
  if (!result) return fail(result.error(), with_kind);
  result->write_to(
      [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  write_all(stdout, "\n");
  return 0;
}

}  // namespace

int run_call(int all_argc, char** all_argv, char** program_argv) {
  // The flags may stand anywhere: no command name or JSON object is spelled so.
  std::vector<char*> words;
  bool verbose = false;
  bool with_kind = false;
  for (int i = 0; i < all_argc; ++i) {
    if (std::string_view(all_argv[i]) == "--verbose") {
      verbose = true;
    } else if (std::string_view(all_argv[i]) == kErrorKindFlag) {
      with_kind = true;
    } else {
      words.push_back(all_argv[i]);
    }
  }
  const int argc = static_cast<int>(words.size());
  char** const argv = words.data();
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
    return fail(CommandError{ErrorKind::NotFound, "command " + std::string(name) + " not found"},
                with_kind);
  }
  // Standard input is read only once start-up is past the point where the program may start
  // again, so the new start finds it unread.
  std::string args = argc == 2 ? argv[1] : "{}";
  const auto read_input = [&args] {
    if (args == "-") args.assign(std::istreambuf_iterator<char>(std::cin), {});
  };

  const auto command = std::ranges::find(commands(), name, &CommandInfo::name);
  // A script reads the answer or the error alone; the console lines (the ledger's included)
  // go to standard error only when asked for. A stream without a buffer drops what it is
  // given; it outlives the state, which keeps writing to it.
  std::ostream quiet(nullptr);
  std::ostream& console = verbose ? std::cerr : quiet;
  BooksState state;
  state.repo.console = &console;
  if (!command->needs_state) {
    // Nothing to read or set up: the answer does not depend on the configuration or the books,
    // so the command line answers at once and touches no file.
    read_input();
    return answer(dispatch_answer(state, name, args), with_kind);
  }

  // A change waits a few seconds for another Quorvale to finish with the books file; a read
  // takes no lock.
  // Large books may start the program again with another memory layout (huge_pages.hpp):
  // that is done before anything is read that a second start could not read again.
  const LockPolicy policy{.lock_at_start = command->changes_books,
                          .wait = kLockWait,
                          .before_reading =
                              [&](const std::filesystem::path& books) {
                                start_again_with_huge_pages_if_they_pay(books, program_argv,
                                                                        console);
                              },
                          .keep_transactions = command->reads_transactions};

  auto repo = Repo::load_startup(console, policy);
  if (!repo) {
    write_all(stderr, "Unable to initialise app: " + repo.error().error + "\n");
    return 2;
  }
  if (command->changes_books && !repo->start_notice.empty()) {
    const bool locked = repo->start_notice == held_elsewhere_message(repo->config.last_file.path);
    return fail(CommandError{locked ? ErrorKind::Locked : ErrorKind::Failed, repo->start_notice},
                with_kind);
  }
  read_input();
  state.repo = std::move(*repo);
  state.repo.one_command = true;
  return answer(dispatch_answer(state, name, args), with_kind);
}

}  // namespace quorvale
