// The books file: mapped or read once into the parser's buffer (file_text.cpp), written by
// streaming the document through one reused buffer, replaced atomically.
#include "ledger/book_repo.hpp"

#include <cerrno>
#include <ostream>

#include "book_loading.hpp"
#include "books_in_pieces.hpp"
#include "file_text.hpp"
#include "files/atomic_file.hpp"
#include "files/file_system.hpp"
#include "json_document.hpp"
#include "ledger/json.hpp"
#include "ledger/unreadable_copy.hpp"

namespace ledger {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;  // bytes handed to the file at a time

// Text that is not UTF-8 is no more a books document than bad JSON is. The parser checks UTF-8
// as it goes, so the separate check runs only to word the failure. When the parse handed the
// text back, a failure reads `file` again, for the wording and for the copy that load_books
// keeps; a file that can no longer be read is that failure instead.
std::expected<Books, LoadError> parse_file(detail::FileText& file,
                                           const std::filesystem::path& path,
                                           const detail::TextRelease& release,
                                           files::FileSystem& file_system) {
  const bool handed_back =
      file.text().size() >= (file.mapped() ? release.mapped_from : release.from);
  auto books = detail::parse_books(file.wrapped(), handed_back ? release.step : 0);
  // A mapped file is read as the parser goes: one cut short or rewritten meanwhile gave the
  // parser a text that is not the file, whatever the parser made of it.
  if (auto same = file.still_unchanged(); !same) return std::unexpected(std::move(same.error()));
  if (books) {
    if (!release.keeps.transactions) books->transactions = {};
    return std::move(*books);
  }
  if (handed_back) {
    auto again = detail::FileText::read(path, {}, file_system, release.map_from);
    if (!again) return std::unexpected(std::move(again.error()));
    file = std::move(*again);
  }
  const std::string reason = simdjson::validate_utf8(file.text())
                                 ? std::move(books.error())
                                 : std::string("stream did not contain valid UTF-8");
  return std::unexpected(LoadError{LoadFailure::NotBooks, "Parsing file json failed : " + reason});
}

// Streams the document to `put` in pieces of about kChunk bytes.
std::expected<void, std::string> stream_books(
    const Books& books,
    const std::function<std::expected<void, std::string>(std::string_view)>& put) {
  std::string buffer;
  buffer.reserve(kChunk + kChunk / 4);
  std::expected<void, std::string> status;
  JsonWriter writer(
      buffer,
      [&](std::string& bytes) {
        if (status) status = put(bytes);
        bytes.clear();
      },
      kChunk);
  write_json(writer, books);
  if (!status) return status;
  return put(buffer);
}

// Large books read a piece at a time; none when they are not, and the file is then read whole,
// which words any failure.
std::optional<Books> read_in_pieces(const std::filesystem::path& path,
                                    const detail::PieceSizes& sizes, LoadKeeps keeps,
                                    files::FileSystem& file_system) {
  auto file = file_system.open_regular(path);
  if (!file) return std::nullopt;
  auto books = detail::read_books_in_pieces(**file, sizes, keeps);
  if (!books) return std::nullopt;
  return std::move(*books);
}

}  // namespace

namespace detail {

std::expected<Books, std::string> load_books(const std::filesystem::path& path,
                                             std::ostream& console, const TextRelease& release,
                                             files::FileSystem& file_system) {
  if (auto books = read_in_pieces(path, release.pieces, release.keeps, file_system)) {
    return std::move(*books);
  }
  auto file = FileText::read(path, {}, file_system, release.map_from);
  if (!file) {
    // Only a file that is not there may become new books: anything else that stops the read
    // (no permission, a FIFO, a failing disk) is a file the user still has, and new books
    // saved in its place would replace it.
    if (file.error().kind == LoadFailure::Missing) {
      console << file.error().message << std::endl;
      return Books::build_empty("My Books");
    }
    return std::unexpected(std::move(file.error().message));
  }
  auto books = parse_file(*file, path, release, file_system);
  if (books) return std::move(*books);
  if (books.error().kind != LoadFailure::NotBooks) return std::unexpected(books.error().message);

  console << books.error().message << std::endl;
  // The fallback books will be saved over this path after the next change; the user's bytes
  // must survive that, so a copy is kept first, and without one nothing falls back.
  auto copy = keep_unreadable_copy(path, file->text(), file_system);
  if (!copy) {
    return std::unexpected("The unreadable books file could not be kept as " + copy.error());
  }
  console << (copy->earlier ? "The unreadable books file is already kept as "
                            : "The unreadable books file was kept as ")
          << copy->path.string() << std::endl;
  return Books::build_empty("My Books");
}

std::expected<Books, LoadError> load_books_strict(const std::filesystem::path& path,
                                                  const TextRelease& release,
                                                  files::FileSystem& file_system) {
  if (auto books = read_in_pieces(path, release.pieces, release.keeps, file_system)) {
    return std::move(*books);
  }
  auto file = FileText::read(path, {}, file_system, release.map_from);
  if (!file) return std::unexpected(std::move(file.error()));
  return parse_file(*file, path, release, file_system);
}

}  // namespace detail

std::expected<Books, std::string> load_books(const std::filesystem::path& path,
                                             std::ostream& console,
                                             files::FileSystem& file_system) {
  return detail::load_books(path, console, {}, file_system);
}

std::expected<Books, LoadError> load_books_strict(const std::filesystem::path& path,
                                                  files::FileSystem& file_system) {
  return detail::load_books_strict(path, {}, file_system);
}

std::expected<Books, LoadError> load_books_strict(const std::filesystem::path& path,
                                                  LoadKeeps keeps, files::FileSystem& file_system) {
  return detail::load_books_strict(path, {.keeps = keeps}, file_system);
}

std::expected<void, std::string> save_books(const std::filesystem::path& path, const Books& books,
                                            const SaveBooks& how) {
  const auto content = [&](files::FileSink& sink) {
    return stream_books(books, [&](std::string_view bytes) {
      if (how.watch) how.watch(bytes);
      return sink.write(bytes);
    });
  };
  return files::write_file_atomically(path, content,
                                      {.file_system = how.file_system,
                                       .mode = std::nullopt,
                                       .before_replacing = how.before_replacing});
}

std::expected<void, BooksError> new_books(const std::filesystem::path& path, const Books& books,
                                          files::FileSystem& file_system) {
  auto created = file_system.create_exclusive(path, 0666);
  if (!created) {
    if (created.error().code == EEXIST) {
      return std::unexpected(BooksError::from_str("A file using this name already exists"));
    }
    return std::unexpected(
        BooksError::from_str("Error while creating file: " + created.error().text()));
  }
  files::WritableFile& file = **created;
  auto written =
      stream_books(books, [&](std::string_view bytes) -> std::expected<void, std::string> {
        if (auto appended = file.append(bytes); !appended) {
          return std::unexpected(appended.error().text());
        }
        return {};
      });
  const auto step = [&](std::expected<void, files::FileError> done) {
    if (written && !done) written = std::unexpected(done.error().text());
  };
  if (written) step(file.sync());
  if (written) step(file.close());
  // The new name survives a power loss with the content.
  if (written) step(file_system.sync_folder(path.parent_path()));
  if (!written) {
    // The file is ours (created exclusively just now), so a half-written one is removed.
    (void)file_system.remove(path);
    return std::unexpected(BooksError::from_str("Error while writing file: " + written.error()));
  }
  return {};
}

}  // namespace ledger
