// The desktop bridge: the page's calls arrive as script messages; commands run on the worker
// thread and their answers come back on the main thread; window facilities (file dialog,
// documents folder, browser) answer on the main thread.
#include <malloc.h>

#include <algorithm>
#include <exception>
#include <expected>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "bridge_protocol.hpp"
#include "documents_dir.hpp"
#include "files/atomic_file.hpp"
#include "gtk_shell.hpp"
#include "navigation.hpp"

namespace quorvale::shell::gtk {
namespace {

// A call waiting for its answer, tied to the page that made it.
struct PendingCall {
  // Shared, so the link can still be examined when an answer arrives after the window has gone.
  std::shared_ptr<PageLink> link;
  // The link's generation when the call was made; a different value at settling time means the
  // answer is for an earlier page.
  std::uint64_t generation;
  std::uint64_t id;
};

// A command's answer already written into its settle script on the worker thread, so the
// answer is never held whole beside the script.
struct AnswerInFlight {
  PendingCall call;
  std::string script;
};

// The last gate before the page, used by both answer routes; it reads the link without a lock, so
// it belongs on the main thread. No completion callback is given, so an error raised by the script
// is not reported.
void run_settle_script(const PendingCall& call, const std::string& script) {
  if (call.link->view == nullptr || call.link->generation != call.generation) return;  // page gone
  webkit_web_view_evaluate_javascript(call.link->view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

// For answers produced on the main thread. Command answers arrive with their script already built
// and go through `settle_on_main`.
void settle(const PendingCall& call, CommandAnswer answer) {
  run_settle_script(call, settle_script(call.id, std::move(answer)));
}

// Idle callback that ends a command's trip. Returning `G_SOURCE_REMOVE` makes it run once, after
// which GLib calls `free_flight`.
gboolean settle_on_main(gpointer data) {
  auto* flight = static_cast<AnswerInFlight*>(data);
  run_settle_script(flight->call, flight->script);
  // The window runs for hours: what the answer took goes back to the system.
  std::string().swap(flight->script);
  // Depends on the swap above: if the script's buffer were left for `free_flight`, it would still
  // be in use here and could not be returned.
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

// Registered as the source's destroy notice, so the flight is also freed when the source is
// removed without having run.
void free_flight(gpointer data) { delete static_cast<AnswerInFlight*>(data); }

// Reads the generation at the moment of the call, on the main thread, so that a page change during
// a long command is noticed when its answer returns.
PendingCall pending(DesktopWindow& desktop, std::uint64_t id) {
  return PendingCall{desktop.link, desktop.link->generation, id};
}

std::string message_text(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Anything but a string becomes empty text and goes to the parser like any other message.
  if (!jsc_value_is_string(value)) return {};
  char* text = jsc_value_to_string(value);
  std::string copy(text);
  g_free(text);
  return copy;
}

// Takes a command call from the page: parsed here, run on the worker, settled through the main
// loop. A message that does not parse gives no id to settle, so it is only logged.
void on_invoke(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& desktop = *static_cast<DesktopWindow*>(data);
  auto message = parse_bridge_message(message_text(result));
  if (!message) {
    std::cerr << "Ignored a call from the page: " << message.error() << '\n';
    return;
  }
  // The job owns its call and message, but holds `state` by reference, so the state must outlive
  // the worker's jobs.
  desktop.worker.post(
      [&state = desktop.state, call = pending(desktop, message->id), m = std::move(*message)] {
        std::string script;
        try {
          script = settle_script(call.id, dispatch_reply(state, m.command, m.args_json));
        } catch (const std::exception& error) {  // the page's call must be settled all the same
          script = settle_script(
              call.id, std::unexpected(std::string("The command failed: ") + error.what()));
        }
        // Always queued for the main loop, never run here: the page and its view belong to the
        // main thread.
        g_idle_add_full(G_PRIORITY_DEFAULT, settle_on_main,
                        new AnswerInFlight{call, std::move(script)}, free_flight);
      });
}

// --- window facilities -------------------------------------------------------------------

struct OpenFileDialog {
  PendingCall call;
  GtkFileChooserNative* dialog;
};

// Ends an `openFile` call for every response. Cancelling, or a choice without a local file name,
// leaves the answer at null.
void on_open_file_response(GtkNativeDialog*, gint response, gpointer data) {
  auto* open = static_cast<OpenFileDialog*>(data);
  std::string answer = "null";
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(open->dialog))) {
      answer = js_string_literal(path);
      g_free(path);
    }
  }
  // Settled before the clean-up, because `call` lives inside `open`.
  settle(open->call, answer);
  g_object_unref(open->dialog);
  delete open;
}

// Settles `call` with the chosen path, or null when the user cancels.
void open_file(DesktopWindow& desktop, const PendingCall& call, std::string_view args_json) {
  // Two layers: the outer result carries an argument error, the inner optional is empty when no
  // value was given. Only the first refuses the call.
  auto start = text_argument(args_json, "defaultPath");
  auto extension = text_argument(args_json, "extension");
  if (!start || !extension) {
    settle(call, std::unexpected(!start ? start.error() : extension.error()));
    return;
  }
  if (desktop.automation && desktop.next_open_file) {
    // The exchange empties the slot, so a prepared answer serves one call. The outer optional says
    // that an answer was prepared; an empty inner one stands for a cancelled dialog.
    const auto chosen = std::exchange(desktop.next_open_file, std::nullopt).value();
    settle(call, chosen ? js_string_literal(*chosen) : std::string("null"));
    return;
  }

  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      "Open", desktop.window, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  if (*extension && !(*extension)->empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "*");
    // Several extensions are separated by commas ("csv,ofx"); banks write them in either case.
    std::string_view rest = **extension;
    // With "csv,ofx" the first round takes "csv" and removes four characters, leaving "ofx". The
    // last round would also remove four but has only three, hence the `min`. The patterns are then
    // *.csv, *.CSV, *.ofx and *.OFX; the empty part in "csv,,ofx" is skipped.
    while (!rest.empty()) {
      const std::string one(rest.substr(0, rest.find(',')));
      rest.remove_prefix(std::min(rest.size(), one.size() + 1));
      if (one.empty()) continue;
      std::string upper = one;
      for (char& c : upper) c = static_cast<char>(g_ascii_toupper(c));
      gtk_file_filter_add_pattern(filter, ("*." + one).c_str());
      if (upper != one) gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the filter
  }
  if (*start && !(*start)->empty()) gtk_file_chooser_set_current_folder(chooser, (*start)->c_str());
  // On the heap because this function returns while the dialog is still open; the response handler
  // deletes it and releases the dialog.
  auto* open = new OpenFileDialog{call, dialog};
  g_signal_connect(dialog, "response", G_CALLBACK(on_open_file_response), open);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

struct SaveFileDialog {
  PendingCall call;
  GtkFileChooserNative* dialog;
  // Held until the user has answered, when the message it came from no longer exists.
  std::string contents;
};

// The page's text written where the user chose; answers that path.
CommandResult write_chosen(const std::string& path, const std::string& contents) {
  // The path is returned only after the write has succeeded, so a path in the answer means that
  // the text is in that file.
  auto written = files::write_file_atomically(
      path, [&contents](files::FileSink& sink) { return sink.write(contents); });
  if (!written) return std::unexpected("Could not save " + path + ": " + written.error());
  return js_string_literal(path);
}

// Ends a `saveFile` call. The write happens here, on the main thread, between the user's choice
// and the answer; if it fails, the call is settled with the error instead of a path.
void on_save_file_response(GtkNativeDialog*, gint response, gpointer data) {
  auto* save = static_cast<SaveFileDialog*>(data);
  CommandResult answer = std::string("null");
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(save->dialog))) {
      answer = write_chosen(path, save->contents);
      g_free(path);
    }
  }
  settle(save->call, std::move(answer));
  g_object_unref(save->dialog);
  delete save;
}

// Settles `call` with the path the user chose and the text was written to, or null when the
// user cancels. The page only suggests a file name: the folder and the name are the user's.
void save_file(DesktopWindow& desktop, const PendingCall& call, std::string_view args_json) {
  auto name = text_argument(args_json, "suggestedName");
  auto contents = text_argument(args_json, "contents");
  if (!name || !contents) {
    settle(call, std::unexpected(!name ? name.error() : contents.error()));
    return;
  }
  // Absent contents save an empty file; only an argument error is refused above.
  std::string text = contents->value_or("");
  // A prepared path replaces the dialog alone: the text is still written through `write_chosen`.
  // The slot works as in `open_file`, with an empty inner value for a cancelled dialog.
  if (desktop.automation && desktop.next_save_file) {
    const auto chosen = std::exchange(desktop.next_save_file, std::nullopt).value();
    settle(call, chosen ? write_chosen(*chosen, text) : CommandResult(std::string("null")));
    return;
  }
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      "Save", desktop.window, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // The write itself replaces an existing file without asking, so the question has to come from
  // the chooser.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, documents_dir().c_str());
  // A name only: whatever folder part the page put in it is dropped.
  const std::string suggested = std::filesystem::path(name->value_or("")).filename().string();
  // "reports/july.csv" suggests "july.csv"; "reports/" has no file name, so nothing is suggested.
  if (!suggested.empty()) gtk_file_chooser_set_current_name(chooser, suggested.c_str());
  auto* save = new SaveFileDialog{call, dialog, std::move(text)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_file_response), save);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

CommandResult open_url(DesktopWindow& desktop, std::string_view args_json) {
  auto url = text_argument(args_json, "url");
  if (!url) return std::unexpected(url.error());
  // Tested before the launch, because GTK passes a URI of another scheme, such as a file, to
  // whichever program handles it. An absent address gets the same error.
  if (!*url || !is_web_address(**url))
    return std::unexpected("Only web addresses open in the browser");
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(desktop.window, (*url)->c_str(), GDK_CURRENT_TIME, &error)) {
    // The message is copied before `g_clear_error` frees it.
    std::string text = error != nullptr ? error->message : "the browser could not be started";
    g_clear_error(&error);
    return std::unexpected(text);
  }
  return "null";
}

// Enters at `handle_menu_event`, past the menu's widgets. An absent or unmapped id sends nothing,
// yet the call still answers null.
CommandResult automation_menu(DesktopWindow& desktop, std::string_view args_json) {
  auto id = text_argument(args_json, "id");
  if (!id) return std::unexpected(id.error());
  if (*id) handle_menu_event(desktop, **id);
  return "null";
}

// A key combination pressed on the window, as far as its menu's shortcuts go: WebKitWebDriver
// types into the page only, never through the window's accelerators. Answers whether one acted.
CommandResult automation_shortcut(DesktopWindow& desktop, std::string_view args_json) {
  auto accelerator = text_argument(args_json, "accelerator");
  if (!accelerator) return std::unexpected(accelerator.error());
  if (!*accelerator || desktop.window == nullptr) return "false";
  guint key = 0;
  GdkModifierType modifiers{};
  gtk_accelerator_parse((*accelerator)->c_str(), &key, &modifiers);
  // The parser has no error result of its own: it reports text it cannot read by a zero key.
  if (key == 0) return std::unexpected("Not a key combination: " + **accelerator);
  return gtk_accel_groups_activate(G_OBJECT(desktop.window), key, modifiers) ? "true" : "false";
}

// Prepares the answer for the next `openFile` call. The optional is stored inside another one, so
// leaving out `path` still fills the slot and makes that call act as cancelled. A second call
// before then replaces the first.
CommandResult set_next_open_file(DesktopWindow& desktop, std::string_view args_json) {
  auto path = text_argument(args_json, "path");
  if (!path) return std::unexpected(path.error());
  desktop.next_open_file = *path;
  return "null";
}

// The counterpart for `saveFile`, which will write to this path without showing a dialog.
CommandResult set_next_save_file(DesktopWindow& desktop, std::string_view args_json) {
  auto path = text_argument(args_json, "path");
  if (!path) return std::unexpected(path.error());
  desktop.next_save_file = *path;
  return "null";
}

// Serves window requests on the main thread, without the worker. `openFile` and `saveFile` settle
// the call themselves, since their answer may come long after this handler returns; the other
// branches have theirs at once. Without the automation flag, the automation names fall through to
// the unknown-facility error.
void on_shell(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& desktop = *static_cast<DesktopWindow*>(data);
  auto message = parse_bridge_message(message_text(result));
  if (!message) {
    std::cerr << "Ignored a request from the page: " << message.error() << '\n';
    return;
  }
  const PendingCall call = pending(desktop, message->id);
  const std::string& facility = message->command;
  if (facility == "openFile") {
    open_file(desktop, call, message->args_json);
  } else if (facility == "saveFile") {
    save_file(desktop, call, message->args_json);
  } else if (facility == "documentDir") {
    settle(call, js_string_literal(documents_dir().string()));
  } else if (facility == "openUrl") {
    settle(call, open_url(desktop, message->args_json));
  } else if (desktop.automation && facility == "menu") {
    settle(call, automation_menu(desktop, message->args_json));
  } else if (desktop.automation && facility == "shortcut") {
    settle(call, automation_shortcut(desktop, message->args_json));
  } else if (desktop.automation && facility == "shownDialog") {
    settle(call, describe_shown_dialog(desktop));
  } else if (desktop.automation && facility == "setNextOpenFile") {
    settle(call, set_next_open_file(desktop, message->args_json));
  } else if (desktop.automation && facility == "setNextSaveFile") {
    settle(call, set_next_save_file(desktop, message->args_json));
  } else {
    settle(call, std::unexpected("No such window facility: " + facility));
  }
}

struct EventInFlight {
  // An owned copy, because the caller's view of the name may be gone when the script finishes.
  std::string event;
};

// Completes one `send_event`: collects the script's outcome, releases the unused value or prints
// the error, and deletes the struct allocated for this event.
void on_event_sent(GObject* view, GAsyncResult* result, gpointer data) {
  auto* sent = static_cast<EventInFlight*>(data);
  GError* error = nullptr;
  if (JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    g_object_unref(value);
  }
  if (error != nullptr) {
    std::cout << "Error on " << sent->event << " event: " << error->message << std::endl;
    g_error_free(error);
  }
  delete sent;
}

}  // namespace

// Meant to run before the page loads: the script goes in at document start, so a document already
// past that point would lack the bridge. Both signals keep the address of `desktop`, which must
// outlive them.
void install_bridge(DesktopWindow& desktop, WebKitUserContentManager* content) {
  const std::string source = bridge_script(desktop.automation);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The manager holds its own reference to the script.
  webkit_user_script_unref(script);
  // Connected before registering, so no message can arrive unheard.
  g_signal_connect(content, "script-message-received::invoke", G_CALLBACK(on_invoke), &desktop);
  g_signal_connect(content, "script-message-received::shell", G_CALLBACK(on_shell), &desktop);
  // These names must equal the details after "::" in the signals above, or the messages reach no
  // handler.
  webkit_user_content_manager_register_script_message_handler(content, "invoke");
  webkit_user_content_manager_register_script_message_handler(content, "shell");
}

// An id without a mapped event is ignored.
void handle_menu_event(DesktopWindow& desktop, std::string_view menu_id) {
  if (const auto event = menu_event_for(menu_id))
    send_event(desktop, event->event, event->payload_json);
}

// Sends an event into the page without waiting for it. With the view gone, the event is reported
// on the console and dropped, not queued; otherwise `on_event_sent` takes over the struct
// allocated here.
void send_event(DesktopWindow& desktop, std::string_view event, std::string_view payload_json) {
  if (desktop.view == nullptr) {
    std::cout << "Error on " << event << " event: the window is closed" << std::endl;
    return;
  }
  const std::string script = event_script(event, payload_json);
  webkit_web_view_evaluate_javascript(desktop.view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      on_event_sent, new EventInFlight{std::string(event)});
}

}  // namespace quorvale::shell::gtk
