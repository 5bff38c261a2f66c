#include "handlers/repo.hpp"

#include "about.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/json.hpp"
#include "reader.hpp"

namespace quorvale::handlers::repo {

namespace {

std::string config_save_error(const std::string& reason) {
  return "Error while saving config file: " + reason;
}

}  // namespace

HandlerResult settings(Repo& repo) { return ledger::to_json(repo.books.settings); }

HandlerResult update_settings(Repo& repo, ledger::Settings settings) {
  repo.books.settings = settings;
  return empty_success();
}

HandlerResult config(Repo& repo) { return to_json(repo.config); }

// Each command below first does everything that can fail part-way (an exception included),
// then replaces what is in memory in one step. A configuration file that cannot be written is
// answered as an error, but the change is kept in memory, as a books file that cannot be saved.

// Changes only the configuration file; the books file is not written.
HandlerResult update_config(Repo& repo, ConfigSettings config_settings) {
  Config changed = repo.config;
  changed.display_date_format = config_settings.display_date_format;
  changed.import_date_format = std::move(config_settings.import_date_format);
  HandlerResult answer = empty_success();
  if (auto written = write_config(changed.settings_path(), changed); !written) {
    answer = std::unexpected(config_save_error(written.error()));
  }
  repo.config = std::move(changed);
  return answer;
}

// No fallback books here: a file that cannot be opened or is not a books document is
// reported, and the open books stay the save target. The open books and the path they are
// saved to change together, never one without the other.
HandlerResult load_file(Repo& repo, std::string path) {
  auto books = ledger::load_books_strict(path);
  if (!books) return std::unexpected(books.error().message);
  Config changed = repo.config;
  changed.set_last_from_path(path, books->name);
  HandlerResult answer = ledger::to_json(ledger::accounts(*books));
  if (auto written = write_config(changed.settings_path(), changed); !written) {
    answer = std::unexpected(written.error());
  }
  repo.books = std::move(*books);
  repo.config = std::move(changed);
  return answer;
}

HandlerResult new_file(Repo& repo, std::string name) {
  const auto path = repo.config.file_path(books_file_name(name));
  auto books = ledger::Books::build_empty(name);
  if (auto created = ledger::new_books(path, books); !created) {
    return std::unexpected(created.error().error);
  }
  Config changed = repo.config;
  changed.set_last(FileDetails{std::move(name), path.string()});
  HandlerResult answer = ledger::to_json(ledger::accounts(books));
  if (auto written = write_config(changed.settings_path(), changed); !written) {
    answer = std::unexpected(config_save_error(written.error()));
  }
  repo.books = std::move(books);
  repo.config = std::move(changed);
  return answer;
}

// Rows are added in file order; at the first refusal the import stops, and the dispatcher puts
// the books back as they were before it.
HandlerResult load_csv(Repo& repo, std::string path, ledger::Account account) {
  auto transactions = read_transations(path, account, repo.config.import_date_format);
  if (!transactions) return std::unexpected(transactions.error());
  for (auto& transaction : *transactions) {
    if (auto added = ledger::add_transaction(repo.books, std::move(transaction)); !added) {
      return std::unexpected(added.error().error);
    }
  }
  return empty_success();
}

HandlerResult about() { return to_json(About::make()); }

std::string books_file_name(std::string_view name) {
  std::string file;
  file.reserve(name.size() + 5);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 'A' && byte <= 'Z') {
      file += static_cast<char>(byte + ('a' - 'A'));
    } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_' ||
               byte == '-') {
      file += static_cast<char>(byte);
    } else {
      file += '_';
      // One underscore for a whole multi-byte character: pass over its continuation bytes.
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  file += ".json";
  return file;
}

}  // namespace quorvale::handlers::repo
