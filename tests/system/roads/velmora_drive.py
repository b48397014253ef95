"""Drives the real velmora program the way a user does.

A road makes its own installation (velmoractl init --demo, velmoractl start:
its own database and the real velmora-server), starts an X server (Xvfb), a
session bus with the accessibility bus, and the velmora program against the
installation. It finds windows and controls through the accessibility tree
(AT-SPI: roles, captions, texts, screen positions) and acts with real X input
events (xdotool: mouse clicks and key strokes). It keeps screenshots of the
whole screen, and reads the database directly to check what the program did.
"""

import csv
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi

SCREEN = "1280x900x24"


class RoadFailure(AssertionError):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def end_process(proc):
    """Asks a child to end, and kills it after five seconds."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()


class Road:
    def __init__(self, velmora, server, velmoractl, artifacts, name):
        self.velmora = velmora
        self.server = server
        self.velmoractl = velmoractl
        self.artifacts = os.path.join(artifacts, name)
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts)
        self.procs = []
        self.root = tempfile.mkdtemp(prefix="velmora-road.")
        self.inst = os.path.join(self.root, "inst")
        self.log = open(os.path.join(self.artifacts, "road.log"), "w")
        self.env = dict(os.environ)
        self.shots = 0

    # ---- set-up and tear-down

    def start(self):
        if os.geteuid() == 0:
            shutil.chown(self.root, "postgres", "postgres")
        os.chmod(self.root, 0o711)
        self.db_port = free_port()
        self.server_port = free_port()
        self.run([self.velmoractl, "init", "--dir", self.inst, "--port", str(self.db_port), "--demo"])
        self.run([self.velmoractl, "start", "--dir", self.inst, "--server-port", str(self.server_port)],
                 env={"VELMORA_SERVER_BIN": self.server})
        with open(os.path.join(self.inst, "demo-logins.csv")) as f:
            self.logins = list(csv.DictReader(f))
        client = os.path.join(self.root, "client")
        os.makedirs(client)
        with open(os.path.join(client, "NParams.dat"), "w") as f:
            key = self.setting("cipher_key")
            f.write("QV3EP_ASTA_Host=127.0.0.1\nQV3EP_ASTA_Port=%d\nQV3EP_ASTA_CipherKey=%s\n"
                    % (self.server_port, key))
        # A home of its own: nothing the program remembers leaks between runs.
        home = self.home = os.path.join(self.root, "home")
        os.makedirs(home)
        # A busy machine now and then loses a fresh X server before the
        # program connects: start the screen and the program again.
        for attempt in range(3):
            self.start_display()
            program = self.spawn([self.velmora], cwd=client,
                                 env={"QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "1",
                                      "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "HOME": home,
                                      "XDG_CONFIG_HOME": os.path.join(home, ".config")})
            try:
                self.find("push button", "Είσοδος στην εφαρμογή", timeout=30)
                return
            except RoadFailure:
                self.log.write("the program did not come up (attempt %d); starting again\n" % (attempt + 1))
                self.log.flush()
                self.stop_display(program)
        raise RoadFailure("the program did not come up on three X servers; see " + self.log.name)

    def stop_display(self, program):
        for proc in (program, self.xvfb):
            end_process(proc)

    def start_display(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                                pass_fds=(write,), stdout=self.log, stderr=self.log)
        os.close(write)
        self.procs.append(xvfb)
        self.xvfb = xvfb
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RoadFailure("Xvfb did not start")
            number += chunk
        os.close(read)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        deadline = time.time() + 10
        while subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env, capture_output=True).returncode != 0:
            if time.time() > deadline:
                raise RoadFailure("the X server does not answer on " + self.env["DISPLAY"])
            time.sleep(0.1)
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        if getattr(self, "bus_pid", None):
            return  # the session bus and the accessibility bus stay
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.bus_pid = int(bus[1])
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        time.sleep(0.5)

    def stop(self):
        for proc in reversed(self.procs):
            end_process(proc)
        if getattr(self, "bus_pid", None):
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        subprocess.run([self.velmoractl, "stop", "--dir", self.inst], stdout=self.log, stderr=self.log)
        if not os.environ.get("VELMORA_KEEP_ROAD"):
            shutil.rmtree(self.root, ignore_errors=True)
        self.log.close()

    def run(self, args, env=None):
        full = dict(self.env)
        full.update(env or {})
        result = subprocess.run(args, env=full, stdout=self.log, stderr=self.log)
        if result.returncode != 0:
            raise RoadFailure("%s failed (%d); see %s" % (" ".join(args), result.returncode, self.log.name))

    def spawn(self, args, cwd=None, env=None):
        full = dict(self.env)
        full.update(env or {})
        proc = subprocess.Popen(args, cwd=cwd, env=full, stdout=self.log, stderr=self.log)
        self.procs.append(proc)
        return proc

    def setting(self, name):
        with open(os.path.join(self.inst, "velmora-server.conf")) as f:
            for line in f:
                key, _, value = line.partition("=")
                if key.strip() == name:
                    return value.strip()
        return ""

    def login(self, role):
        for row in self.logins:
            if row["role"] == role:
                return row["login"], row["password"]
        raise RoadFailure("no demo login of role " + role)

    def log_in(self, role):
        """Logs the demo user of the role in through the first window and the
        login dialog; answers his login."""
        login, password = self.login(role)
        self.press("push button", "Είσοδος στην εφαρμογή")
        dialog = self.window("Συμπληρώστε τα στοιχεία σας")
        user = self.find("text", within=dialog)
        self.replace_text(user, login)
        self.wait_for("the login typed", lambda: self.text(user) == login)
        self.click(self.find("password text", within=dialog))
        self.type(password)
        self.press("push button", "OK", within=dialog)
        self.gone("dialog", "Συμπληρώστε τα στοιχεία σας", timeout=30)
        return login

    def sql(self, statement):
        """The rows of a statement run by the database's administrator."""
        out = subprocess.run([self.velmoractl, "psql", "--dir", self.inst, "--", "-At", "-F", "|", "-c", statement],
                             capture_output=True, text=True)
        if out.returncode != 0:
            raise RoadFailure("admin statement failed: %s\n%s" % (statement, out.stderr))
        return [line for line in out.stdout.splitlines() if line]

    # ---- the accessibility tree

    def _apps(self):
        desktop = pyatspi.Registry.getDesktop(0)
        return [app for app in desktop if app is not None and app.name == "Velmora"]

    GRID_ROLES = ("table", "tree", "tree table")
    GRID_PARTS = ("table cell", "table column header", "table row header", "tree item")

    @staticmethod
    def _walk(acc, out, depth=0, into_grids=True):
        """acc and what lies under it; without into_grids the children of a
        grid (its cells: thousands in a long list) are left out."""
        out.append(acc)
        if depth < 16 and (into_grids or depth == 0 or acc.getRoleName() not in Road.GRID_ROLES):
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                if child is not None:
                    Road._walk(child, out, depth + 1, into_grids)
        return out

    @staticmethod
    def showing(acc):
        return acc.getState().contains(pyatspi.STATE_SHOWING)

    @staticmethod
    def extents(acc):
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def all(self, role, name=None, within=None):
        roots = [within] if within is not None else self._apps()
        found = []
        into_grids = role in self.GRID_PARTS
        for root in roots:
            for acc in self._walk(root, [], into_grids=into_grids):
                if acc.getRoleName() == role and (name is None or acc.name == name) and self.showing(acc):
                    found.append(acc)
        return found

    def find(self, role, name=None, within=None, index=0, timeout=20):
        """The index-th showing control of the role (and name), waiting for it."""
        deadline = time.time() + timeout
        while True:
            try:
                found = self.all(role, name, within)
                if len(found) > index:
                    return found[index]
            except Exception:  # the tree changes while it is read
                pass
            if time.time() > deadline:
                self.screenshot("missing")
                raise RoadFailure("no %s %r (index %d) within %d s" % (role, name, index, timeout))
            time.sleep(0.2)

    def toplevels(self):
        """The program's showing windows (each a child of the application:
        reading them is much quicker than walking the whole tree)."""
        found = []
        for app in self._apps():
            for i in range(app.childCount):
                child = app.getChildAtIndex(i)
                if child is not None and self.showing(child):
                    found.append(child)
        return found

    def window(self, name, timeout=20):
        """The program's showing window with that caption, waiting for it."""
        deadline = time.time() + timeout
        while True:
            try:
                for window in self.toplevels():
                    if window.name == name:
                        return window
            except Exception:  # the tree changes while it is read
                pass
            if time.time() > deadline:
                self.screenshot("missing")
                raise RoadFailure("no window %r within %d s" % (name, timeout))
            time.sleep(0.2)

    def gone(self, role, name, timeout=20):
        def showing():
            try:
                if role == "dialog":
                    return [w for w in self.toplevels() if w.name == name]
                return self.all(role, name)
            except Exception:  # the tree changes while it is read
                return True
        deadline = time.time() + timeout
        while showing():
            if time.time() > deadline:
                self.screenshot("timeout")
                raise RoadFailure("%s %r did not close" % (role, name))
            time.sleep(0.2)

    def text(self, acc):
        try:
            t = acc.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return acc.name

    def checked(self, acc):
        return acc.getState().contains(pyatspi.STATE_CHECKED)

    def row_cells(self, table, first_cell_name):
        """The cells of the table row whose first cell reads first_cell_name, by x position."""
        cells = self.all("table cell", within=table)
        start = [c for c in cells if c.name == first_cell_name]
        if not start:
            raise RoadFailure("no row %r" % first_cell_name)
        y = self.extents(start[0])[1]
        return sorted((c for c in cells if self.extents(c)[1] == y), key=lambda c: self.extents(c)[0])

    def scroll_to(self, table, name, tries=120):
        """The showing cell of the table that reads name, turning the mouse
        wheel over the table (down, then up) until it shows."""
        x, y, w, h = self.extents(table)
        self.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
        for button in ("5", "4"):
            last = None
            for _ in range(tries):
                try:
                    cells = self.all("table cell", within=table)
                except Exception:  # the tree changes while it is read
                    continue
                for cell in cells:
                    if cell.name == name:
                        return cell
                seen = [c.name for c in cells]
                if seen == last:
                    break  # the end of the list in this direction
                last = seen
                self.xdotool("click", button)
                time.sleep(0.2)
        self.screenshot("missing")
        raise RoadFailure("no row %r in the table" % name)

    def select_row(self, table, column_title, value, row=None, timeout=30):
        """Makes the row whose cell under column_title reads value the grid's
        current row, with the mouse and the keyboard: a click into the grid,
        then up or down. The grid's table interface tells which row holds the
        value (row, when the caller knows it, is only checked: reading a long
        grid cell by cell is slow) and which is current, also for rows and
        columns out of sight."""
        grid = table.queryTable()
        columns = [c for c in range(grid.nColumns)
                   if grid.getColumnHeader(c) is not None and grid.getColumnHeader(c).name == column_title]
        expect(columns, "no column %r" % column_title)
        column = columns[0]
        if row is None:
            rows = [x for x in range(grid.nRows) if grid.getAccessibleAt(x, column).name == value]
            expect(rows, "no row with %s %r" % (column_title, value))
            row = rows[0]
        expect(grid.getAccessibleAt(row, column).name == value, "row %d does not hold %r" % (row, value))
        target = row
        if target in grid.getSelectedRows():
            return
        x, y, w, h = self.extents(table)
        self.xdotool("mousemove", str(x + w // 4), str(y + h // 2))
        self.xdotool("click", "1")
        self.wait_for("a current row", lambda: len(grid.getSelectedRows()) > 0)
        deadline = time.time() + timeout
        while grid.getSelectedRows()[0] != target:
            if time.time() > deadline:
                self.screenshot("timeout")
                raise RoadFailure("could not reach row %d (%s)" % (target, value))
            now = grid.getSelectedRows()[0]
            self.xdotool("key", "--repeat", str(abs(target - now)), "--delay", "20",
                         "Up" if now > target else "Down")
            time.sleep(0.3)
        expect(grid.getAccessibleAt(target, column).name == value, "the current row is not %r" % value)

    def column_x(self, table, title):
        header = self.find("table column header", title, within=table)
        return self.extents(header)[0]

    def cell(self, table, first_cell_name, column_title):
        x = self.column_x(table, column_title)
        for c in self.row_cells(table, first_cell_name):
            if self.extents(c)[0] == x:
                return c
        raise RoadFailure("no cell %s/%s" % (first_cell_name, column_title))

    # ---- input

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, check=True)

    def click(self, acc, double=False):
        x, y, w, h = self.extents(acc)
        self.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
        self.xdotool("click", "--repeat", "2" if double else "1", "1")
        time.sleep(0.3)

    def press(self, role, name, within=None):
        self.click(self.find(role, name, within))

    def described(self, role, description, within=None, timeout=20):
        """The showing control of the role whose description (its hint) reads
        description: picture buttons have no caption."""
        deadline = time.time() + timeout
        while True:
            try:
                for acc in self.all(role, within=within):
                    if acc.description == description:
                        return acc
            except Exception:
                pass
            if time.time() > deadline:
                self.screenshot("missing")
                raise RoadFailure("no %s described %r within %d s" % (role, description, timeout))
            time.sleep(0.2)

    def type(self, text):
        self.xdotool("type", "--delay", "15", "--", text)

    def replace_text(self, acc, text):
        """Clicks into a text box, selects what it holds and types over it."""
        self.click(acc)
        self.key("ctrl+a")
        self.type(text)

    def enter_text(self, acc, text, attempts=3):
        """Types text over what a text box holds and reads it back: xdotool
        types a character outside the keyboard map by remapping a spare key,
        which a busy program now and then reads before the new map arrives, so
        a box that does not read back the text is typed again."""
        for _ in range(attempts):
            self.click(acc)
            self.key("ctrl+a")
            self.xdotool("type", "--delay", "40", "--", text)
            try:
                self.wait_for("the typed text", lambda: self.text(acc) == text, timeout=5)
                return
            except RoadFailure:
                self.log.write("typed %r, the box reads %r; typing again\n" % (text, self.text(acc)))
                self.log.flush()
        raise RoadFailure("the box does not take %r: it reads %r" % (text, self.text(acc)))

    def key(self, *names):
        self.xdotool("key", "--delay", "50", *names)
        time.sleep(0.2)

    def message(self, fragment, button="ΟΚ", timeout=30):
        """Waits for the program's message window (a message or a question),
        checks that its text holds fragment, keeps a screenshot and answers it
        with the button; answers the text."""
        deadline = time.time() + timeout
        while True:
            try:
                shown = [d for d in self.toplevels()
                         if d.name.startswith("Μήνυμα") or d.name.startswith("Ερώτηση")]
            except Exception:
                shown = []
            if shown:
                break
            if time.time() > deadline:
                self.screenshot("timeout")
                raise RoadFailure("no message window with %r" % fragment)
            time.sleep(0.2)
        window = shown[-1]
        said = self.text(self.find("text", within=window))
        if fragment not in said:
            self.screenshot("unexpected-message")
            raise RoadFailure("the program said %r, not %r" % (said, fragment))
        self.screenshot("message")
        self.click(self.find("push button", button, within=window))
        self.wait_for("the message window to close", lambda: self.closed(window))
        return said

    def closed(self, acc):
        try:
            return not self.showing(acc)
        except Exception:  # gone from the tree
            return True

    def wait_for(self, what, condition, timeout=20):
        deadline = time.time() + timeout
        while not condition():
            if time.time() > deadline:
                self.screenshot("timeout")
                raise RoadFailure("timed out waiting for " + what)
            time.sleep(0.2)

    # ---- artifacts

    def dump_tree(self, name):
        """The showing part of the accessibility tree, one control a line."""
        path = os.path.join(self.artifacts, name + ".tree.txt")
        with open(path, "w") as out:
            for app in self._apps():
                stack = [(app, 0)]
                while stack:
                    acc, depth = stack.pop()
                    if depth and not self.showing(acc):
                        continue
                    try:
                        where = self.extents(acc)
                    except Exception:
                        where = None
                    out.write("%s%s %r %s\n" % ("  " * depth, acc.getRoleName(), acc.name, where))
                    children = [acc.getChildAtIndex(i) for i in range(acc.childCount)] if depth < 16 else []
                    stack.extend((c, depth + 1) for c in reversed(children) if c is not None)
        return path

    def save_pdf_as(self, path, timeout=40):
        """Answers the program's PDF file dialog (offered where there is no
        printer) with path, typed into its file name box."""
        dialog = self.window("Αποθήκευση εκτύπωσης ως PDF", timeout=timeout)
        box = self.find("text", "File name:", within=dialog)
        self.replace_text(box, path)
        self.wait_for("the file name typed", lambda: self.text(box) == path)
        self.screenshot("save-pdf-as")
        self.key("Return")
        self.wait_for("the PDF file", lambda: os.path.exists(path) and os.path.getsize(path) > 0, timeout=timeout)

    def pdf_text(self, path):
        """The text of a PDF file as pdftotext reads it (kept beside it),
        once the program has finished writing it."""
        deadline = time.time() + 30
        while True:
            out = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True)
            if out.returncode == 0:
                break
            if time.time() > deadline:
                raise RoadFailure("pdftotext could not read %s: %s" % (path, out.stderr))
            time.sleep(0.5)
        with open(os.path.splitext(path)[0] + ".txt", "w") as f:
            f.write(out.stdout)
        return out.stdout

    def screenshot(self, name):
        self.shots += 1
        path = os.path.join(self.artifacts, "%02d-%s.png" % (self.shots, name))
        subprocess.run(["import", "-window", "root", path], env=self.env, stdout=self.log, stderr=self.log)
        return path


def expect(condition, message):
    if not condition:
        raise RoadFailure(message)


def main(road_function, name):
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--velmoractl", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    road = Road(args.velmora, args.server, args.velmoractl, args.artifacts, name)
    try:
        road.start()
        road_function(road)
        road.screenshot("end")
        print("road %s: passed; screenshots in %s" % (name, road.artifacts))
        return 0
    except Exception as failure:
        try:
            road.screenshot("failed")
            road.dump_tree("failed")
        except Exception:
            pass
        print("road %s: FAILED: %s" % (name, failure), file=sys.stderr)
        import traceback
        traceback.print_exc()
        return 1
    finally:
        road.stop()
