// The update check's questions as GTK message dialogs over the main window, asked on the main
// thread while the update check's thread waits for the answer.
#pragma once

#include <memory>

#include "updater.hpp"

typedef struct _GtkWindow GtkWindow;

namespace quorvale::shell {

// `parent` may be null; it must outlive the dialogs (the main window lives for the whole run).
std::shared_ptr<UpdateDialogs> gtk_update_dialogs(GtkWindow* parent);

// Starts the update check of the build's settings with dialogs over `window`; with the check
// off (settings empty) it only prints that one line. For the shell's start-up.
void start_update_check_from_build(GtkWindow* window);

}  // namespace quorvale::shell
