// Bank statements into the books: the plain CSV import, and the preview of a statement with
// the user's choice of its rows.
#pragma once

#include <string>

#include "books_file/money_repo.hpp"
#include "commands/command_records.hpp"
#include "commands/command_result.hpp"
#include "ledger/records.hpp"
#include "statements/statement_import.hpp"
#include "statements/statement_preview.hpp"

namespace quorvale::handlers::statement {

CommandResult load_csv(Repo& repo, std::string path, ledger::Account account);
// A statement before it is imported: its rows and which look already imported (the
// StatementPreview shape); then the rows the user chose, imported only from the same
// statement: {"imported":N}.
CommandResult preview_csv(Repo& repo, std::string path, ledger::Account account);
CommandResult import_csv(Repo& repo, std::string path, ledger::Account account,
                         StatementChoice choice);

// A statement of any format (CSV through its mapping, OFX/QFX, QIF) before it is imported: its
// reading, each row with its likely duplicate and the account proposed for its other side,
// the lines it could not read and its totals (the ImportPreview shape). The optional arguments
// say what the user chose of the reading; the rest is decided from the file and the account's
// saved mapping.
CommandResult preview_statement(Repo& repo, std::string path, ledger::Uuid account_id,
                                std::optional<ledger::StatementMapping> mapping,
                                std::optional<ledger::TextEncoding> encoding,
                                std::optional<StatementNumber> statement,
                                std::optional<ledger::DateOrder> date_order);
// The chosen rows of that preview booked as balanced transactions, the CSV mapping kept with
// the account: {"imported":N,"matched":M,"uncategorised":K}.
CommandResult import_statement(Repo& repo, std::string path, ledger::Uuid account_id,
                               std::optional<ledger::StatementMapping> mapping,
                               std::optional<ledger::TextEncoding> encoding,
                               std::optional<StatementNumber> statement,
                               std::optional<ledger::DateOrder> date_order,
                               statements::ImportChoice choice);
}  // namespace quorvale::handlers::statement
