/* The floor of the first-screen bench: a bare WebKitGTK 4.1 window that loads one small static
 * page and prints "load-finished" on standard output once it has. Nothing else: no menu, no
 * bridge, no embedded files, so the time to that line is what any WebKitGTK window costs.
 *
 *   plain_webkit_window PAGE.html
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event == WEBKIT_LOAD_FINISHED) {
    puts("load-finished");
    fflush(stdout);
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: plain_webkit_window PAGE.html\n");
    return 2;
  }
  if (!gtk_init_check(NULL, NULL)) {
    fprintf(stderr, "plain_webkit_window: cannot open the display\n");
    return 1;
  }
  gchar *uri = g_filename_to_uri(argv[1], NULL, NULL);
  if (uri == NULL) {
    fprintf(stderr, "plain_webkit_window: not a file path: %s\n", argv[1]);
    return 2;
  }
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1025, 768);
  GtkWidget *view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
