// Test helpers: a scratch folder, and minisign key pairs and signatures made at test time
// with Debian's `minisign` tool.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base64.hpp"

namespace quorvale::shell::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// One passwordless key pair in `dir`, named `name`.
class MinisignKeys {
 public:
  MinisignKeys(const std::filesystem::path& dir, const std::string& name)
      : public_file_(dir / (name + ".pub")), secret_file_(dir / (name + ".key")) {
    const std::string command = "minisign -G -W -p " + quoted(public_file_) + " -s " + quoted(secret_file_) +
                                " >/dev/null 2>&1 </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  // The public key as the build carries it: Base64 of the .pub file's two lines.
  std::string public_key_setting() const { return base64_encode(read_file(public_file_)); }

  // Signs `file` and returns the .minisig text; prehashed unless `legacy`.
  std::string sign(const std::filesystem::path& file, bool legacy,
                   const std::string& trusted_comment = "release build") const {
    const std::filesystem::path signature = file.string() + ".minisig";
    const std::string command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(secret_file_) +
                                " -t '" + trusted_comment + "' -x " + quoted(signature) + " -m " + quoted(file) +
                                " >/dev/null 2>&1 </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(signature);
  }

 private:
  std::filesystem::path public_file_;
  std::filesystem::path secret_file_;
};

}  // namespace quorvale::shell::testing
