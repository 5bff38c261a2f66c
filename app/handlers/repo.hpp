// What surrounds the ledger: the books' settings, the configuration, opening, creating and
// reloading books files and copying the open books, and the About record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "books_file/money_repo.hpp"
#include "commands/command_records.hpp"
#include "commands/command_result.hpp"
#include "ledger/books.hpp"
#include "ledger/records.hpp"

namespace quorvale::handlers::repo {

CommandResult settings(Repo& repo);
CommandResult update_settings(Repo& repo, ledger::Settings settings);
CommandResult config(Repo& repo);
CommandResult update_config(Repo& repo, ConfigSettings config_settings);
CommandResult load_file(Repo& repo, std::string path);
// New books, created holding `accounts` when given (the starter set the user kept), so they are
// in the file from its first write.
CommandResult new_file(Repo& repo, std::string name,
                       std::optional<std::vector<NewAccount>> accounts = std::nullopt);
// For books changed outside Quorvale: read the open file again (the account list, as
// load_file), or write the books in memory beside it as "<stem>-copy-YYYYMMDD-HHMMSS.json"
// (its path); the open file stays the one on disk.
CommandResult reload_file(Repo& repo);
CommandResult save_copy(Repo& repo);
CommandResult about();
// Why the last books were not opened at start, as a JSON string; null when they were.
CommandResult start_notice(Repo& repo);
// The books files in the data folder, to pick one to open: [{"name","path"}] by file name, the
// name the recent list gives the file, else its stem. Hidden files and anything but a .json
// regular file are left out; a data folder that is missing or unreadable holds none.
CommandResult books_files(Repo& repo);

// The books file name for a books name: ASCII capitals lower-cased, every character other
// than a-z, 0-9, "_" and "-" one underscore, then ".json" ("Café 2024" gives caf__2024.json).
std::string books_file_name(std::string_view name);

}  // namespace quorvale::handlers::repo
