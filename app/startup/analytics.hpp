// Properties of the start-up usage event, computed once from the loaded state.
#pragma once

#include <cstdint>
#include <string>

#include "books_file/money_repo.hpp"

namespace quorvale {

struct Analytics {
  std::string id;  // the installation's id, hyphenated lower case
  std::uint64_t num_books = 0;
  std::uint64_t num_accounts = 0;
  std::uint64_t num_schedules = 0;
  std::uint64_t num_transactions = 0;
};

Analytics analytics_of(const Repo& repo);
std::string to_json(const Analytics& analytics);  // {"id":…,"num_books":…,…}

}  // namespace quorvale
