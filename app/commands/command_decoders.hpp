// Decoding each command argument from its JSON text, as the caller wrote it, into the
// handler's parameter type. Ledger records go through the ledger's own readers; the command
// records are read here.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "commands/command_records.hpp"
#include "commands/json_fields.hpp"
#include "commands/reconcile_records.hpp"
#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "ledger/records.hpp"
#include "statements/statement_import.hpp"
#include "statements/statement_preview.hpp"

namespace quorvale {

// Each reader takes one argument's whole JSON text and returns either a finished value or the
// message for the first failure it met. Decoder below picks among them by type.
std::expected<NewAccount, std::string> new_account_from(std::string_view text);
std::expected<std::vector<NewAccount>, std::string> new_accounts_from(std::string_view text);
std::expected<DateParam, std::string> date_param_from(std::string_view text);
std::expected<ConfigSettings, std::string> config_settings_from(std::string_view text);
std::expected<RegisterWindowParam, std::string> register_window_from(std::string_view text);
std::expected<SeriesRangeParam, std::string> series_range_from(std::string_view text);
std::expected<ReportParam, std::string> report_param_from(std::string_view text);

// What `quorvale call --help` shows as each argument's type.
template <class T>
inline constexpr std::string_view argument_type{};
// A new argument type must be named here before Decoder can take it: without a specialization
// argument_type<T> stays an empty view and Decoder<T> does not compile. The specialization has to
// be declared before the first use of Decoder<T> with that type.
template <>
inline constexpr std::string_view argument_type<ledger::Uuid> = "id";
template <>
inline constexpr std::string_view argument_type<ledger::Account> = "Account";
template <>
inline constexpr std::string_view argument_type<ledger::Transaction> = "Transaction";
template <>
inline constexpr std::string_view argument_type<ledger::Schedule> = "Schedule";
template <>
inline constexpr std::string_view argument_type<ledger::Settings> = "Settings";
template <>
inline constexpr std::string_view argument_type<ledger::Rule> = "Rule";
template <>
inline constexpr std::string_view argument_type<ledger::Budget> = "Budget";
template <>
inline constexpr std::string_view argument_type<ledger::EntryMark> = "EntryMark";
// These texts are labels for display. They may differ from the C++ type, as Reconciliation does
// for ReconcileQuery, and decode does not look at them.
template <>
inline constexpr std::string_view argument_type<ledger::ReconcileQuery> = "Reconciliation";
template <>
inline constexpr std::string_view argument_type<std::vector<ledger::Uuid>> = "ids";
template <>
inline constexpr std::string_view argument_type<std::string> = "text";
template <>
inline constexpr std::string_view argument_type<NewAccount> = "NewAccount";
template <>
inline constexpr std::string_view argument_type<std::vector<NewAccount>> = "NewAccounts";
template <>
inline constexpr std::string_view argument_type<DateParam> = "DateParam";
template <>
inline constexpr std::string_view argument_type<SeriesRangeParam> = "SeriesRange";
template <>
inline constexpr std::string_view argument_type<ReportParam> = "Report";
template <>
inline constexpr std::string_view argument_type<ConfigSettings> = "ConfigSettings";
template <>
inline constexpr std::string_view argument_type<StatementChoice> = "StatementChoice";
template <>
inline constexpr std::string_view argument_type<RegisterWindowParam> = "RegisterWindow";
template <>
inline constexpr std::string_view argument_type<statements::ImportChoice> = "ImportChoice";
// Arguments the caller may leave out.
template <>
inline constexpr std::string_view argument_type<std::optional<std::size_t>> = "count, optional";
// The optional is part of the type, so it needs a name of its own even where the plain type
// already has one.
template <>
inline constexpr std::string_view argument_type<std::optional<ledger::StatementMapping>> =
    "StatementMapping, optional";
template <>
inline constexpr std::string_view argument_type<std::optional<ledger::TextEncoding>> =
    "encoding, optional";
template <>
inline constexpr std::string_view argument_type<std::optional<ledger::DateOrder>> =
    "DateOrder, optional";
template <>
inline constexpr std::string_view argument_type<std::optional<std::vector<NewAccount>>> =
    "NewAccounts, optional";
template <>
inline constexpr std::string_view argument_type<std::optional<StatementNumber>> =
    "statement number, optional";

// A JSON integer from 0 up; `what_for` names it in the error ("a row number").
std::expected<std::size_t, std::string> read_count(std::string_view text,
                                                   std::string_view what_for = "a row number");

// Decoder<T>::name is the argument's type as shown; decode reads one argument.
template <class T>
struct Decoder {
  static_assert(!argument_type<T>.empty(), "every argument type is named");
  static constexpr std::string_view name = argument_type<T>;

  static std::expected<T, std::string> decode(std::string_view text) {
    // if constexpr drops the branches that do not match T, and the code depends on it: in
    // Decoder<ledger::Uuid> the line returning new_account_from(text) would not compile, as a
    // NewAccount does not convert to a Uuid.
    if constexpr (std::is_same_v<T, NewAccount>) {
      return new_account_from(text);
    } else if constexpr (std::is_same_v<T, std::vector<NewAccount>> ||
                         std::is_same_v<T, std::optional<std::vector<NewAccount>>>) {
      // One reader serves both types. For the optional one the returned vector is converted into
      // an optional that holds it, so an empty list arrives as a present, empty vector and not as
      // a missing argument.
      return new_accounts_from(text);
    } else if constexpr (std::is_same_v<T, DateParam>) {
      return date_param_from(text);
    } else if constexpr (std::is_same_v<T, SeriesRangeParam>) {
      return series_range_from(text);
    } else if constexpr (std::is_same_v<T, ReportParam>) {
      return report_param_from(text);
    } else if constexpr (std::is_same_v<T, ConfigSettings>) {
      return config_settings_from(text);
    } else if constexpr (std::is_same_v<T, StatementChoice>) {
      return statement_choice_from(text);
    } else if constexpr (std::is_same_v<T, ledger::ReconcileQuery>) {
      return reconcile_query_from(text);
    } else if constexpr (std::is_same_v<T, RegisterWindowParam>) {
      return register_window_from(text);
    } else if constexpr (std::is_same_v<T, statements::ImportChoice>) {
      return statements::import_choice_from(text);
    } else if constexpr (std::is_same_v<T, std::optional<std::size_t>>) {
      // The phrase goes into the error, so a bad value here is described against a number of
      // points instead of the default row number.
      return read_count(text, "a number of points");
    } else if constexpr (std::is_same_v<T, std::optional<StatementNumber>>) {
      // The count is wrapped by hand because a std::size_t does not turn into a StatementNumber
      // implicitly. The text 1 gives StatementNumber{1}, the second account in the file, as the
      // index counts from 0.
      auto index = read_count(text, "a statement number");
      if (!index) return std::unexpected(index.error());
      return StatementNumber{*index};
    } else if constexpr (std::is_same_v<T, std::optional<ledger::StatementMapping>> ||
                         std::is_same_v<T, std::optional<ledger::TextEncoding>> ||
                         std::is_same_v<T, std::optional<ledger::DateOrder>>) {
      // T::value_type is the type inside the optional, so the ledger reads a plain TextEncoding,
      // for example, and the result becomes a filled optional. This branch never yields an empty
      // one, so an argument left out has to be dealt with before decode is called.
      return ledger::from_json<typename T::value_type>(text);
    } else {
      // A type without a branch above lands here, so a new record needs either its own branch or a
      // ledger::from_json<T> that can read it.
      return ledger::from_json<T>(text);  // ledger values and text
    }
  }
};

}  // namespace quorvale
