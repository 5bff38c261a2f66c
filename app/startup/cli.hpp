// `quorvale call [--verbose] <command> [<json-args>|-]`: one command exactly as the page would
// run it.
#pragma once

namespace quorvale {

// argv starts at the word after "call". Returns the process exit status: 0 answered,
// 1 the command failed, 2 start-up failed.
int run_call(int argc, char** argv);

}  // namespace quorvale
