/*
 * Builds the texts for help, usage and version, each ending in a newline so that a caller can
 * print it as it is or add more lines.
 */
#include "startup/help.hpp"

#include "startup/about.hpp"

namespace quorvale {

// The later lines are indented by seven spaces, the width of "usage: ", to keep the forms aligned.
std::string usage_text() {
  return "usage: quorvale [PATH]\n"
         "       quorvale --automation\n"
         "       quorvale serve [--port N]\n"
         "       quorvale call [--verbose] <command> [<json-args>|-]\n"
         "       quorvale --help | -h | --version\n";
}

// Starts from usage_text, so the synopsis is written once; a new form needs a line there and a
// description here. The first "\n" gives a blank line, as the synopsis already ends its own.
std::string help_text() {
  return usage_text() +
         "\n"
         "Quorvale keeps accounts, transactions and schedules in a books file and forecasts\n"
         "each account's balance.\n"
         "\n"
         "  PATH               open the window with the books file at PATH; without it, the\n"
         "                     books last used. With no display, the page is served instead.\n"
         "  --automation       open the window for WebKitWebDriver (tests).\n"
         "  serve [--port N]   serve the page on 127.0.0.1 (port N, or one the system picks)\n"
         "                     and print its address.\n"
         "  call <command>     run one command as the page would and print its answer as JSON;\n"
         "                     --verbose also prints the console lines on standard error.\n"
         "                     `quorvale call --help` lists the commands.\n"
         "  -h, --help         print this help and exit.\n"
         "  --version          print the version and exit.\n"
         "\n"
         "Settings are kept in $XDG_CONFIG_HOME/com.quorvale.money (default ~/.config), books\n"
         "in $XDG_DATA_HOME/com.quorvale.money (default ~/.local/share). See quorvale(1).\n";
}

// Starting from a std::string lets + append the version.
std::string version_text() { return std::string("quorvale ") + kAppVersion + "\n"; }

}  // namespace quorvale
