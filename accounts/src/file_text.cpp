// Reading a books file for the parser. A large file is mapped: its pages come straight from the
// system's cache, with no copy into fresh memory, which on a machine where a first-touched page
// is dear is most of a load's cost. Another program may cut the file short while it is mapped;
// the mapping then reads zeros where the file is gone (MappedText), and the text is reported
// changed once it has been used. A small file is read into a padded buffer. Only regular files
// are read (a FIFO or a device could block forever or never end): the file system refuses
// anything else unread.
#include "file_text.hpp"

#include <cerrno>

#include "files/file_system.hpp"

namespace ledger::detail {

namespace {

constexpr std::string_view kChanged = "file changed while reading";

LoadError read_error(const files::FileError& error) {
  return LoadError{LoadFailure::CannotRead, error.text()};
}

LoadError changed() { return LoadError{LoadFailure::CannotRead, std::string(kChanged)}; }

bool same_stamp(const files::FileInfo& before, const files::FileInfo& after) {
  return before.size == after.size && before.modified.tv_sec == after.modified.tv_sec &&
         before.modified.tv_nsec == after.modified.tv_nsec;
}

LoadError open_error(const files::FileError& error, const std::filesystem::path& path) {
  if (error.not_regular) {
    return LoadError{LoadFailure::NotRegularFile, path.string() + " is not a regular file"};
  }
  const LoadFailure kind = error.code == ENOENT ? LoadFailure::Missing : LoadFailure::CannotOpen;
  return LoadError{kind, "Open file failed : " + error.text()};
}

}  // namespace

// A file that grew, or was rewritten in place, since it was measured as `before` is not one
// consistent document either.
std::expected<void, LoadError> check_unchanged(files::ReadableFile& file) {
  const files::FileInfo& before = file.opened();
  char probe = 0;
  const auto more = file.read_at(static_cast<std::uint64_t>(before.size), {&probe, 1});
  if (!more) return std::unexpected(read_error(more.error()));
  const auto after = file.current();
  if (!after) return std::unexpected(read_error(after.error()));
  if (*more > 0 || !same_stamp(before, *after)) return std::unexpected(changed());
  return {};
}

std::expected<FileText, LoadError> FileText::read(const std::filesystem::path& path,
                                                  const BeforeRead& before_read,
                                                  files::FileSystem& file_system,
                                                  std::size_t map_from) {
  auto file = file_system.open_regular(path);
  if (!file) return std::unexpected(open_error(file.error(), path));
  if (before_read) before_read();

  const auto size = static_cast<std::size_t>((*file)->opened().size);
  if (size > 0 && size >= map_from) {
    // Room for '[' before the text, and for ']' and the parser's padding after it.
    auto mapped = (*file)->map_text(1, 1 + simdjson::SIMDJSON_PADDING);
    if (mapped) {
      if (mapped->cut_short()) return std::unexpected(changed());
      if (auto same = check_unchanged(**file); !same) return std::unexpected(same.error());
      mapped->text()[-1] = '[';
      mapped->text()[size] = ']';
      return FileText(std::move(*mapped), std::move(*file));
    }
    // A file that cannot be mapped (too many at once, a file system without mappings) is read.
  }
  simdjson::padded_string buffer(size + 2);
  if (buffer.data() == nullptr) return std::unexpected(read_error(files::FileError{ENOMEM}));
  char* const text = buffer.data() + 1;
  // A file cut short while it is read has changed.
  const auto got = files::read_up_to(**file, 0, {text, size});
  if (!got) return std::unexpected(read_error(got.error()));
  if (*got < size) return std::unexpected(changed());
  if (auto same = check_unchanged(**file); !same) return std::unexpected(same.error());

  buffer.data()[0] = '[';
  text[size] = ']';
  return FileText(std::move(buffer), size);
}

std::expected<void, LoadError> FileText::still_unchanged() {
  if (!mapped()) return {};
  if (mapped_.cut_short()) return std::unexpected(changed());
  return check_unchanged(*file_);
}

}  // namespace ledger::detail
