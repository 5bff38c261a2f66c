#include "handlers/statement.hpp"

#include <string>
#include <vector>

#include "handlers/utc_today.hpp"
#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "statements/random_uuids.hpp"
#include "statements/reader.hpp"

namespace quorvale::handlers::statement {

// Rows are added in file order; at the first refusal the import stops, and the dispatcher puts
// the books back as they were before it.
CommandResult load_csv(Repo& repo, std::string path, ledger::Account account) {
  auto transactions = read_transations(path, account, repo.config.import_date_format);
  if (!transactions) return std::unexpected(transactions.error());
  for (auto& transaction : *transactions) {
    if (auto added = ledger::add_transaction(repo.books, std::move(transaction)); !added) {
      return std::unexpected(added.error().error);
    }
  }
  return empty_success();
}

namespace {

// The statement's rows as load_csv reads them, which of them look imported already, and the
// fingerprint of all that, which a choice must match.
struct Statement {
  std::string fingerprint;
  std::vector<ledger::Transaction> rows;
  std::vector<bool> duplicate;
};

std::expected<Statement, std::string> read_statement_file(const Repo& repo, const std::string& path,
                                                          const ledger::Account& account) {
  const auto content = read_statement_text(path);
  if (!content) return std::unexpected(content.error());
  const std::string& format = repo.config.import_date_format;
  auto rows = read_statement_rows(*content, account, format);
  if (!rows) return std::unexpected(describe(rows.error()));
  auto duplicate = likely_duplicates(repo.books, account.id, *rows);
  auto fingerprint = statement_fingerprint(*content, account.id, format, duplicate);
  return Statement{std::move(fingerprint), std::move(*rows), std::move(duplicate)};
}

}  // namespace

CommandResult preview_csv(Repo& repo, std::string path, ledger::Account account) {
  auto statement = read_statement_file(repo, path, account);
  if (!statement) return std::unexpected(statement.error());
  StatementPreview preview;
  preview.duplicate = std::move(statement->duplicate);
  preview.fingerprint = std::move(statement->fingerprint);
  preview.rows = std::move(statement->rows);
  return ledger::to_json(preview);
}

// The duplicates are looked for again here: a choice made before its rows were imported (the
// same choice sent twice) no longer fits the books and is refused.
CommandResult import_csv(Repo& repo, std::string path, ledger::Account account,
                         StatementChoice choice) {
  auto statement = read_statement_file(repo, path, account);
  if (!statement) return std::unexpected(statement.error());
  auto chosen = chosen_rows(std::move(statement->rows), statement->fingerprint, choice);
  if (!chosen) return std::unexpected(chosen.error());
  const std::size_t imported = chosen->size();
  for (auto& transaction : *chosen) {
    if (auto added = ledger::add_transaction(repo.books, std::move(transaction)); !added) {
      return std::unexpected(added.error().error);
    }
  }
  std::string answer;
  ledger::JsonWriter w(answer);
  ledger::write_object(w, ledger::Member{"imported", imported});
  return answer;
}

namespace {

std::expected<statements::ImportPreview, std::string> preview_file(
    const Repo& repo, const std::string& path, const ledger::Uuid& account_id,
    const statements::ReadingChoices& choices) {
  const auto bytes = read_statement_text(path);
  if (!bytes) return std::unexpected(bytes.error());
  return statements::preview_import(repo.books, *bytes, account_id, choices, utc_today());
}

statements::ReadingChoices reading_choices(std::optional<ledger::StatementMapping> mapping,
                                           std::optional<ledger::TextEncoding> encoding,
                                           std::optional<StatementNumber> statement,
                                           std::optional<ledger::DateOrder> date_order) {
  return {std::move(mapping), encoding, statement ? statement->index : 0, date_order};
}

}  // namespace

CommandResult preview_statement(Repo& repo, std::string path, ledger::Uuid account_id,
                                std::optional<ledger::StatementMapping> mapping,
                                std::optional<ledger::TextEncoding> encoding,
                                std::optional<StatementNumber> statement,
                                std::optional<ledger::DateOrder> date_order) {
  auto preview = preview_file(repo, path, account_id,
                              reading_choices(std::move(mapping), encoding, statement, date_order));
  if (!preview) return std::unexpected(preview.error());
  std::string answer;
  ledger::JsonWriter w(answer);
  statements::write_json(w, *preview);
  return answer;
}

// The file is read and its rows judged again against the books as they are now; the choice
// must carry the fingerprint of exactly this reading.
CommandResult import_statement(Repo& repo, std::string path, ledger::Uuid account_id,
                               std::optional<ledger::StatementMapping> mapping,
                               std::optional<ledger::TextEncoding> encoding,
                               std::optional<StatementNumber> statement,
                               std::optional<ledger::DateOrder> date_order,
                               statements::ImportChoice choice) {
  auto preview = preview_file(repo, path, account_id,
                              reading_choices(std::move(mapping), encoding, statement, date_order));
  if (!preview) return std::unexpected(preview.error());
  RandomUuids uuids;
  const std::function<ledger::Uuid()> new_id = [&uuids] { return uuids.next(); };
  auto outcome = statements::import_rows(repo.books, *preview, account_id, choice, new_id);
  if (!outcome) return std::unexpected(outcome.error());
  // The mapping the user confirmed reads the next statement of the same layout unasked.
  const auto& used = preview->reading.mapping;
  if (used && !choice.rows.empty()) {
    ledger::Account account = repo.books.accounts.at(account_id);
    if (account.statement_mapping != used) {
      account.statement_mapping = used;
      ledger::add_account(repo.books, std::move(account));
    }
  }
  std::string answer;
  ledger::JsonWriter w(answer);
  ledger::write_object(w, ledger::Member{"imported", outcome->imported},
                       ledger::Member{"matched", outcome->matched},
                       ledger::Member{"uncategorised", outcome->uncategorised});
  return answer;
}

}  // namespace quorvale::handlers::statement
