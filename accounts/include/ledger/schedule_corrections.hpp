// Corrections of what schedules generated: deleting a schedule, regenerating one from its
// changed template, taking a generation back to an earlier date, and recording projected
// transactions that have fallen due. The ledger keeps no clock: `today` is always the caller's.
#pragma once

#include <cstdint>
#include <expected>

#include "ledger/books.hpp"

namespace ledger {

// How many projected transactions made by any schedule are dated after `date`.
std::int64_t count_projected_after(const Books& books, Date date);

// Removes the schedule and its projected transactions dated after today; recorded ones, and
// projected ones due by today, stay. Answers how many transactions went.
std::expected<std::int64_t, BooksError> delete_schedule(Books& books, const Uuid& id, Date today);

struct Replacement {
  std::int64_t removed = 0;
  std::int64_t added = 0;
};

// Replaces the schedule's projected transactions dated after today with ones made from its
// present template, up to the generation's end date (none when nothing was generated yet).
// The schedule restarts from its last occurrence on or before today.
std::expected<Replacement, BooksError> replace_projections(Books& books, const Uuid& id,
                                                           Date today);

// Takes the generation back to `date`: projected transactions of the schedules dated after it
// go, each schedule's last date goes back to its last occurrence on or before it, and the
// generation's end date becomes `date`. Answers how many transactions went.
std::int64_t trim_generation(Books& books, Date date);

// Marks a projected transaction dated today or earlier as recorded.
std::expected<void, BooksError> record_transaction(Books& books, const Uuid& id, Date today);

// Records every projected transaction with an entry on the account dated today or earlier.
// Answers how many were recorded.
std::expected<std::int64_t, BooksError> record_due(Books& books, const Uuid& account_id,
                                                   Date today);

}  // namespace ledger
