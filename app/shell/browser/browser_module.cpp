// Browser mode's entry table. Built into libquorvale-browser.so, which the executable opens
// only for `quorvale serve` and when the window cannot open.
#include "serve.hpp"
#include "shell_modules.hpp"
#include "startup/about.hpp"

namespace quorvale::shell {
namespace {

constexpr BrowserModule kBrowserModule{kModuleAbi, kAppVersion, &run_serve};

}  // namespace
}  // namespace quorvale::shell

extern "C" const quorvale::shell::BrowserModule* quorvale_browser_module() {
  return &quorvale::shell::kBrowserModule;
}
