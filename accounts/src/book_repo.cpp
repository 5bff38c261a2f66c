// The books file: read whole into the parser's padded buffer, written by streaming the
// document through one reused buffer, replaced atomically.
#include "ledger/book_repo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

#include "file_io.hpp"
#include "json_document.hpp"
#include "ledger/atomic_file.hpp"
#include "ledger/json.hpp"

namespace ledger {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;  // bytes handed to the file at a time

std::string system_error(int error) { return std::strerror(error); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so the caller sees the error (a full disk can surface only here).
  std::expected<void, std::string> close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return std::unexpected(system_error(errno));
    return {};
  }

 private:
  int fd_;
};

// The file's bytes, wrapped as "[" text "]" with the parser's padding after them.
struct FileText {
  simdjson::padded_string storage;
  std::size_t capacity = 0;  // bytes of text the storage can hold
  std::size_t length = 0;

  std::string_view text() const { return {storage.data() + 1, length}; }
  simdjson::padded_string_view wrapped() {
    storage.data()[0] = '[';
    storage.data()[length + 1] = ']';
    return simdjson::padded_string_view(storage.data(), length + 2,
                                        capacity + 2 + simdjson::SIMDJSON_PADDING);
  }
};

bool allocate(FileText& file, std::size_t capacity) {
  simdjson::padded_string bigger(capacity + 2);
  if (bigger.data() == nullptr) return false;
  if (file.length > 0) std::memcpy(bigger.data() + 1, file.storage.data() + 1, file.length);
  file.storage = std::move(bigger);
  file.capacity = capacity;
  return true;
}

// Reads the whole file once, straight into the buffer the parser will use.
std::expected<FileText, LoadError> read_file(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    return std::unexpected(
        LoadError{LoadFailure::CannotOpen, "Open file failed : " + system_error(errno)});
  }
  const auto read_error = [](std::string text) {
    return std::unexpected(LoadError{LoadFailure::CannotRead, std::move(text)});
  };
  struct stat info {};
  std::size_t expected_size = 0;
  if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
    expected_size = static_cast<std::size_t>(info.st_size);
  }
  FileText file;
  if (!allocate(file, expected_size > 0 ? expected_size : 64 * 1024)) {
    return read_error(system_error(ENOMEM));
  }
  for (;;) {
    if (file.length == file.capacity) {
      // Full as sized: a small probe tells the end of the file from a file that grew.
      char probe[4096];
      const ssize_t got = ::read(fd.get(), probe, sizeof probe);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return read_error(system_error(errno));
      if (got == 0) break;
      if (!allocate(file, file.capacity * 2 + sizeof probe)) return read_error(system_error(ENOMEM));
      std::memcpy(file.storage.data() + 1 + file.length, probe, static_cast<std::size_t>(got));
      file.length += static_cast<std::size_t>(got);
      continue;
    }
    const ssize_t got =
        ::read(fd.get(), file.storage.data() + 1 + file.length, file.capacity - file.length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return read_error(system_error(errno));
    if (got == 0) break;
    file.length += static_cast<std::size_t>(got);
  }
  return file;
}

// Text that is not UTF-8 is a read failure, not a books document that failed to parse. The
// parser checks UTF-8 as it goes, so the separate check runs only when parsing fails.
std::expected<Books, LoadError> parse_file(FileText& file) {
  auto books = detail::parse_books(file.wrapped());
  if (books) return std::move(*books);
  if (!simdjson::validate_utf8(file.text().data(), file.length)) {
    return std::unexpected(LoadError{LoadFailure::CannotRead, "stream did not contain valid UTF-8"});
  }
  return std::unexpected(
      LoadError{LoadFailure::NotBooks, "Parsing file json failed : " + books.error()});
}

// "<file>.unreadable-YYYYMMDD-HHMMSS" in local time, never replacing another file.
std::expected<std::filesystem::path, std::string> keep_copy(const std::filesystem::path& path,
                                                            std::string_view bytes) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "unknown-time";
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  }
  const std::string base = path.string() + ".unreadable-" + stamp;
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    Fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(name + ": " + system_error(errno));
    }
    auto written = detail::write_all(fd.get(), bytes);
    if (written && ::fsync(fd.get()) != 0) written = std::unexpected(system_error(errno));
    if (written) written = fd.close();
    if (!written) {
      ::unlink(name.c_str());
      return std::unexpected(name + ": " + written.error());
    }
    return std::filesystem::path(name);
  }
  return std::unexpected(base + ": " + system_error(EEXIST));
}

// Streams the document to `put` in pieces of about kChunk bytes.
std::expected<void, std::string> stream_books(
    const Books& books, const std::function<std::expected<void, std::string>(std::string_view)>& put) {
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

}  // namespace

std::expected<Books, std::string> load_books(const std::filesystem::path& path) {
  auto file = read_file(path);
  if (!file) {
    if (file.error().kind == LoadFailure::CannotOpen) {
      std::cout << file.error().message << std::endl;
      return Books::build_empty("My Books");
    }
    return std::unexpected(file.error().message);
  }
  auto books = parse_file(*file);
  if (books) return std::move(*books);
  if (books.error().kind != LoadFailure::NotBooks) return std::unexpected(books.error().message);

  std::cout << books.error().message << std::endl;
  // The fallback books will be saved over this path after the next change; the user's bytes
  // must survive that, so a copy is kept first, and without one nothing falls back.
  auto copy = keep_copy(path, file->text());
  if (!copy) {
    return std::unexpected("The unreadable books file could not be kept as " + copy.error());
  }
  std::cout << "The unreadable books file was kept as " << copy->string() << std::endl;
  return Books::build_empty("My Books");
}

std::expected<Books, LoadError> load_books_strict(const std::filesystem::path& path) {
  auto file = read_file(path);
  if (!file) return std::unexpected(std::move(file.error()));
  return parse_file(*file);
}

std::expected<void, std::string> save_books(const std::filesystem::path& path, const Books& books) {
  return write_file_atomically(path, [&](FileSink& sink) {
    return stream_books(books, [&](std::string_view bytes) { return sink.write(bytes); });
  });
}

std::expected<void, BooksError> new_books(const std::filesystem::path& path, const Books& books) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    if (errno == EEXIST) {
      return std::unexpected(BooksError::from_str("A file using this name already exists"));
    }
    return std::unexpected(BooksError::from_str("Error while creating file: " + system_error(errno)));
  }
  auto written = stream_books(
      books, [&](std::string_view bytes) { return detail::write_all(fd.get(), bytes); });
  if (written && ::fsync(fd.get()) != 0) written = std::unexpected(system_error(errno));
  if (written) written = fd.close();
  if (!written) {
    // The file is ours (created exclusively just now), so a half-written one is removed.
    ::unlink(path.c_str());
    return std::unexpected(BooksError::from_str("Error while writing file: " + written.error()));
  }
  return {};
}

}  // namespace ledger
