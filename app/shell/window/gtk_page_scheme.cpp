// Serves the embedded page to the web view from memory under quorvale://app/.
#include <string>

#include "gtk_shell.hpp"
#include "navigation.hpp"
#include "page_files.hpp"

namespace quorvale::shell::gtk {
namespace {

void free_bytes(gpointer data) { delete static_cast<std::string*>(data); }

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  auto file = load_page_file(page_files(), webkit_uri_scheme_request_get_path(request));
  if (!file) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, file.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* bytes = new std::string(std::move(file->bytes));
  const auto length = static_cast<gint64>(bytes->size());
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes->data(), length, nullptr);
  // The stream owns the decompressed bytes from here on.
  g_object_set_data_full(G_OBJECT(stream), "quorvale-bytes", bytes, free_bytes);
  const std::string content_type(file->content_type);
  webkit_uri_scheme_request_finish(request, stream, length, content_type.c_str());
  g_object_unref(stream);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
  const std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_page_request, nullptr,
                                         nullptr);
  // Secure and CORS-enabled, so the page's module scripts and fetches load as from any origin.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace quorvale::shell::gtk
