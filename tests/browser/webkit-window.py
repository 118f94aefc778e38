#!/usr/bin/python3
# A WebKitGTK browser as narrow as a phone, for WebKitWebDriver to start and drive: each page it
# asks for opens in a window of 390 by 844, downloads land in QUINDLE_DOWNLOADS, and every console
# message is written out, where the test reads the driver's output. With --clipboard it prints the
# text on the screen's clipboard instead, so a test can see what a page copied.
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

WIDTH, HEIGHT = 390, 844


def print_clipboard():
    text = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text()
    sys.stdout.write(text or "")
    return 0


def main():
    if "--clipboard" in sys.argv:
        return print_clipboard()
    downloads = os.environ.get("QUINDLE_DOWNLOADS", GLib.get_tmp_dir())
    context = WebKit2.WebContext.get_default()
    context.set_automation_allowed(True)
    # The pages speak what the browser asks for: the Simplified texts the tests read.
    context.set_preferred_languages(["zh-CN"])
    windows = []

    def decide_destination(download, name):
        download.set_destination(GLib.filename_to_uri(os.path.join(downloads, name), None))
        return True

    def download_started(_context, download):
        download.set_allow_overwrite(True)
        download.connect("decide-destination", decide_destination)
        download.connect("finished", lambda _: print(f"QUINDLE DOWNLOADED {download.get_destination()}", flush=True))
        download.connect("failed", lambda _, error: print(f"QUINDLE DOWNLOAD FAILED {error.message}", flush=True))

    def closed(window):
        windows.remove(window)

    def create_web_view(_session):
        settings = WebKit2.Settings(enable_write_console_messages_to_stdout=True, enable_developer_extras=True)
        view = WebKit2.WebView(web_context=context, settings=settings, is_controlled_by_automation=True)
        window = Gtk.Window(default_width=WIDTH, default_height=HEIGHT, resizable=False)
        window.set_size_request(WIDTH, HEIGHT)
        window.add(view)
        view.connect("close", lambda _: window.destroy())
        window.connect("destroy", closed)
        windows.append(window)
        window.show_all()
        return view

    def automation_started(_context, session):
        info = WebKit2.ApplicationInfo()
        info.set_name("quindle-webkit-window")
        info.set_version(WebKit2.get_major_version(), WebKit2.get_minor_version(), WebKit2.get_micro_version())
        session.set_application_info(info)
        session.connect("create-web-view", create_web_view)

    context.connect("automation-started", automation_started)
    context.connect("download-started", download_started)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
