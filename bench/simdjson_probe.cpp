// The floor of loading a books file: simdjson reading and parsing the same file with its
// buffers warm (the parser and the file's buffer kept from run to run), as CPU milliseconds,
// the best of several runs. The whole-process `accounts` is compared against it.
//   simdjson_probe FILE [RUNS]
#include <simdjson.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

double cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: simdjson_probe FILE [RUNS]\n", stderr);
    return 2;
  }
  const int runs = argc > 2 ? std::max(2, std::atoi(argv[2])) : 4;
  simdjson::dom::parser parser;
  std::error_code ec;
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(argv[1], ec));
  if (ec) {
    std::fprintf(stderr, "simdjson_probe: %s\n", ec.message().c_str());
    return 1;
  }
  simdjson::padded_string text(size);  // kept: the buffers are warm after the first run
  double best = 0;
  for (int i = 0; i < runs; ++i) {
    const double start = cpu_ms();
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
      std::perror("simdjson_probe");
      return 1;
    }
    const std::size_t got = std::fread(text.data(), 1, size, file);
    std::fclose(file);
    if (got != size) {
      std::fputs("simdjson_probe: the file changed while it was read\n", stderr);
      return 1;
    }
    simdjson::dom::element root;
    if (auto error = parser.parse(text.data(), size, false).get(root)) {
      std::fprintf(stderr, "simdjson_probe: %s\n", simdjson::error_message(error));
      return 1;
    }
    const double spent = cpu_ms() - start;
    if (i == 1 || (i > 1 && spent < best)) best = spent;  // the first run warms the buffers
  }
  std::printf("%.0f\n", best);
  return 0;
}
