// Quorvale's entry point: the desktop window by default, `call` for one command from the
// command line.
#include <cstring>

#include "cli.hpp"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "call") == 0) return quorvale::run_call(argc - 2, argv + 2);
  return 0;
}
