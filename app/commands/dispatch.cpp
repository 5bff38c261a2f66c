#include "commands/dispatch.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/command_decoders.hpp"
#include "console/console.hpp"
#include "console/debug_text.hpp"
#include "handlers/account.hpp"
#include "handlers/budget.hpp"
#include "handlers/forecast.hpp"
#include "handlers/reconcile.hpp"
#include "handlers/repo.hpp"
#include "handlers/report.hpp"
#include "handlers/rules.hpp"
#include "handlers/schedule.hpp"
#include "handlers/schedule_corrections.hpp"
#include "handlers/starter_accounts.hpp"
#include "handlers/statement.hpp"
#include "handlers/transaction.hpp"
#include "handlers/undo.hpp"
#include "handlers/unreadable_books.hpp"

namespace quorvale {

namespace {

enum class Effect : std::uint8_t {
  Stateless,       // needs no state and takes no lock (`about`)
  Reads,           // looks at the Repo under the lock
  ChangesBooks,    // after a success the whole books file is saved, still under the lock,
                   // and the change can be undone
  RestoresBooks,   // puts back books the undo history kept; saved as a change, not recorded
  WritesOwnFiles,  // opens, creates or configures; writes what it needs itself
};

enum class Failure : std::uint8_t { Answered, PrintedAndAnswered };

// A command's effect as the table states it. A change of the books also names what it did, the
// label its undo and redo are offered under ("Transaction deleted").
struct EffectOf {
  constexpr EffectOf(Effect of) : effect(of) {}  // NOLINT: implicit on purpose
  constexpr EffectOf(Effect of, std::string_view label) : effect(of), undo_label(label) {}
  Effect effect;
  std::string_view undo_label;
  bool reads_transactions = true;
};

// A read whose answer never looks at the transactions: a command line that runs it alone need
// not keep them (they are still read and checked).
consteval EffectOf reads_without_transactions() {
  EffectOf of(Effect::Reads);
  of.reads_transactions = false;
  return of;
}

// A label reads as a short capitalised phrase in plain ASCII (it travels in an HTTP header and
// the page adds the full stop); a table entry that breaks this does not compile.
consteval EffectOf changes(std::string_view label) {
  if (label.empty() || label.front() < 'A' || label.front() > 'Z' || label.back() == '.') {
    throw "an undo label is a capitalised phrase without a full stop";
  }
  for (const char c : label) {
    if (c < ' ' || c > '~') throw "an undo label is printable ASCII";
  }
  return EffectOf{Effect::ChangesBooks, label};
}

// The argument object, split once into the original text of each argument (in key order;
// none for a key it lacks); `problem` says why it is not an object. Each argument's text is
// then read once, by its decoder.
struct Arguments {
  std::vector<std::optional<std::string_view>> values;
  std::string problem;
  std::string problem_key;  // the argument `problem` lies in, when known
};

struct Command {
  CommandInfo info;
  Effect effect;
  Failure failure;
  CommandAnswer (*run)(BooksState&, const Arguments&, const Command&, std::string* undo_state);
};

// Argument keys written in the table as template arguments: keys<"path", "account">.
template <std::size_t N>
struct Key {
  char text[N];
  constexpr Key(const char (&literal)[N]) {  // NOLINT: implicit on purpose
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};
template <Key... K>
inline constexpr std::array<std::string_view, sizeof...(K)> keys{K.view()...};

// A handler's parameters after the Repo are its arguments, in decoding order. It answers a
// CommandResult, or a CommandAnswer when its answer is written in pieces.
template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(Repo&, A...)> {
  static constexpr bool uses_state = true;
  using Args = std::tuple<A...>;
  static constexpr std::array<std::string_view, sizeof...(A)> types{Decoder<A>::name...};
};
template <class R>
struct Signature<R (*)()> {
  static constexpr bool uses_state = false;
  using Args = std::tuple<>;
  static constexpr std::array<std::string_view, 0> types{};
};

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <std::size_t I, class T>
bool decode_one(const Arguments& args, const Command& command, T& out, std::string& error) {
  const std::string_view key = command.info.argument_keys[I];
  const std::string_view name = command.info.name;
  if (!args.problem.empty()) {
    // Blamed on the argument at fault where it is known, not on whichever is decoded first.
    error = invalid_args(args.problem_key.empty() ? key : args.problem_key, name, args.problem);
    return false;
  }
  const std::optional<std::string_view>& text = args.values[I];
  if constexpr (is_optional<T>) {
    if (!text) {
      out = std::nullopt;
      return true;
    }
  }
  if (!text) {
    error = invalid_args(
        key, name, "command " + std::string(name) + " missing required key " + std::string(key));
    return false;
  }
  auto decoded = Decoder<T>::decode(*text);
  if (!decoded) {
    error = invalid_args(key, name, decoded.error());
    return false;
  }
  out = std::move(*decoded);
  return true;
}

// Decodes in table order; the first failing argument is the answer.
template <class Tuple, std::size_t... I>
std::expected<Tuple, CommandError> decode_arguments(const Arguments& args, const Command& command,
                                                    std::index_sequence<I...>) {
  Tuple decoded;
  std::string error;
  if (!(decode_one<I>(args, command, std::get<I>(decoded), error) && ...)) {
    return std::unexpected(CommandError{ErrorKind::InvalidArgument, std::move(error)});
  }
  return decoded;
}

// A change either happens whole or not at all: the books are backed up before the handler
// runs and put back unless the change is kept, so a command that fails part-way (an error after
// some of its work, or an exception such as std::bad_alloc, which the window and the browser
// mode answer as a failed command and carry on) leaves them exactly as they were. Copying into
// the kept backup costs about a fifteenth of a save of the same books; a fresh copy, about a
// quarter.
class BooksRollback {
 public:
  BooksRollback(ledger::Books& live, ledger::Books& backup) : live_(live), backup_(backup) {
    // Room for the list's growth first, so the copy reuses the backup's records in place.
    if (backup_.transactions.capacity() < live_.transactions.capacity()) {
      backup_.transactions.reserve(live_.transactions.capacity());
    }
    backup_ = live_;  // may throw; nothing has changed yet
  }
  ~BooksRollback() {
    if (!kept_) std::swap(live_, backup_);
  }
  BooksRollback(const BooksRollback&) = delete;
  BooksRollback& operator=(const BooksRollback&) = delete;

  void keep() { kept_ = true; }
  bool kept() const { return kept_; }

 private:
  ledger::Books& live_;
  ledger::Books& backup_;
  bool kept_ = false;
};
static_assert(std::is_nothrow_swappable_v<ledger::Books>, "putting the books back cannot fail");

// What every handler shares after its ledger operation, still under the lock: printing a
// failure where the command prints them, and saving the books after a change. A failed
// change is undone by `rollback`. A failed save (the file could not be written, or it was
// changed outside Quorvale and is not replaced) is answered as an error so the user knows the
// change is not yet on disk; it stays in memory and the next successful save writes it.
CommandAnswer finish(Repo& repo, const Command& command, CommandAnswer result,
                     BooksRollback* rollback) {
  if (!result && command.info.changes_books && repo.config.last_file.path.empty() &&
      !repo.start_notice.empty()) {
    // No books were opened at start (another Quorvale has them, or they cannot be read): a
    // change refused by the empty stand-in ("Account not found") says that instead.
    result =
        std::unexpected("No books are open here, so nothing was changed. " + repo.start_notice);
  }
  if (!result) {
    if (command.failure == Failure::PrintedAndAnswered) {
      console_line(*repo.console, result.error().message);
    }
    return result;
  }
  if (command.info.changes_books) {
    auto saved = repo.save_books();
    if (rollback != nullptr) rollback->keep();  // saved, or reported as kept in memory
    if (!saved) {
      repo.unsaved_change = true;
      console_line(*repo.console, saved.error());
      // The page offers its two ways out only for this failure of a save.
      const bool outside = saved.error() == changed_outside_message(repo.config.last_file.path);
      return std::unexpected(CommandError{outside ? ErrorKind::ChangedOutside : ErrorKind::Failed,
                                          std::move(saved.error())});
    }
  }
  return result;
}

// The undo state as it is after a command that may have changed the books or their history;
// nothing after one that only reads. Written under the command's lock, so it is the state its
// change left.
void note_undo_state(const Repo& repo, const Command& command, std::string* undo_state) {
  if (undo_state != nullptr && !command.info.only_reads)
    *undo_state = handlers::undo::state_json(repo);
}

template <auto Handler, auto StartLine>
CommandAnswer run(BooksState& state, const Arguments& args, const Command& command,
                  std::string* undo_state) {
  using Sig = Signature<decltype(Handler)>;
  using Args = typename Sig::Args;
  auto decoded =
      decode_arguments<Args>(args, command, std::make_index_sequence<std::tuple_size_v<Args>>{});
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return std::apply(
      [&](auto&... arguments) -> CommandAnswer {
        // The start line comes before the lock, so it shows even when the command fails.
        if constexpr (!std::is_null_pointer_v<std::remove_cv_t<decltype(StartLine)>>) {
          console_line(*state.repo.console, StartLine(std::as_const(arguments)...));
        }
        if constexpr (!Sig::uses_state) {
          return Handler();
        } else {
          std::lock_guard lock(state.mutex);
          // Whatever may change the books (even a change that fails and is put back) makes
          // what is kept about them stale.
          if (command.effect != Effect::Reads) state.repo.register_index.reset();
          // A command-line call ends with its command: a change that fails is never saved and
          // there is no later undo to offer, so the copy of the books taken to put them back (a
          // second set of every record, the better part of the call's time) is left out.
          std::optional<BooksRollback> rollback;
          if (command.effect == Effect::ChangesBooks && !state.repo.one_command)
            rollback.emplace(state.repo.books, state.backup);
          CommandAnswer handled = Handler(state.repo, std::move(arguments)...);
          CommandAnswer result = std::unexpected(std::string());
          try {
            result =
                finish(state.repo, command, std::move(handled), rollback ? &*rollback : nullptr);
          } catch (const std::bad_alloc&) {
            // Undo and redo move the books without a rollback: the step is taken back here.
            if (command.effect == Effect::RestoresBooks && handled) {
              handlers::undo::take_back(state.repo, command.info.name);
            }
            throw;
          }
          // Every kept change can be taken back; the backup is the books before it.
          if (rollback && rollback->kept()) {
            state.repo.history.record(command.info.undo_label, state.repo.books, state.backup);
          }
          note_undo_state(state.repo, command, undo_state);
          return result;
        }
      },
      *decoded);
}

template <auto Handler, auto StartLine = nullptr, std::size_t N>
consteval Command command(std::string_view name,
                          const std::array<std::string_view, N>& argument_keys, EffectOf of,
                          Failure failure = Failure::Answered) {
  using Sig = Signature<decltype(Handler)>;
  static_assert(N == Sig::types.size(), "one key per handler argument");
  const Effect effect = of.effect;
  // Only a recorded change has a label: undo and redo offer it by name.
  if ((effect == Effect::ChangesBooks) != !of.undo_label.empty()) {
    throw "a change of the books is declared with changes(\"Its undo label\")";
  }
  return Command{
      {name, argument_keys, Sig::types,
       effect == Effect::ChangesBooks || effect == Effect::RestoresBooks,
       effect != Effect::Stateless, effect == Effect::Reads || effect == Effect::Stateless,
       of.undo_label, of.reads_transactions},
      effect,
      failure,
      &run<Handler, StartLine>};
}

namespace account = handlers::account;
namespace transaction = handlers::transaction;
namespace schedule = handlers::schedule;
namespace rules = handlers::rules;
namespace repo = handlers::repo;
namespace statement = handlers::statement;
namespace forecast = handlers::forecast;
namespace report = handlers::report;
namespace budget = handlers::budget;
namespace reconcile = handlers::reconcile;
namespace undo = handlers::undo;
namespace corrections = handlers::schedule_corrections;
namespace unreadable = handlers::unreadable_books;
namespace starter = handlers::starter_accounts;
using ledger::Account;
using ledger::Uuid;
constexpr auto Printed = Failure::PrintedAndAnswered;

// The whole command set, in the order the page's documentation lists it; then the two that
// settle a books file changed outside Quorvale, the start notice, the forecasts and the
// schedules' next dates; then the statement preview and import, the corrections of what
// schedules generated, the register's windows, one account's balance points, the reports, the
// import rules, the statement import of every format, the budgets, taking changes back, the command
// list, the choices for last books that did not parse, the books files of the data folder, and
// the reconciliation of an account against a statement, and the starter set of accounts with the
// command that adds several accounts in one change.
// The command set itself, for the page: which commands only read (defined below the table).
CommandResult command_list();

constexpr std::array<Command, 68> kCommands{
    command<&account::accounts, [] { return std::string("Fetching accounts"); }>(
        "accounts", keys<>, reads_without_transactions()),
    command<&account::add_account, [](const NewAccount& a) { return "Adding account " + a.name; }>(
        "add_account", keys<"account">, changes("Account added")),
    command<&account::update_account,
            [](const Account& a) { return "Updating account " + a.name; }>(
        "update_account", keys<"account">, changes("Account updated")),
    command<&account::delete_account,
            [](const Account& a) { return "Deleting account " + a.name; }>(
        "delete_account", keys<"account">, changes("Account deleted"), Printed),
    command<&transaction::transaction,
            [](const Uuid& id) { return "Fetching transaction " + id.to_string(); }>(
        "transaction", keys<"transactionId">, Effect::Reads),
    command<&transaction::entries,
            [](const Uuid& id) { return "Fetching transactions for " + id.to_string(); }>(
        "entries", keys<"accountId">, Effect::Reads, Printed),
    command<&transaction::transactions,
            [](const Uuid& id) { return "Fetching transactions for " + id.to_string(); }>(
        "transactions", keys<"accountId">, Effect::Reads, Printed),
    command<&transaction::add_transaction,
            [](const ledger::Transaction& t) { return "Adding transaction " + debug_text(t); }>(
        "add_transaction", keys<"transaction">, changes("Transaction added"), Printed),
    command<&transaction::update_transaction,
            [](const ledger::Transaction& t) { return "Updating transaction " + debug_text(t); }>(
        "update_transaction", keys<"transaction">, changes("Transaction updated"), Printed),
    command<&transaction::delete_transaction,
            [](const Uuid& id) { return "Deleting transaction " + id.to_string(); }>(
        "delete_transaction", keys<"id">, changes("Transaction deleted"), Printed),
    command<&schedule::schedules, [] { return std::string("Fetching scheduled transactions"); }>(
        "schedules", keys<>, Effect::Reads),
    command<&schedule::add_schedule,
            [](const ledger::Schedule& s) { return "Adding schedule: " + s.name; }>(
        "add_schedule", keys<"schedule">, changes("Schedule added"), Printed),
    command<&schedule::update_schedule,
            [](const ledger::Schedule& s) { return "Updating schedule " + s.name; }>(
        "update_schedule", keys<"schedule">, changes("Schedule updated"), Printed),
    command<&schedule::end_date>("end_date", keys<>, Effect::Reads),
    command<&schedule::generate,
            [](const DateParam& d) { return "Generating to " + d.date.to_string(); }>(
        "generate", keys<"date">, changes("Scheduled transactions generated")),
    command<&repo::settings, [] { return std::string("Fetching settings"); }>("settings", keys<>,
                                                                              Effect::Reads),
    command<&repo::update_settings,
            [](const ledger::Settings& s) { return "Updating settings: " + debug_text(s); }>(
        "update_settings", keys<"settings">, changes("Settings updated")),
    command<&repo::config, [] { return std::string("Fetching config"); }>("config", keys<>,
                                                                          Effect::Reads),
    command<&repo::update_config,
            [](const ConfigSettings&) { return std::string("Updating config"); }>(
        "update_config", keys<"configSettings">, Effect::WritesOwnFiles, Printed),
    command<&repo::load_file,
            [](const std::string& path) { return "load_file: " + debug_quoted(path); }>(
        "load_file", keys<"path">, Effect::WritesOwnFiles, Printed),
    command<&repo::new_file,
            [](const std::string& name, const auto&) { return "new_file " + name; }>(
        "new_file", keys<"name", "accounts">, Effect::WritesOwnFiles, Printed),
    command<&repo::about>("about", keys<>, Effect::Stateless),
    command<&statement::load_csv,
            [](const std::string& path, const Account& a) {
              return "load_csv: " + debug_quoted(path) + ", for account:" + a.id.to_string();
            }>("load_csv", keys<"path", "account">, changes("Statement imported")),
    command<&repo::reload_file, [] { return std::string("Reloading the books from disk"); }>(
        "reload_file", keys<>, Effect::WritesOwnFiles, Printed),
    command<&repo::save_copy, [] { return std::string("Saving a copy of the books"); }>(
        "save_copy", keys<>, Effect::WritesOwnFiles, Printed),
    command<&repo::start_notice>("start_notice", keys<>, Effect::Reads),
    command<&forecast::balances>("balances", keys<"date">, Effect::Reads),
    command<&forecast::balance_series>("balance_series", keys<"range">, Effect::Reads),
    command<&schedule::next_dates>("next_dates", keys<>, Effect::Reads),
    command<&statement::preview_csv,
            [](const std::string& path, const Account& a) {
              return "preview_csv: " + debug_quoted(path) + ", for account:" + a.id.to_string();
            }>("preview_csv", keys<"path", "account">, Effect::Reads),
    command<&statement::import_csv,
            [](const std::string& path, const Account& a, const StatementChoice& c) {
              return "import_csv: " + debug_quoted(path) + ", for account:" + a.id.to_string() +
                     ", rows:" + std::to_string(c.rows.size());
            }>("import_csv", keys<"path", "account", "choice">, changes("Statement imported")),
    command<&corrections::generate_count>("generate_count", keys<"date">, Effect::Reads),
    command<&corrections::trim_generation,
            [](const DateParam& d) {
              return "Taking the generation back to " + d.date.to_string();
            }>("trim_generation", keys<"date">, changes("Projected transactions removed")),
    command<&corrections::delete_schedule,
            [](const Uuid& id, const DateParam&) { return "Deleting schedule " + id.to_string(); }>(
        "delete_schedule", keys<"scheduleId", "today">, changes("Schedule deleted"), Printed),
    command<&corrections::replace_projections,
            [](const Uuid& id, const DateParam&) {
              return "Replacing the projections of schedule " + id.to_string();
            }>("replace_projections", keys<"scheduleId", "today">, changes("Projections replaced"),
               Printed),
    command<&corrections::record_transaction,
            [](const Uuid& id, const DateParam&) {
              return "Recording transaction " + id.to_string();
            }>("record_transaction", keys<"id", "today">, changes("Transaction recorded"), Printed),
    command<&corrections::record_due,
            [](const Uuid& id, const DateParam&) {
              return "Recording what is due on " + id.to_string();
            }>("record_due", keys<"accountId", "today">, changes("Due transactions recorded"),
               Printed),
    command<&transaction::register_rows>("register_rows", keys<"window">, Effect::Reads),
    command<&forecast::balance_points>("balance_points", keys<"accountId", "date", "maxPoints">,
                                       Effect::Reads),
    command<&report::category_report>("category_report", keys<"report">, Effect::Reads),
    command<&report::net_worth>("net_worth", keys<"report">, Effect::Reads),
    command<&report::report>("report", keys<"report">, Effect::Reads),
    command<&rules::rules>("rules", keys<>, Effect::Reads),
    command<&rules::add_rule,
            [](const ledger::Rule&) { return std::string("Adding an import rule"); }>(
        "add_rule", keys<"rule">, changes("Rule added"), Printed),
    command<&rules::update_rule,
            [](const ledger::Rule& r) { return "Updating import rule " + r.id.to_string(); }>(
        "update_rule", keys<"rule">, changes("Rule updated"), Printed),
    command<&rules::delete_rule,
            [](const Uuid& id) { return "Deleting import rule " + id.to_string(); }>(
        "delete_rule", keys<"id">, changes("Rule deleted"), Printed),
    command<&rules::reorder_rules,
            [](const std::vector<Uuid>&) { return std::string("Ordering the import rules"); }>(
        "reorder_rules", keys<"ids">, changes("Rules reordered"), Printed),
    command<&statement::preview_statement>(
        "preview_statement",
        keys<"path", "account_id", "mapping", "encoding", "statement", "date_order">,
        Effect::Reads),
    command<&statement::import_statement,
            [](const std::string& path, const Uuid& account_id, const auto&, const auto&,
               const auto&, const auto&, const statements::ImportChoice& c) {
              return "import_statement: " + debug_quoted(path) +
                     ", for account:" + account_id.to_string() +
                     ", rows:" + std::to_string(c.rows.size());
            }>(
        "import_statement",
        keys<"path", "account_id", "mapping", "encoding", "statement", "date_order", "choice">,
        changes("Statement imported")),
    command<&budget::budgets>("budgets", keys<>, Effect::Reads),
    command<&budget::set_budget,
            [](const ledger::Budget& b) {
              return "Setting the budget of " + b.account_id.to_string();
            }>("set_budget", keys<"budget">, changes("Budget set"), Printed),
    command<&budget::delete_budget,
            [](const Uuid& id) { return "Removing the budget of " + id.to_string(); }>(
        "delete_budget", keys<"accountId">, changes("Budget removed"), Printed),
    command<&budget::budget_month>("budget_month", keys<"month">, Effect::Reads),
    command<&rules::rule_matches>("rule_matches", keys<>, Effect::Reads),
    command<&rules::uncategorised>("uncategorised", keys<>, Effect::Reads),
    command<&undo::undo, [] { return std::string("Undoing the last change"); }>(
        "undo", keys<>, Effect::RestoresBooks, Printed),
    command<&undo::redo, [] { return std::string("Redoing the last undone change"); }>(
        "redo", keys<>, Effect::RestoresBooks, Printed),
    command<&undo::undo_state>("undo_state", keys<>, Effect::Reads),
    command<&command_list>("commands", keys<>, Effect::Stateless),
    command<&unreadable::unreadable_books>("unreadable_books", keys<>, Effect::Reads),
    command<&unreadable::open_kept_copy,
            [] { return std::string("Opening the kept copy of the unreadable books"); }>(
        "open_kept_copy", keys<>, Effect::Reads, Printed),
    command<&unreadable::start_new_books_here,
            [] { return std::string("Starting new books in place of the unreadable ones"); }>(
        "start_new_books_here", keys<>, Effect::WritesOwnFiles, Printed),
    command<&repo::books_files>("books_files", keys<>, Effect::Reads),
    command<&reconcile::set_entry_mark,
            [](const Uuid& id, const ledger::EntryMark& mark) {
              return "Marking entry " + id.to_string() + " " + std::string(ledger::name_of(mark));
            }>("set_entry_mark", keys<"entryId", "mark">, changes("Entry mark changed"), Printed),
    command<&reconcile::reconcile_preview>("reconcile_preview", keys<"reconciliation">,
                                           Effect::Reads),
    command<&reconcile::reconcile,
            [](const ledger::ReconcileQuery& q) {
              return "Reconciling account " + q.account_id.to_string() + " to " +
                     q.statement_date.to_string();
            }>("reconcile", keys<"reconciliation">, changes("Account reconciled"), Printed),
    command<&starter::starter_accounts>("starter_accounts", keys<>, Effect::Stateless),
    command<&starter::add_accounts,
            [](const std::vector<NewAccount>& a) {
              return "Adding " + std::to_string(a.size()) + " accounts";
            }>("add_accounts", keys<"accounts">, changes("Accounts added")),
};

Arguments split_arguments(std::string_view text, std::span<const std::string_view> keys) {
  Arguments args;
  auto values = json::split_object(text, keys, "a map of named arguments", false);
  if (values) {
    args.values = std::move(*values);
  } else if (values.error().not_json) {
    args.problem = "the arguments are not valid JSON: " + values.error().message;
    args.problem_key = std::move(values.error().member);
  } else {
    args.problem = std::move(values.error().message);
  }
  return args;
}

}  // namespace

CommandResult dispatch(BooksState& state, std::string_view name, std::string_view args_json) {
  return whole(dispatch_answer(state, name, args_json));
}

namespace {

CommandAnswer run_command(BooksState& state, std::string_view name, std::string_view args_json,
                          std::string* undo_state) {
  const auto found =
      std::ranges::find(kCommands, name, [](const Command& c) { return c.info.name; });
  if (found == kCommands.end()) {
    return std::unexpected(
        CommandError{ErrorKind::NotFound, "command " + std::string(name) + " not found"});
  }
  // Commands without arguments accept any object, so their argument text is not looked at.
  // Running out of memory is answered like any failure, here, before it can reach a door that
  // cannot catch it: a change is put back by its rollback while the exception leaves, and the
  // history is only recorded after a change is kept.
  try {
    Arguments args;
    if (!found->info.argument_keys.empty()) {
      args = split_arguments(args_json, found->info.argument_keys);
    }
    return found->run(state, args, *found, undo_state);
  } catch (const std::bad_alloc&) {
    return std::unexpected(out_of_memory_message(found->info.name));
  }
}

}  // namespace

CommandAnswer dispatch_answer(BooksState& state, std::string_view name,
                              std::string_view args_json) {
  return run_command(state, name, args_json, nullptr);
}

CommandReply dispatch_reply(BooksState& state, std::string_view name, std::string_view args_json) {
  std::string undo_state;
  CommandAnswer answer = run_command(state, name, args_json, &undo_state);
  return CommandReply{std::move(answer), std::move(undo_state)};
}

std::string out_of_memory_message(std::string_view command) {
  return "Not enough memory to run " + std::string(command) +
         "; nothing was changed. Close other programs or open smaller books and try again.";
}

std::span<const CommandInfo> commands() {
  static const auto infos = [] {
    std::array<CommandInfo, kCommands.size()> out{};
    std::ranges::transform(kCommands, out.begin(), &Command::info);
    return out;
  }();
  return infos;
}

namespace {

// [{"name":"accounts","only_reads":true}, …] in table order: the page learns from it after
// which commands the books or their history may have changed.
CommandResult command_list() {
  std::string out;
  ledger::JsonWriter w(out);
  w.begin_array();
  for (const CommandInfo& info : commands()) {
    ledger::write_object(w, ledger::Member{"name", info.name},
                         ledger::Member{"only_reads", info.only_reads});
  }
  w.end_array();
  return out;
}

}  // namespace

}  // namespace quorvale
