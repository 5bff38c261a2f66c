/*
 * Reads a bank statement's bytes into a preview of its rows, then books the rows the user picked.
 * The preview gives each row a likely duplicate and a proposed other account, kept in vectors that
 * share the row's index, and seals the whole with a hash. Booking compares that hash with the one
 * the choice carries and checks the row numbers before the books are touched. The picked rows then
 * go in statement order through one helper object, which holds the state of the run: the books,
 * the Uncategorised account, the transactions already matched and the counts.
 */
#include "statements/statement_import.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "commands/json_fields.hpp"
#include "ledger/json_errors.hpp"
#include "ledger/records.hpp"
#include "statements/part_hash.hpp"
#include "statements/payee_key.hpp"

namespace quorvale::statements {

namespace {

using ledger::Decimal;
using ledger::Uuid;

// The signed amount of the account's side of a transaction: positive is money into it.
std::optional<Decimal> signed_amount_in(const ledger::Transaction& transaction,
                                        const Uuid& account_id) {
  // The first entry on the account decides: a debit of 20 gives 20, a credit of 20 gives -20. No
  // entry on it gives nullopt, which match() takes as "this transaction does not touch the
  // account".
  for (const ledger::Entry& entry : transaction.entries) {
    if (entry.account_id != account_id) continue;
    return entry.entry_type == ledger::Side::Debit ? entry.amount : entry.amount.negated();
  }
  return std::nullopt;
}

// Turns the bare matches into what the user sees, keeping their positions: views[i] belongs to row
// i. A row without a match, or whose transaction is not found among the books' transactions, keeps
// an empty view and so is shown as no duplicate.
std::vector<std::optional<DuplicateView>> describe_duplicates(
    const ledger::Books& books, const std::vector<std::optional<DuplicateMatch>>& matches,
    const Uuid& account_id) {
  std::vector<std::optional<DuplicateView>> views(matches.size());
  // With no match at all, the index over every transaction in the books need not be built.
  if (std::none_of(matches.begin(), matches.end(), [](const auto& m) { return m.has_value(); })) {
    return views;
  }
  std::unordered_map<Uuid, const ledger::Transaction*> by_id;
  for (const ledger::Transaction& transaction : ledger::transactions(books)) {
    by_id.emplace(transaction.id, &transaction);
  }
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (!matches[i]) continue;
    const auto found = by_id.find(matches[i]->transaction_id);
    if (found == by_id.end()) continue;
    const ledger::Transaction& transaction = *found->second;
    DuplicateView view{*matches[i], {}, {}, {}};
    // Date and description come from the first entry, whichever account it is on; only the amount
    // below is looked up by account.
    if (!transaction.entries.empty()) {
      view.date = transaction.entries.front().date;
      view.description = transaction.entries.front().description;
    }
    view.amount = signed_amount_in(transaction, account_id).value_or(Decimal{});
    views[i] = std::move(view);
  }
  return views;
}

// Everything a choice must find unchanged, hashed: the file, how it was read, for which
// account, and what the books made of each row (its duplicate and its proposed account).
std::string fingerprint_of(std::string_view bytes, const Uuid& account_id,
                           const StatementReading& reading,
                           const std::vector<std::optional<DuplicateView>>& duplicates,
                           const std::vector<Proposal>& proposals) {
  // The order of the parts is part of the hash: moving, adding or dropping one changes the
  // fingerprint of every preview, so a choice made from an earlier one is refused by import_rows.
  PartHash hash(32);
  hash.add(bytes);
  hash.add(account_id.to_string());
  hash.add(format_name(reading.format));
  hash.add(ledger::name_of(reading.encoding));
  // An absent mapping, duplicate or account is still added, as an empty part, so each row gives
  // three parts whatever it holds.
  hash.add(reading.mapping ? ledger::to_json(*reading.mapping) : std::string());
  hash.add(std::to_string(reading.statement));
  // Relies on one proposal per duplicate slot, as preview_import builds both from the same rows.
  for (std::size_t i = 0; i < duplicates.size(); ++i) {
    hash.add(duplicates[i] ? duplicates[i]->match.transaction_id.to_string() : std::string());
    hash.add(proposals[i].account_id ? proposals[i].account_id->to_string() : std::string());
    hash.add(proposals[i].description);
  }
  return hash.hex();
}

// The break leads to the final return, so a value outside the enum also reads as "Uncategorised".
std::string_view source_name(ProposalSource source) {
  switch (source) {
    case ProposalSource::Rule: return "Rule";
    case ProposalSource::Guess: return "Guess";
    case ProposalSource::Uncategorised: break;
  }
  return "Uncategorised";
}

// Numbers count from 0, as in the choice the client sends: "Row 7" is the eighth row.
std::string row_label(std::size_t row) { return "Row " + std::to_string(row); }

// The sign becomes the side and the stored amount loses it: -12.50 is a credit of 12.50, 12.50 a
// debit of 12.50. Each call takes one fresh id for the entry; the transaction's id must be made
// before.
ledger::Entry entry_of(const Uuid& transaction_id, const StatementRow& row,
                       const std::string& description, const Uuid& account_id,
                       const Decimal& signed_amount, const std::function<Uuid()>& new_id) {
  ledger::Entry entry;
  entry.id = new_id();
  entry.transaction_id = transaction_id;
  entry.date = row.date;
  entry.description = description;
  entry.account_id = account_id;
  entry.entry_type = signed_amount.is_negative() ? ledger::Side::Credit : ledger::Side::Debit;
  entry.amount = signed_amount.abs();
  return entry;
}

// The account a statement's own category names, by its name without case; none when the books
// have no such account.
std::optional<Uuid> account_named(const ledger::Books& books, std::string_view name) {
  const std::string wanted = folded_text(name);
  // A split without a category must not land on an account whose name folds to nothing.
  if (wanted.empty()) return std::nullopt;
  for (const auto& [id, account] : books.accounts) {
    // When several names fold alike, the first in the map's order wins.
    if (folded_text(account.name) == wanted) return id;
  }
  return std::nullopt;
}

// Books the rows of a single import, one add() or match() per chosen row. It undoes nothing: a
// failed call leaves the effects of the earlier ones, and its own if it had just made the
// Uncategorised account. It keeps references to the books, the account id and the id source, so
// all three must outlive it.
class Importer {
 public:
  Importer(ledger::Books& books, const Uuid& account_id, const std::function<Uuid()>& new_id)
      : books_(books), account_id_(account_id), new_id_(new_id) {}

  std::expected<void, std::string> add(std::size_t index, const StatementRow& row,
                                       const Proposal& proposal, const ImportRowChoice& choice) {
    // The user's account wins over the proposed one. Uncategorised comes last because asking for
    // it may add that account to the books.
    Uuid other;
    if (choice.account_id) {
      other = *choice.account_id;
    } else if (proposal.account_id) {
      other = *proposal.account_id;
    } else {
      other = uncategorised();
    }
    // With both sides on one account the entries would cancel out and the statement's money would
    // not show in its balance.
    if (other == account_id_) {
      return std::unexpected(row_label(index) + ": the other side is the statement's own account");
    }
    // The id may come straight from the client's choice, so it is looked up before any entry is
    // built on it.
    if (!books_.accounts.contains(other)) {
      return std::unexpected(row_label(index) + ": account " + other.to_string() +
                             " is not in the books");
    }
    ledger::Transaction transaction;
    transaction.id = new_id_();
    transaction.status = ledger::TransactionStatus::Recorded;
    // An empty reference leaves fitid unset instead of storing an empty one, which match() would
    // take for a reference already present.
    if (!row.reference.empty()) transaction.fitid = row.reference;
    const std::string& description =
        choice.description ? *choice.description : proposal.description;
    // The statement's own entry goes first; the Uncategorised test further down skips exactly this
    // one with begin() + 1.
    transaction.entries.push_back(
        entry_of(transaction.id, row, description, account_id_, row.amount, new_id_));
    // An unsplit row of -12.50 credits the statement's account with 12.50 and debits the other
    // with 12.50.
    if (row.splits.empty()) {
      transaction.entries.push_back(
          entry_of(transaction.id, row, description, other, row.amount.negated(), new_id_));
    } else {
      // Each split is negated as the single other side would be: a row of -50 split into -30 and
      // -20 gives a credit of 50 against debits of 30 and 20. The entries balance when the splits
      // add up to the row's amount.
      for (const StatementSplit& split : row.splits) {
        // A category that names no account falls back to the row's other account, so one row can
        // mix both.
        const Uuid split_account = account_named(books_, split.category).value_or(other);
        const std::string& text = split.memo.empty() ? description : split.memo;
        transaction.entries.push_back(
            entry_of(transaction.id, row, text, split_account, split.amount.negated(), new_id_));
      }
    }
    // Worked out before the transaction is moved from. It counts the row once however many of its
    // splits go to Uncategorised, and also when the user picked that account by hand; while the
    // account is unknown, nothing can match it.
    const bool to_uncategorised = std::any_of(
        transaction.entries.begin() + 1, transaction.entries.end(),
        [&](const ledger::Entry& e) { return uncategorised_ && e.account_id == *uncategorised_; });
    if (auto added = ledger::add_transaction(books_, std::move(transaction)); !added) {
      return std::unexpected(row_label(index) + ": " + added.error().error);
    }
    // The counts rise only after the books have accepted the transaction.
    ++outcome_.imported;
    if (to_uncategorised) ++outcome_.uncategorised;
    return {};
  }

  // Ties a row to a transaction already in the books instead of adding one. Its amount and date
  // are not compared with the row's: the user's choice settles that they are the same.
  std::expected<void, std::string> match(std::size_t index, const StatementRow& row,
                                         const Uuid& transaction_id) {
    // One transaction can stand for one row only; insert() reports false the second time the same
    // id comes.
    if (!matched_.insert(transaction_id).second) {
      return std::unexpected(row_label(index) + ": transaction " + transaction_id.to_string() +
                             " is matched by two rows");
    }
    auto transaction = ledger::transaction(books_, transaction_id);
    // A transaction that exists but has no entry on this account gets the same answer as a missing
    // one.
    if (!transaction || !signed_amount_in(*transaction, account_id_)) {
      return std::unexpected(row_label(index) + ": transaction " + transaction_id.to_string() +
                             " is not in the books");
    }
    // A reference already stored is kept, and the books are written only when there is one to add.
    if (!row.reference.empty() && !transaction->fitid) {
      transaction->fitid = row.reference;
      if (auto updated = ledger::update_transaction(books_, std::move(*transaction)); !updated) {
        return std::unexpected(row_label(index) + ": " + updated.error().error);
      }
    }
    ++outcome_.matched;
    return {};
  }

  ImportOutcome outcome() const { return outcome_; }

 private:
  // Makes the account at most once per import, and draws an id only if the books had none at the
  // start; later rows reuse the stored id.
  Uuid uncategorised() {
    if (!uncategorised_) uncategorised_ = uncategorised_account(books_, new_id_());
    return *uncategorised_;
  }

  ledger::Books& books_;
  const Uuid& account_id_;
  const std::function<Uuid()>& new_id_;
  // Looked up at construction, so add() recognises an existing Uncategorised account even when
  // uncategorised() is never called. The initialiser reads books_, which must therefore stay
  // declared above it.
  std::optional<Uuid> uncategorised_ = find_uncategorised_account(books_);
  std::unordered_set<Uuid> matched_;
  ImportOutcome outcome_;
};

void write_enum_string(ledger::JsonWriter& w, std::string_view name) { w.string(name); }

void write_strings(ledger::JsonWriter& w, const std::vector<std::string>& texts) {
  w.begin_array();
  for (const std::string& text : texts) w.string(text);
  w.end_array();
}

void write_optional_uuid(ledger::JsonWriter& w, const std::optional<Uuid>& id) {
  if (id) {
    ledger::write_json(w, *id);
  } else {
    w.raw("null");
  }
}

// Writes the row as the statement gave it next to what would be booked. A null other_account_id
// means that, unless the user picks an account, the row goes to Uncategorised.
void write_row(ledger::JsonWriter& w, const StatementRow& row, const Proposal& proposal,
               const std::optional<DuplicateView>& duplicate) {
  w.begin_object();
  w.key("line");
  w.unsigned_integer(row.line);
  w.key("date");
  ledger::write_json(w, row.date);
  w.key("description");
  w.string(row.description);
  w.key("memo");
  w.string(row.memo);
  w.key("payee");
  // The payee is derived from the statement's own description, not from the booked one written
  // below, which a proposal may have changed.
  w.string(payee_key(row.description));
  w.key("amount");
  ledger::write_json(w, row.amount);
  w.key("reference");
  w.string(row.reference);
  w.key("other_account_id");
  write_optional_uuid(w, proposal.account_id);
  w.key("source");
  write_enum_string(w, source_name(proposal.source));
  w.key("rule_id");
  write_optional_uuid(w, proposal.rule_id);
  w.key("booked_description");
  w.string(proposal.description);
  w.key("splits");
  w.begin_array();
  for (const StatementSplit& split : row.splits) {
    w.begin_object();
    w.key("category");
    w.string(split.category);
    w.key("memo");
    w.string(split.memo);
    w.key("amount");
    ledger::write_json(w, split.amount);
    w.end_object();
  }
  w.end_array();
  w.key("duplicate");
  if (duplicate) {
    w.begin_object();
    w.key("transaction_id");
    ledger::write_json(w, duplicate->match.transaction_id);
    w.key("kind");
    w.string(duplicate->match.kind == DuplicateKind::Fitid ? "Fitid" : "Likely");
    w.key("date");
    ledger::write_json(w, duplicate->date);
    w.key("description");
    w.string(duplicate->description);
    w.key("amount");
    ledger::write_json(w, duplicate->amount);
    w.end_object();
  } else {
    w.raw("null");
  }
  w.end_object();
}

}  // namespace

std::expected<ImportPreview, std::string> preview_import(const ledger::Books& books,
                                                         std::string_view bytes,
                                                         const Uuid& account_id,
                                                         const ReadingChoices& choices,
                                                         ledger::Date today) {
  const auto account = books.accounts.find(account_id);
  if (account == books.accounts.end()) {
    return std::unexpected("Account not found for id: " + account_id.to_string());
  }
  // The mapping stored with the account is passed along with the user's choices for this reading.
  auto reading = read_statement_file(bytes, account->second.statement_mapping, choices, today);
  if (!reading) return std::unexpected(reading.error());
  ImportPreview preview;
  preview.reading = std::move(*reading);
  // Taken only after the reading has moved into the preview, so the reference points at the rows
  // that are returned and hashed.
  const std::vector<StatementRow>& rows = preview.reading.chosen.rows;
  preview.duplicates =
      describe_duplicates(books, find_duplicates(books, rows, account_id), account_id);
  preview.proposals = propose_accounts(books, rows, account_id);
  // Totals that cannot be worked out fail the whole preview; there is no preview without them.
  auto totals = totals_of(preview.reading.chosen);
  if (!totals) return std::unexpected(totals.error());
  preview.totals = *totals;
  // Must come last: it hashes the reading, duplicates and proposals, which have to be final by
  // now.
  preview.fingerprint =
      fingerprint_of(bytes, account_id, preview.reading, preview.duplicates, preview.proposals);
  return preview;
}

std::expected<ImportOutcome, std::string> import_rows(ledger::Books& books,
                                                      const ImportPreview& preview,
                                                      const Uuid& account_id,
                                                      const ImportChoice& choice,
                                                      const std::function<Uuid()>& new_id) {
  // The preview must be built from the current books for this test to mean anything: if the books
  // changed so that a row's duplicate or proposal differs, its hash no longer equals the one the
  // user saw.
  if (choice.fingerprint != preview.fingerprint) {
    return std::unexpected(
        std::string("The statement, its reading or the books have changed since it was "
                    "previewed; preview it again."));
  }
  const std::vector<StatementRow>& rows = preview.reading.chosen.rows;
  // Sorts the choices by row, so rows chosen as 4, 1 are booked as 1, 4. A null slot is a row not
  // chosen; the pointers lead into choice.rows, which stays unchanged throughout.
  std::vector<const ImportRowChoice*> by_row(rows.size(), nullptr);
  for (const ImportRowChoice& row : choice.rows) {
    // With ten rows, 0 to 9 are valid. The whole list is checked before the first row is booked.
    if (row.row >= rows.size())
      return std::unexpected(row_label(row.row) + " is not in the statement");
    if (by_row[row.row]) return std::unexpected(row_label(row.row) + " is chosen twice");
    by_row[row.row] = &row;
  }
  Importer importer(books, account_id, new_id);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!by_row[i]) continue;
    // A match takes precedence: an account or description sent with it is not used.
    auto done = by_row[i]->match ? importer.match(i, rows[i], *by_row[i]->match)
                                 : importer.add(i, rows[i], preview.proposals[i], *by_row[i]);
    if (!done) return std::unexpected(done.error());
  }
  return importer.outcome();
}

void write_json(ledger::JsonWriter& w, const ImportPreview& preview) {
  const StatementReading& reading = preview.reading;
  w.begin_object();
  w.key("format");
  w.string(format_name(reading.format));
  w.key("fingerprint");
  w.string(preview.fingerprint);
  w.key("encoding");
  w.string(ledger::name_of(reading.encoding));
  w.key("mapping");
  if (reading.mapping) {
    ledger::write_json(w, *reading.mapping);
  } else {
    w.raw("null");
  }
  w.key("mapping_source");
  if (reading.mapping_source) {
    w.string(mapping_source_name(*reading.mapping_source));
  } else {
    w.raw("null");
  }
  w.key("headings");
  write_strings(w, reading.headings);
  w.key("samples");
  w.begin_array();
  for (const auto& sample : reading.samples) write_strings(w, sample);
  w.end_array();
  w.key("questions");
  w.begin_array();
  for (const MappingQuestion& question : reading.questions) {
    w.begin_object();
    w.key("subject");
    w.string(question.subject);
    w.key("text");
    w.string(question.text);
    w.key("choices");
    write_strings(w, question.choices);
    w.end_object();
  }
  w.end_array();
  w.key("statements");
  w.begin_array();
  for (const StatementSummary& summary : reading.statements) {
    w.begin_object();
    w.key("account");
    w.string(summary.account);
    w.key("rows");
    w.unsigned_integer(summary.rows);
    w.end_object();
  }
  w.end_array();
  w.key("statement");
  w.unsigned_integer(reading.statement);
  w.key("rows");
  w.begin_array();
  const auto& rows = reading.chosen.rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Reads three vectors at one index, so duplicates and proposals must be as long as the rows.
    write_row(w, rows[i], preview.proposals[i], preview.duplicates[i]);
    w.checkpoint();
  }
  w.end_array();
  w.key("unread");
  w.begin_array();
  for (const UnreadLine& line : reading.chosen.unread) {
    w.begin_object();
    w.key("line");
    w.unsigned_integer(line.line);
    w.key("text");
    w.string(line.text);
    w.key("reason");
    w.string(line.reason);
    w.end_object();
  }
  w.end_array();
  w.key("totals");
  w.begin_object();
  w.key("count");
  w.unsigned_integer(preview.totals.count);
  w.key("money_in");
  ledger::write_json(w, preview.totals.money_in);
  w.key("money_out");
  ledger::write_json(w, preview.totals.money_out);
  w.key("closing_balance");
  if (preview.totals.closing_balance) {
    ledger::write_json(w, *preview.totals.closing_balance);
  } else {
    w.raw("null");
  }
  w.key("closing_date");
  // The closing date comes from the reading, the closing balance from the totals; each can be null
  // without the other.
  if (reading.chosen.closing_date) {
    ledger::write_json(w, *reading.chosen.closing_date);
  } else {
    w.raw("null");
  }
  w.end_object();
  w.end_object();
}

// Checks only the form of the choice. Whether a row exists, is chosen twice or names a known
// account is decided later, in import_rows and the importer.
std::expected<ImportChoice, std::string> import_choice_from(std::string_view text) {
  auto fields = json::members<2>(text, {"fingerprint", "rows"}, "struct ImportChoice");
  if (!fields) return std::unexpected(fields.error());
  ImportChoice choice;
  auto fingerprint = json::read_string((*fields)[0]);
  if (!fingerprint) return std::unexpected(fingerprint.error());
  choice.fingerprint = std::move(*fingerprint);
  auto elements = json::split_array((*fields)[1], "a sequence");
  if (!elements) return std::unexpected(std::move(elements.error().message));
  // The order fixes the indexes used below: m[0] is the row, m[1] the account, m[2] the
  // description, m[3] the match.
  static constexpr std::array<std::string_view, 4> kNames{"row", "account_id", "description",
                                                          "match"};
  choice.rows.reserve(elements->size());
  for (const std::string_view element : *elements) {
    auto members = json::split_object(element, kNames, "struct ImportRowChoice", true);
    if (!members) return std::unexpected(std::move(members.error().message));
    const auto& m = *members;
    if (!m[0]) return std::unexpected(ledger::json_error::missing_field("row"));
    ImportRowChoice row;
    const std::string_view number = *m[0];
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), row.row);
    // The number must use up the whole element: "3.5" stops at the point, "-1" and a quoted "3"
    // fail at the first character, and a number too big for size_t sets the error.
    if (error != std::errc{} || end != number.data() + number.size()) {
      return std::unexpected(ledger::json_error::invalid_type(
          ledger::json_error::describe(number, number), "a row number"));
    }
    // A missing member and a null one both leave the field unset, so a client may send either.
    const auto optional_id = [](const std::optional<std::string_view>& member,
                                std::optional<Uuid>& out) -> std::expected<void, std::string> {
      if (!member || *member == "null") return {};
      auto id = ledger::from_json<Uuid>(*member);
      if (!id) return std::unexpected(id.error());
      out = *id;
      return {};
    };
    if (auto read = optional_id(m[1], row.account_id); !read) return std::unexpected(read.error());
    if (auto read = optional_id(m[3], row.match); !read) return std::unexpected(read.error());
    // Unset keeps the proposed description, while an empty string counts as a choice and is booked
    // as empty.
    if (m[2] && *m[2] != "null") {
      auto description = json::read_string(*m[2]);
      if (!description) return std::unexpected(description.error());
      row.description = std::move(*description);
    }
    choice.rows.push_back(std::move(row));
  }
  return choice;
}

}  // namespace quorvale::statements
