// Bank statements into the books: the plain CSV import, and the preview of a statement with
// the user's choice of its rows.
#pragma once

#include <string>

#include "books_file/money_repo.hpp"
#include "commands/command_result.hpp"
#include "ledger/records.hpp"
#include "statements/statement_preview.hpp"

namespace quorvale::handlers::statement {

CommandResult load_csv(Repo& repo, std::string path, ledger::Account account);
// A statement before it is imported: its rows and which look already imported (the
// StatementPreview shape); then the rows the user chose, imported only from the same
// statement: {"imported":N}.
CommandResult preview_csv(Repo& repo, std::string path, ledger::Account account);
CommandResult import_csv(Repo& repo, std::string path, ledger::Account account,
                         StatementChoice choice);
}  // namespace quorvale::handlers::statement
