/*
 * Puts the update check's yes/no questions on screen as modal GTK dialogs and carries each answer
 * back to the thread that asked. A question from another thread travels as a pointer to an object
 * on that thread's stack: the main loop's callback shows the dialog, stores the answer under the
 * object's mutex and signals, while the asker sleeps. The last function joins the build's settings
 * to these dialogs and starts the check.
 */
#include "updater_gtk_dialogs.hpp"

#include <gtk/gtk.h>

#include <condition_variable>
#include <iostream>
#include <mutex>

#include "updater_setup.hpp"

namespace quorvale::shell {
namespace {

struct Question {
  Question(GtkWindow* p, const std::string& t, const std::string& x)
      : parent(p), title(t), text(x) {}
  GtkWindow* parent;
  // References are enough here: the asking thread stays blocked in `ask`, so its strings outlive
  // the question.
  const std::string& title;
  const std::string& text;
  std::mutex mutex;
  std::condition_variable answered_cv;
  // The wait's predicate: it filters spurious wake-ups and catches an answer given before the wait
  // began.
  bool answered = false;
  bool yes = false;
};

bool ask_now(GtkWindow* parent, const std::string& title, const std::string& text) {
  // The text is passed through "%s" because this parameter is a printf format; a percent sign in
  // it would otherwise start a conversion.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Closing the dialog without a choice gives another response and so counts as no.
  return response == GTK_RESPONSE_YES;
}

gboolean ask_on_main_thread(gpointer data) {
  auto* question = static_cast<Question*>(data);
  const bool yes = ask_now(question->parent, question->title, question->text);
  // Notified under the lock: the waiting thread owns `question` and may end it once it runs.
  std::lock_guard lock(question->mutex);
  question->yes = yes;
  question->answered = true;
  question->answered_cv.notify_one();
  return G_SOURCE_REMOVE;
}

class GtkUpdateDialogs final : public UpdateDialogs {
 public:
  explicit GtkUpdateDialogs(GtkWindow* parent) : parent_(parent) {}

  bool ask(const std::string& title, const std::string& text) override {
    // Waiting on the thread that runs the main loop would block the loop that has to show the
    // dialog.
    if (g_main_context_is_owner(g_main_context_default())) return ask_now(parent_, title, text);
    Question question(parent_, title, text);
    g_main_context_invoke(nullptr, &ask_on_main_thread, &question);
    std::unique_lock lock(question.mutex);
    question.answered_cv.wait(lock, [&] { return question.answered; });
    return question.yes;
  }

 private:
  GtkWindow* parent_;
};

}  // namespace

std::shared_ptr<UpdateDialogs> gtk_update_dialogs(GtkWindow* parent) {
  return std::make_shared<GtkUpdateDialogs>(parent);
}

void start_update_check_from_build(GtkWindow* window) {
  auto settings = updater_settings_from_build(std::cout);
  if (settings) start_update_check(std::move(*settings), gtk_update_dialogs(window));
}

}  // namespace quorvale::shell
