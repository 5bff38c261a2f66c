// The running application's one in-memory state: the open books and the configuration.
#pragma once

#include <expected>

#include "config.hpp"
#include "ledger/books.hpp"
#include "ledger/error.hpp"

namespace quorvale {

struct Repo {
  ledger::Books books;
  Config config;  // config.last_file.path is where the open books are saved

  // Prepares the directories, reads settings.json (or writes a first-run one) and loads the
  // last books file. A last books file that exists but cannot be loaded is not a failure: the
  // state then has empty books and no books file (nothing is saved until books are opened or
  // created), and a console line says why. Console lines go to standard output.
  static std::expected<Repo, ledger::BooksError> load_startup();
};

}  // namespace quorvale
