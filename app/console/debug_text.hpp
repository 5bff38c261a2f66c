// Diagnostic renderings for console lines: the record's type name and all its fields,
// `Transaction { id: …, entries: [Entry { … }], status: Recorded, schedule_id: None }`.
#pragma once

#include <string>

#include "ledger/books.hpp"
#include "ledger/records.hpp"
#include "startup/config.hpp"

namespace quorvale {

std::string debug_text(const ledger::Transaction& transaction);
std::string debug_text(const ledger::Settings& settings);
std::string debug_text(const Config& config);

}  // namespace quorvale
