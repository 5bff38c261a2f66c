// `quorvale call [--verbose] <command> [<json-args>|-]`: one command exactly as the page would
// run it.
#pragma once

namespace quorvale {

// argv starts at the word after "call"; `program_argv` is the whole of main's, with which the
// program may start itself again. Returns the process exit status: 0 answered, 1 the command
// failed, 2 start-up failed.
int run_call(int argc, char** argv, char** program_argv);

}  // namespace quorvale
