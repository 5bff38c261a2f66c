// Decoding each command argument from its JSON text, as the caller wrote it, into the
// handler's parameter type. Ledger records go through the ledger's own readers; the command
// records are read here.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "command_records.hpp"
#include "json_fields.hpp"
#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "ledger/records.hpp"

namespace quorvale {

// Each reader takes the text of a whole JSON object and gives either a complete record or a
// message saying what was wrong, so a caller never sees a partly filled record.
std::expected<NewAccount, std::string> new_account_from(std::string_view text);
std::expected<DateParam, std::string> date_param_from(std::string_view text);
std::expected<ConfigSettings, std::string> config_settings_from(std::string_view text);

// Decoder<T>::name is what `quorvale call --help` shows; decode reads one argument.
template <class T>
struct Decoder;

// Shared base for the types that ledger::from_json can read. A Decoder that derives from it
// inherits decode and adds only its name, so Decoder<ledger::Account>::decode reads an Account
// through the ledger's reader.
template <class T>
struct LedgerDecoder {
  static std::expected<T, std::string> decode(std::string_view text) {
    return ledger::from_json<T>(text);
  }
};

// The primary Decoder is declared without a body, so using it with a parameter type that has no
// specialization stops the build. A new type needs one that supplies both name and decode.
template <>
struct Decoder<ledger::Uuid> : LedgerDecoder<ledger::Uuid> {
  static constexpr std::string_view name = "id";
};
template <>
struct Decoder<ledger::Account> : LedgerDecoder<ledger::Account> {
  static constexpr std::string_view name = "Account";
};
template <>
struct Decoder<ledger::Transaction> : LedgerDecoder<ledger::Transaction> {
  static constexpr std::string_view name = "Transaction";
};
template <>
struct Decoder<ledger::Schedule> : LedgerDecoder<ledger::Schedule> {
  static constexpr std::string_view name = "Schedule";
};
template <>
struct Decoder<ledger::Settings> : LedgerDecoder<ledger::Settings> {
  static constexpr std::string_view name = "Settings";
};
// Plain text is still JSON here: the argument must be a JSON string, so the caller writes "rent"
// with its quotes.
template <>
struct Decoder<std::string> {
  static constexpr std::string_view name = "text";
  static std::expected<std::string, std::string> decode(std::string_view text) {
    return json::read_string(text);
  }
};
template <>
struct Decoder<NewAccount> {
  static constexpr std::string_view name = "NewAccount";
  static std::expected<NewAccount, std::string> decode(std::string_view text) {
    return new_account_from(text);
  }
};
template <>
struct Decoder<DateParam> {
  static constexpr std::string_view name = "DateParam";
  static std::expected<DateParam, std::string> decode(std::string_view text) {
    return date_param_from(text);
  }
};
template <>
struct Decoder<ConfigSettings> {
  static constexpr std::string_view name = "ConfigSettings";
  static std::expected<ConfigSettings, std::string> decode(std::string_view text) {
    return config_settings_from(text);
  }
};

}  // namespace quorvale
