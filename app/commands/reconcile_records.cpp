/*
 * Turns a reconciliation's JSON arguments into a query, and its summary back into JSON. Reading
 * first splits the object into views of its members' original text, then hands each view to the
 * ledger's reader for its type, stopping at the first error. Writing sends the summary's parts in
 * a fixed order through one writer into a string. The two directions share no state.
 */
#include "commands/reconcile_records.hpp"

#include <array>
#include <vector>

#include "commands/json_fields.hpp"
#include "ledger/json.hpp"

namespace quorvale {

std::expected<ledger::ReconcileQuery, std::string> reconcile_query_from(std::string_view text) {
  static constexpr std::array<std::string_view, 4> names{"account_id", "statement_date",
                                                         "closing_balance", "ticked"};
  // The views in the result point into `text`, so it must outlive the reads below. Unknown members
  // are ignored; a repeated one is refused.
  auto split = json::split_object(text, names, "struct Reconciliation", true);
  if (!split) return std::unexpected(std::move(split.error().message));
  const auto& fields = *split;
  // Only the first three names are required; index 3, "ticked", is left out of the loop. Absence
  // is reported before any value is read: {"account_id":5} answers "missing field
  // `statement_date`", not a complaint about the 5.
  for (std::size_t i = 0; i < 3; ++i) {
    if (!fields[i]) return std::unexpected(ledger::json_error::missing_field(names[i]));
  }
  ledger::ReconcileQuery query;
  auto account = ledger::from_json<ledger::Uuid>(*fields[0]);
  if (!account) return std::unexpected(account.error());
  query.account_id = *account;
  auto date = ledger::from_json<ledger::Date>(*fields[1]);
  if (!date) return std::unexpected(date.error());
  query.statement_date = *date;
  auto closing = ledger::from_json<ledger::Decimal>(*fields[2]);
  if (!closing) return std::unexpected(closing.error());
  query.closing_balance = *closing;
  // Only an absent member skips this; a null that is written out still goes to the list reader.
  if (fields[3]) {
    auto ticked = ledger::from_json<std::vector<ledger::Uuid>>(*fields[3]);
    if (!ticked) return std::unexpected(ticked.error());
    query.ticked = std::move(*ticked);
  }
  return query;
}

namespace {

// The caller has already written the key, so an empty value must still write something: null keeps
// the object well formed.
template <class T>
void write_or_null(ledger::JsonWriter& w, const std::optional<T>& value) {
  if (value) {
    ledger::write_json(w, *value);
  } else {
    w.raw("null");
  }
}

}  // namespace

std::string to_json(const ledger::ReconcileSummary& summary) {
  std::string out;
  ledger::JsonWriter w(out);
  w.begin_object();
  w.key("opening");
  ledger::write_json(w, summary.opening);
  w.key("last_date");
  write_or_null(w, summary.last_date);
  w.key("last_balance");
  write_or_null(w, summary.last_balance);
  w.key("opening_agrees");
  w.boolean(summary.opening_agrees);
  w.key("changed");
  w.begin_array();
  for (const ledger::ChangedEntry& changed : summary.changed) {
    w.begin_object();
    w.key("entry");
    ledger::write_json(w, changed.entry);
    w.key("was");
    ledger::write_json(w, changed.was);
    w.key("now");
    ledger::write_json(w, changed.now);
    w.end_object();
  }
  w.end_array();
  w.key("unexplained");
  ledger::write_json(w, summary.unexplained);
  w.key("candidates");
  w.begin_array();
  for (const ledger::ReconcileCandidate& candidate : summary.candidates) {
    w.begin_object();
    w.key("entry");
    ledger::write_json(w, candidate.entry);
    w.key("effect");
    ledger::write_json(w, candidate.effect);
    w.end_object();
  }
  w.end_array();
  w.key("cleared_balance");
  ledger::write_json(w, summary.cleared_balance);
  w.key("difference");
  ledger::write_json(w, summary.difference);
  w.end_object();
  return out;
}

}  // namespace quorvale
