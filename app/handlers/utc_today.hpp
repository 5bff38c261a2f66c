// Today's calendar date by the UTC clock, for commands whose caller gives no date of its own.
#pragma once

#include "ledger/date.hpp"

namespace quorvale {

ledger::Date utc_today();

}  // namespace quorvale
