// Per-user directories and the configuration kept in settings.json between runs: the recently
// used books files and the two date formats.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/error.hpp"

namespace quorvale {

struct AppDirectories {
  std::filesystem::path data_dir;    // new books files go here by default
  std::filesystem::path config_dir;  // holds settings.json

  std::filesystem::path settings_path() const { return config_dir / "settings.json"; }
};

// Looks up (and creates) the per-user directories; falls back as described in directories.cpp.
// A failure's console line goes to `console`.
std::expected<AppDirectories, ledger::BooksError> setup_app_directories(std::ostream& console);

struct FileDetails {
  std::string name;  // the books' name as shown
  std::string path;  // the books file's full path

  friend bool operator==(const FileDetails&, const FileDetails&) = default;
};

// How the page shows dates: the platform's convention, day/month/year, month/day/year,
// year-month-day. Written as the variant's name.
enum class DateFormat : std::uint8_t { Locale, Regular, US, ISO };

std::string_view date_format_name(DateFormat format);
// "unknown variant `x`, expected one of `Locale`, `Regular`, `US`, `ISO`" when not a name.
std::expected<DateFormat, std::string> parse_date_format(std::string_view name);

inline constexpr const char* kDefaultImportDateFormat = "%d/%m/%Y";
inline constexpr std::uint64_t kMaxUndoMemoryMb = std::uint64_t{1} << 20;  // 1 TB

struct Config {
  std::string id;                         // this installation, hyphenated lower-case UUID
  std::string version;                    // version that wrote the file; not checked on reading
  std::string data_dir;                   // new books are created here
  std::string config_dir;                 // settings.json is written here
  FileDetails last_file;                  // the open books file, opened again at the next start
  std::vector<FileDetails> recent_files;  // most recent first, unique paths, no limit
  DateFormat display_date_format = DateFormat::Locale;
  std::string import_date_format = kDefaultImportDateFormat;  // strftime pattern for statements
  // How much memory the undo history may hold, in MB (1 to kMaxUndoMemoryMb); none: the
  // default. Written only when set, so files without it keep their bytes.
  std::optional<std::uint64_t> undo_memory_mb;

  std::filesystem::path settings_path() const {
    return std::filesystem::path(config_dir) / "settings.json";
  }
  std::filesystem::path file_path(const std::string& file_name) const {
    return std::filesystem::path(data_dir) / file_name;
  }

  // A file just created: its path leaves the list, then it goes first with these details.
  void set_last(const FileDetails& details);
  // A file just opened: an entry with the same path moves to the front keeping its old name;
  // otherwise a new entry goes first. last_file takes the given name either way.
  void set_last_from_path(const std::string& path, const std::string& name);

  friend bool operator==(const Config&, const Config&) = default;
};

// A first-run configuration for these directories, with a fresh id.
Config first_run_config(const AppDirectories& dirs);

// The content of settings.json: compact, keys in fixed order.
std::string to_json(const Config& config);
// All eight keys required (undo_memory_mb may be left out), a key given twice refused, unknown
// keys ignored.
std::expected<Config, std::string> config_from_json(std::string_view json);
// Replaces the file atomically; a path that is not valid UTF-8 cannot be written
// ("path contains invalid UTF-8 characters").
std::expected<void, std::string> write_config(const std::filesystem::path& path,
                                              const Config& config);

}  // namespace quorvale
