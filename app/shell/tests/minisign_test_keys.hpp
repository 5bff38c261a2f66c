// Test helpers: minisign key pairs and signatures made at test time with Debian's `minisign`
// tool, and the shared folder, file and Base64 helpers the tests use with them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "test_support/base64.hpp"
#include "test_support/files.hpp"
#include "test_support/temp_dir.hpp"

namespace quorvale::shell::testing {

using test_support::base64_encode;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// One passwordless key pair in `dir`, named `name`.
class MinisignKeys {
 public:
  MinisignKeys(const std::filesystem::path& dir, const std::string& name)
      : public_file_(dir / (name + ".pub")), secret_file_(dir / (name + ".key")) {
    const std::string command = "minisign -G -W -p " + quoted(public_file_) + " -s " +
                                quoted(secret_file_) + " >/dev/null 2>&1 </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  // The public key as the build carries it: Base64 of the .pub file's two lines.
  std::string public_key_setting() const { return base64_encode(read_file(public_file_)); }

  // Signs `file` and returns the .minisig text; prehashed unless `legacy`.
  std::string sign(const std::filesystem::path& file, bool legacy,
                   const std::string& trusted_comment = "release build") const {
    const std::filesystem::path signature = file.string() + ".minisig";
    const std::string command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
                                quoted(secret_file_) + " -t '" + trusted_comment + "' -x " +
                                quoted(signature) + " -m " + quoted(file) +
                                " >/dev/null 2>&1 </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(signature);
  }

 private:
  std::filesystem::path public_file_;
  std::filesystem::path secret_file_;
};

}  // namespace quorvale::shell::testing
