/*
 * Converts the settings to JSON text and back, and keeps the list of recent books files in order.
 * write_config checks the paths, builds the text with to_json and hands it to the atomic file
 * writer. config_from_json reads such text field by field and returns the first error it meets, so
 * a caller gets a complete Config or none. Both sides rely on the same key names and on
 * kDateFormatNames, so a key changed on one side must change on the other.
 */
#include "startup/config.hpp"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "commands/json_fields.hpp"
#include "files/atomic_file.hpp"
#include "ledger/json.hpp"
#include "ledger/uuid.hpp"
#include "startup/about.hpp"

namespace quorvale {

namespace {

// Indexed by DateFormat's value, so the order must match the enumerators: Locale 0, Regular 1, US
// 2, ISO 3. The spellings are also what settings.json holds; renaming one makes files already
// written with it fail to load.
constexpr std::array<std::string_view, 4> kDateFormatNames{"Locale", "Regular", "US", "ISO"};

// Serves both last_file and the elements of recent_files. The indexes below follow the order of
// the names asked for here: 0 is name, 1 is path.
std::expected<FileDetails, std::string> file_details_from(std::string_view text) {
  auto fields = json::members<2>(text, {"name", "path"}, "struct FileDetails");
  if (!fields) return std::unexpected(fields.error());
  auto name = json::read_string((*fields)[0]);
  if (!name) return std::unexpected(name.error());
  auto path = json::read_string((*fields)[1]);
  if (!path) return std::unexpected(path.error());
  return FileDetails{std::move(*name), std::move(*path)};
}

// Looks at paths only: the two directories, the last file and each recent entry. An empty recent
// list passes, since all_of holds for no elements.
bool all_text_is_utf8(const Config& config) {
  if (!simdjson::validate_utf8(config.data_dir) || !simdjson::validate_utf8(config.config_dir) ||
      !simdjson::validate_utf8(config.last_file.path)) {
    return false;
  }
  return std::ranges::all_of(config.recent_files, [](const FileDetails& details) {
    return simdjson::validate_utf8(details.path);
  });
}

}  // namespace

std::string_view date_format_name(DateFormat format) {
  return kDateFormatNames[static_cast<std::size_t>(format)];
}

// The match is exact, case included: "ISO" is found at index 3 and becomes DateFormat::ISO, while
// "iso" is an error.
std::expected<DateFormat, std::string> parse_date_format(std::string_view name) {
  for (std::size_t i = 0; i < kDateFormatNames.size(); ++i) {
    if (kDateFormatNames[i] == name) return static_cast<DateFormat>(i);
  }
  return std::unexpected(ledger::json_error::unknown_variant(name, kDateFormatNames));
}

// Erasing before inserting keeps paths unique: with A, B, C in the list, setting B gives B, A, C.
// Unlike set_last_from_path, the entry takes the new name.
void Config::set_last(const FileDetails& details) {
  const auto same = std::ranges::find(recent_files, details.path, &FileDetails::path);
  if (same != recent_files.end()) recent_files.erase(same);
  last_file = details;
  recent_files.insert(recent_files.begin(), details);
}

void Config::set_last_from_path(const std::string& path, const std::string& name) {
  last_file = FileDetails{name, path};
  const auto same = std::ranges::find(recent_files, path, &FileDetails::path);
  if (same != recent_files.end()) {
    // Rotating just this stretch moves one entry and keeps the others in order: A, B, C with C
    // opened becomes C, A, B. An entry already in front stays where it is.
    std::rotate(recent_files.begin(), same, same + 1);  // to the front, its old name kept
  } else {
    recent_files.insert(recent_files.begin(), FileDetails{name, path});
  }
}

// Each call makes a new id. The last file stays empty, the recent list has no entries, and the
// date formats and undo limit keep the defaults of Config.
Config first_run_config(const AppDirectories& dirs) {
  Config config;
  config.id = ledger::Uuid::new_v4().to_string();
  config.version = kAppVersion;
  config.data_dir = dirs.data_dir.string();
  config.config_dir = dirs.config_dir.string();
  return config;
}

void write_json(ledger::JsonWriter& w, const FileDetails& details) {
  using ledger::Member;
  ledger::write_object(w, Member{"name", details.name}, Member{"path", details.path});
}

std::string to_json(const Config& config) {
  using ledger::Member;
  std::string out;
  ledger::JsonWriter w(out);
  ledger::write_object(w, Member{"id", config.id}, Member{"version", config.version},
                       Member{"data_dir", config.data_dir}, Member{"config_dir", config.config_dir},
                       Member{"last_file", config.last_file},
                       Member{"recent_files", config.recent_files},
                       Member{"display_date_format", date_format_name(config.display_date_format)},
                       Member{"import_date_format", config.import_date_format});
  if (config.undo_memory_mb) {
    // Before the closing brace, so the eight members keep their bytes.
    out.pop_back();
    // The closing brace just removed is put back after the extra member: with 256 the text ends in
    // ,"undo_memory_mb":256}. The leading comma is right because eight members always come before
    // it.
    out += ",\"undo_memory_mb\":" + std::to_string(*config.undo_memory_mb) + "}";
  }
  return out;
}

std::expected<Config, std::string> config_from_json(std::string_view text) {
  // The f[...] indexes below depend on the order of this list, so a key added in the middle shifts
  // all those after it.
  auto fields = json::members<8>(text,
                                 {"id", "version", "data_dir", "config_dir", "last_file",
                                  "recent_files", "display_date_format", "import_date_format"},
                                 "struct Config");
  if (!fields) return std::unexpected(fields.error());
  const auto& f = *fields;

  Config config;
  auto id = json::read_string(f[0]);
  if (!id) return std::unexpected(id.error());
  auto uuid = ledger::Uuid::parse(*id);
  if (!uuid) return std::unexpected("invalid id " + *id + ": " + uuid.error());
  // Stored in the form Uuid writes, not as read, so the id has one spelling whatever form the
  // parser accepted.
  config.id = uuid->to_string();
  std::string* texts[] = {&config.version, &config.data_dir, &config.config_dir};
  for (std::size_t i = 0; i < 3; ++i) {
    // The three plain texts sit next to each other in the key list, so texts[0] to texts[2] take
    // f[1] to f[3]: version, data_dir, config_dir.
    auto text_value = json::read_string(f[i + 1]);
    if (!text_value) return std::unexpected(text_value.error());
    *texts[i] = std::move(*text_value);
  }
  auto last = file_details_from(f[4]);
  if (!last) return std::unexpected(last.error());
  config.last_file = std::move(*last);
  auto recent = json::split_array(f[5], "a sequence");
  if (!recent) return std::unexpected(std::move(recent.error().message));
  for (const std::string_view element : *recent) {
    auto details = file_details_from(element);
    if (!details) return std::unexpected(details.error());
    config.recent_files.push_back(std::move(*details));
  }
  auto format_name = json::read_string(f[6]);
  if (!format_name) return std::unexpected(format_name.error());
  auto format = parse_date_format(*format_name);
  if (!format) return std::unexpected(format.error());
  config.display_date_format = *format;
  auto pattern = json::read_string(f[7]);
  if (!pattern) return std::unexpected(pattern.error());
  config.import_date_format = std::move(*pattern);
  // The optional key is looked up in a pass of its own, because the eight above are required. When
  // it is absent the element is empty and undo_memory_mb stays unset.
  const std::array<std::string_view, 1> optional_names{"undo_memory_mb"};
  auto optional = json::split_object(text, optional_names, "struct Config", true);
  if (!optional) return std::unexpected(std::move(optional.error().message));
  if (const auto& mb = (*optional)[0]) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(mb->data(), mb->data() + mb->size(), value);
    // The number must use up the whole value: 1.5 stops at the point and is refused, as are a
    // minus sign and a number too big for 64 bits. Of whole numbers, 1 and 1048576 pass, 0 and
    // 1048577 do not.
    if (error != std::errc{} || end != mb->data() + mb->size() || value == 0 ||
        value > kMaxUndoMemoryMb) {
      return std::unexpected("invalid undo_memory_mb " + std::string(*mb) + ", expected 1 to " +
                             std::to_string(kMaxUndoMemoryMb));
    }
    config.undo_memory_mb = value;
  }
  return config;
}

// The UTF-8 check comes before the file is touched, so a refused configuration leaves the settings
// already on disk as they were.
std::expected<void, std::string> write_config(const std::filesystem::path& path,
                                              const Config& config) {
  // The JSON text must be UTF-8; a path with other bytes cannot be stored faithfully.
  if (!all_text_is_utf8(config)) {
    return std::unexpected(std::string("path contains invalid UTF-8 characters"));
  }
  const std::string content = to_json(config);
  return files::write_file_atomically(path,
                                      [&](files::FileSink& sink) { return sink.write(content); });
}

}  // namespace quorvale
