/*
 * Turns ledger records and the configuration into one-line text by appending to a single string,
 * field by field in a fixed order. Two local helpers write the records nested in others, entries
 * and file details, and the public overloads call them for each list item. Descriptions, names,
 * paths and the currency pass through debug_quoted, so a newline inside one becomes an escape and
 * cannot split the console line.
 */
#include "console/debug_text.hpp"

#include "console/console.hpp"

namespace quorvale {

namespace {

void append_entry(std::string& out, const ledger::Entry& entry) {
  out += "Entry { id: ";
  entry.id.append_to(out);
  out += ", transaction_id: ";
  entry.transaction_id.append_to(out);
  out += ", date: ";
  entry.date.append_to(out);
  out += ", description: ";
  out += debug_quoted(entry.description);
  out += ", account_id: ";
  entry.account_id.append_to(out);
  out += ", entry_type: ";
  out += ledger::name_of(entry.entry_type);
  out += ", amount: ";
  entry.amount.append_to(out);
  out += ", balance: ";
  // An absent balance reads None and a present one Some(…), which keeps a balance of zero distinct
  // from no balance.
  if (entry.balance) {
    out += "Some(";
    entry.balance->append_to(out);
    out += ')';
  } else {
    out += "None";
  }
  out += " }";
}

void append_details(std::string& out, const FileDetails& details) {
  out += "FileDetails { name: " + debug_quoted(details.name) +
         ", path: " + debug_quoted(details.path) + " }";
}

}  // namespace

std::string debug_text(const ledger::Transaction& transaction) {
  std::string out = "Transaction { id: ";
  transaction.id.append_to(out);
  out += ", entries: [";
  for (std::size_t i = 0; i < transaction.entries.size(); ++i) {
    // The separator goes before each entry but the first, so no entries give [] and two give [a,
    // b] with no trailing comma.
    if (i > 0) out += ", ";
    append_entry(out, transaction.entries[i]);
  }
  out += "], status: ";
  out += ledger::name_of(transaction.status);
  out += ", schedule_id: ";
  if (transaction.schedule_id) {
    out += "Some(";
    transaction.schedule_id->append_to(out);
    out += ')';
  } else {
    out += "None";
  }
  out += " }";
  return out;
}

// The display members appear only when chosen, as they are in the books file.
std::string debug_text(const ledger::Settings& settings) {
  // The std::string wrapper is needed: without it the + would have two plain char pointers as
  // operands, which does not compile.
  std::string out = std::string("Settings { require_double_entry: ") +
                    (settings.require_double_entry ? "true" : "false");
  if (settings.number_format) {
    out += ", number_format: ";
    out += ledger::name_of(*settings.number_format);
  }
  if (settings.currency) out += ", currency: " + debug_quoted(*settings.currency);
  return out + " }";
}

std::string debug_text(const Config& config) {
  std::string out = "Config { id: " + debug_quoted(config.id) +
                    ", version: " + debug_quoted(config.version) +
                    ", data_dir: " + debug_quoted(config.data_dir) +
                    ", config_dir: " + debug_quoted(config.config_dir) + ", last_file: ";
  // Written without a test for an empty path: with no last file the text shows a FileDetails with
  // two empty quoted strings.
  append_details(out, config.last_file);
  out += ", recent_files: [";
  for (std::size_t i = 0; i < config.recent_files.size(); ++i) {
    if (i > 0) out += ", ";
    append_details(out, config.recent_files[i]);
  }
  out += "], display_date_format: ";
  out += date_format_name(config.display_date_format);
  out += ", import_date_format: " + debug_quoted(config.import_date_format) + " }";
  return out;
}

}  // namespace quorvale
