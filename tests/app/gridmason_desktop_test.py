#!/usr/bin/python3
"""The real program under Xvfb, driven by xdotool as a user would: lists two PDFs through the open
panel, gives the second CSV, asks for the folder once, converts both, opens both outputs with
xdg-open, reads its own window back through tesseract, shows a file deleted after listing as
failed, and after a restart converts a new file with the kept format and folder, asking nothing.

Usage: gridmason_desktop_test.py GRIDMASON FIXTURES_DIR QT_PLUGINS_DIR
The settings folder starts holding only the window's frame (764 x 600 at the origin). The program
runs with the widget probe of QT_PLUGINS_DIR/generic, which keeps in a file where each named widget
and each row of a named list is on the screen: every control is found by its object name, so
the test holds whatever the fonts and the toolkit's style do to the layout."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

# Object names of the controls (app/qt), and of the list whose rows the probe writes.
WINDOW = "mainWindow"
FILE_LIST = "sourceFileList"
APPLY_TO_ALL = "btn_outputApplyToAll"
FORMAT_POPUP = "pub_outputFormat"
ADD_FILES = "btn_add"
CONVERT = "btn_convert"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, check, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if check():
            return
        time.sleep(0.25)
    fail("timed out waiting for " + what)


class Desktop:
    def __init__(self, work):
        self.work = work
        self.probe = os.path.join(work, "widgets")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
            pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                fail("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        self.programs = []

    def run(self, *args, check=True):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(list(args), env=env, check=check, capture_output=True, text=True)

    def widgets(self):
        """Name -> screen rectangles (x, y, width, height) of the shown widgets, as the probe
        last wrote them."""
        found = {}
        try:
            with open(self.probe, encoding="utf-8") as f:
                for line in f:
                    fields = line.rsplit(None, 4)
                    if len(fields) == 5:
                        found.setdefault(fields[0], []).append(tuple(int(v) for v in fields[1:]))
        except FileNotFoundError:
            pass
        return found

    def find(self, name):
        """The screen rectangle of the one shown widget (or list row, "list[row]") of that name."""
        end = time.monotonic() + 30
        while True:
            shown = self.widgets().get(name, [])
            if len(shown) == 1:
                return shown[0]
            if time.monotonic() > end:
                fail("not one shown widget named %s: %r" % (name, shown))
            time.sleep(0.1)

    def click(self, name, left=False):
        """Clicks the middle of the named widget; left: the square at its left end, where a
        check box's box is."""
        x, y, width, height = self.find(name)
        point = (x + min(width, height) // 2, y + height // 2) if left else \
            (x + width // 2, y + height // 2)
        self.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1")
        time.sleep(0.6)

    def point_at(self, name):
        """Moves the pointer onto the named widget; without a window manager it gives the focus."""
        x, y, width, height = self.find(name)
        self.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))

    def keys(self, *names):
        for name in names:
            self.run("xdotool", "key", name)
            time.sleep(0.3)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "15", text)
        time.sleep(0.3)

    def crop(self, widget):
        x, y, width, height = self.find(widget)
        return "%dx%d+%d+%d" % (width, height, x, y)

    def window_text(self, name):
        """The window's text as tesseract reads it, blanks removed."""
        shot = os.path.join(self.work, name + ".png")
        self.run("import", "-window", "root", "-crop", self.crop(WINDOW), "+repage", "-resize",
                 "200%", shot)
        return self.run("tesseract", shot, "-", check=False).stdout.replace(" ", "")

    def button_text(self, name):
        """The Convert/Cancel button's title: light on blue, so read negated, as one line, with a
        margin (tesseract misses a line whose crop ends at the button's edge)."""
        shot = os.path.join(self.work, name + "-button.png")
        self.run("import", "-window", "root", "-crop", self.crop(CONVERT), "+repage", "-negate",
                 "-resize", "300%", shot)
        self.run("convert", shot, "-bordercolor", "black", "-border", "10", shot)
        return self.run("tesseract", shot, "-", "--psm", "7", check=False).stdout.strip()

    def close(self):
        # A program a failed step left running goes first.
        for process in self.programs:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=10)
        self.xvfb.terminate()
        self.xvfb.wait(timeout=10)


class Program:
    def __init__(self, desktop, binary, env, args):
        self.desktop = desktop
        self.log = open(os.path.join(desktop.work, "gridmason.log"), "a")
        self.process = subprocess.Popen([binary] + args, env=dict(env, DISPLAY=desktop.display),
                                        cwd=desktop.work, stdout=self.log, stderr=self.log)
        desktop.programs.append(self.process)
        wait_for("the main window", lambda: desktop.run(
            "xdotool", "search", "--onlyvisible", "--name", "^Gridmason$", check=False
        ).returncode == 0)
        time.sleep(1.5)
        desktop.point_at(WINDOW)

    def quit(self):
        self.desktop.keys("ctrl+q")
        try:
            status = self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the program did not quit")
        self.log.close()
        if status != 0:
            fail("the program ended with status %d" % status)


def main():
    binary, fixtures, plugins = sys.argv[1], sys.argv[2], sys.argv[3]
    work = tempfile.mkdtemp(prefix="gridmason-desktop-")
    try:
        run_test(binary, fixtures, plugins, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("gridmason desktop test passed")


def run_test(binary, fixtures, plugins, work):
    home, config, tools, out = (os.path.join(work, n) for n in ("home", "config", "bin", "out"))
    for folder in (home, config, tools, out):
        os.makedirs(folder)
    os.makedirs(os.path.join(config, "gridmason"))
    with open(os.path.join(config, "gridmason", "settings"), "w") as f:
        f.write("gridmason-settings 1\ns\twindow_frame\t0 0 764 600\n")
    opened = os.path.join(work, "opened.log")
    recorder = os.path.join(tools, "xdg-open")
    with open(recorder, "w") as f:
        f.write('#!/bin/sh\nprintf \'%s\\n\' "$*" >> "$XDG_OPEN_LOG"\n')
    os.chmod(recorder, 0o755)
    names = {"stock.pdf": "tables/calc-ruled.pdf", "pages.pdf": "items/ten-pages.pdf",
             "gone.pdf": "items/plain.pdf", "later.pdf": "items/plain.pdf"}
    for name, fixture in names.items():
        shutil.copy(os.path.join(fixtures, fixture), os.path.join(work, name))
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(HOME=home, XDG_CONFIG_HOME=config, LANG="de_DE.UTF-8", LC_ALL="",
               LANGUAGE="", QT_QPA_PLATFORM="xcb", XDG_OPEN_LOG=opened,
               PATH=tools + os.pathsep + os.environ.get("PATH", ""),
               ASAN_OPTIONS="detect_leaks=0", QT_PLUGIN_PATH=plugins,
               QT_QPA_GENERIC_PLUGINS="widgetprobe:" + os.path.join(work, "widgets"))

    def opened_lines():
        if not os.path.exists(opened):
            return []
        with open(opened) as f:
            return [line.strip() for line in f if line.strip()]

    desktop = Desktop(work)
    try:
        program = Program(desktop, binary, env, [])
        # Convert on the empty list opens the panel; both files are typed in.
        desktop.click(CONVERT)
        desktop.type('"%s" "%s"' % (os.path.join(work, "stock.pdf"), os.path.join(work, "pages.pdf")))
        desktop.keys("Return")
        time.sleep(2)
        # The second file alone gets CSV, chosen by keyboard in the format popup.
        desktop.click(FILE_LIST + "[1]")
        desktop.click(APPLY_TO_ALL, left=True)
        desktop.click(FORMAT_POPUP)
        desktop.keys("Down", "Return")
        # Convert asks for the folder once, then writes both.
        desktop.click(CONVERT)
        time.sleep(1)
        desktop.type(out)
        desktop.keys("Return")
        stock, pages = os.path.join(out, "stock.xlsx"), os.path.join(out, "pages_csv")
        wait_for("both outputs opened", lambda: len(opened_lines()) >= 2)
        if opened_lines() != [stock, pages]:
            fail("xdg-open got %r" % opened_lines())
        for path in (stock, pages):
            if not os.path.exists(path):
                fail(path + " was not written")

        # The workbook reads back in LibreOffice.
        csv_dir = os.path.join(work, "csv")
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/lo",
                        "--convert-to", "csv", "--outdir", csv_dir, stock],
                       capture_output=True, timeout=180)
        with open(os.path.join(csv_dir, "stock.csv"), encoding="utf-8", errors="replace") as f:
            table = f.read()
        for cell in ("Stock report 0 by item", "Item", "Code", "Qty", "Bravo garnet", "498"):
            if cell not in table:
                fail("the workbook lacks %r" % cell)

        text = desktop.window_text("converted")
        for words in ("stock.pdf", "pages.pdf"):
            if words not in text:
                fail("the window does not show %r:\n%s" % (words, text))
        if desktop.button_text("converted") != "Convert":
            fail("the button reads %r" % desktop.button_text("converted"))
        if text.count("Success!") != 2:
            fail("the window does not show two successes:\n" + text)

        # A file deleted after listing fails and says why.
        desktop.click(ADD_FILES)
        desktop.type(os.path.join(work, "gone.pdf"))
        desktop.keys("Return")
        time.sleep(2)
        os.remove(os.path.join(work, "gone.pdf"))
        desktop.click(CONVERT)
        wait_for("the listed files' second outputs", lambda: len(opened_lines()) >= 4)
        shown = []

        def failure_shown():
            shown.append(desktop.window_text("failed"))
            return "Failed!" in shown[-1] and "ThePDFfiledoesnotexist." in shown[-1]

        wait_for("the deleted file's failure", failure_shown, timeout=30)
        program.quit()

        # After a restart a new file takes the kept format and folder; Convert asks nothing.
        program = Program(desktop, binary, env, [os.path.join(work, "later.pdf")])
        time.sleep(2)
        desktop.keys("ctrl+Return")
        later = os.path.join(out, "later_csv")
        wait_for("the restarted conversion", lambda: later in opened_lines())
        text = desktop.window_text("restarted")
        if "/out" not in text:
            fail("the kept folder is not shown:\n" + text)
        program.quit()
    finally:
        desktop.close()


if __name__ == "__main__":
    main()
