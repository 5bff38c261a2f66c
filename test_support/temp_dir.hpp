// A fresh folder under $TMPDIR (or /tmp) for one test or one benchmark run, removed with
// everything in it at the end.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

class TempDir {
 public:
  // Named "<prefix>-XXXXXX". A folder that cannot be made ends the process with the reason:
  // nothing that needs it could run.
  explicit TempDir(std::string_view prefix = "quorvale-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
