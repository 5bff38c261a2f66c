// Inside the ledger: the hot path of reading identifiers from books files, which always hold
// the hyphenated lower-case form.
#pragma once

#include <optional>
#include <string_view>

#include "ledger/uuid.hpp"

namespace ledger::detail {

// The 36-character hyphenated form, hex digits of either case; none for anything else (the
// caller then tries Uuid::parse, which knows every form).
std::optional<Uuid> read_hyphenated_uuid(std::string_view text);

}  // namespace ledger::detail
