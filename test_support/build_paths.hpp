// Where this build's files are, for the tests that run the executable or read the sources. A
// test program defines the ones it uses through `quorvale_build_paths` in CMake.
#pragma once

namespace build_paths {

extern const char* const executable;         // the quorvale executable
extern const char* const window_module;      // the window's module beside it
extern const char* const browser_module;     // browser mode's module beside it
extern const char* const source_dir;         // the source tree
extern const char* const man_page;           // the manual page's source
extern const char* const embedded_page_dir;  // the page the executable embeds
extern const char* const fixture_dir;        // the small page the shell's tests embed

}  // namespace build_paths
