// Per-user directories and the configuration kept in settings.json between runs.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "ledger/error.hpp"

namespace quorvale {

struct AppDirectories {
  std::filesystem::path data_dir;    // new books files go here by default
  std::filesystem::path config_dir;  // holds settings.json

  std::filesystem::path settings_path() const { return config_dir / "settings.json"; }
  std::filesystem::path data_path(const std::string& file_name) const { return data_dir / file_name; }
};

// Looks up (and creates) the per-user directories; the one place that knows the platform's
// conventions (XDG on Linux).
std::expected<AppDirectories, ledger::BooksError> setup_app_directories();

struct FileDetails {
  std::string name;  // the books' name as shown
  std::string path;  // the books file's full path

  friend bool operator==(const FileDetails&, const FileDetails&) = default;
};

enum class DateFormat : std::uint8_t { Locale, Regular, US, ISO };

struct Config {
  std::string id;
  std::string version;
  std::string data_dir;
  std::string config_dir;
  FileDetails last_file;
  std::vector<FileDetails> recent_files;  // most recent first, unique paths
  DateFormat display_date_format = DateFormat::Locale;
  std::string import_date_format = "%d/%m/%Y";

  void set_last(const FileDetails& details);                          // a file just created
  void set_last_from_path(const std::string& path, const std::string& name);  // a file just opened

  friend bool operator==(const Config&, const Config&) = default;
};

std::string to_json(const Config& config);
std::expected<Config, std::string> config_from_json(std::string_view json);
std::expected<void, std::string> write_config(const std::filesystem::path& path, const Config& config);

}  // namespace quorvale
