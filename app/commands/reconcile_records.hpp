// The reconciliation's arguments and answer as the commands read and write them.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "ledger/reconcile.hpp"

namespace quorvale {

// {"account_id","statement_date","closing_balance","ticked":[entry ids]}; "ticked" may be left
// out (nothing ticked).
std::expected<ledger::ReconcileQuery, std::string> reconcile_query_from(std::string_view text);

// {"opening","last_date","last_balance","opening_agrees","changed":[{"entry","was","now"}],
//  "unexplained","candidates":[{"entry","effect"}],"cleared_balance","difference"}; the last
// date and balance are null for an account never reconciled.
std::string to_json(const ledger::ReconcileSummary& summary);

}  // namespace quorvale
