"""The whole job by keyboard alone, read from the accessibility bus as a screen
reader reads it: after each key, which object has the focus, its role and its
name, and the events a screen reader speaks from (focus, selection and
description changes). Run by atspi_window.sh inside its own D-Bus session,
with the program on a private X server.

Usage: atspi_job.py PROGRAM BANK WORKDIR
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

prog, bank, work = sys.argv[1:4]
events = []


def on_event(e):
    try:
        src = e.source
        events.append((e.type, e.detail1, src.name, src.getRoleName(), src.description or "", src))
    except Exception:  # the object may be gone by the time it is read
        events.append((e.type, e.detail1, "", "", "", None))


pyatspi.Registry.registerEventListener(
    on_event,
    "object:state-changed:focused",
    "object:state-changed:selected",
    "object:property-change:accessible-description",
)


def pump(seconds):
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while ctx.iteration(False):
            pass
        time.sleep(0.01)


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"atspi_job: FAIL: {what}", file=sys.stderr)
        for e in events[-8:]:
            print(f"atspi_job:   last events: {e[:5]}", file=sys.stderr)
        raise SystemExit(finish())
    return ok


def finish():
    app_proc.kill() if app_proc.poll() is None else None
    return 1 if failures else 0


def wait_for(cond, seconds=15.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump(0.05)
        got = cond()
        if got:
            return got
    return None


def focused_events(since):
    return [e for e in events[since:] if e[0] == "object:state-changed:focused" and e[1] == 1]


def idle():
    """Waits until no held work runs (it drops input): its thread has the
    program's own name, Qt's threads have names of their own."""
    task = f"/proc/{app_proc.pid}/task"
    end = time.monotonic() + 5.0
    while time.monotonic() < end:
        try:
            own = open(f"/proc/{app_proc.pid}/comm").read().strip()
            names = [open(f"{task}/{t}/comm").read().strip() for t in os.listdir(task)]
        except OSError:
            return
        if names.count(own) <= 1:
            return
        pump(0.02)


def key(k, expect_focus=True):
    """Presses k; returns where its events begin. With expect_focus, waits
    until it moved the focus onto an object whose state says it has it."""
    idle()
    since = len(events)
    subprocess.run(["xdotool", "key", "--clearmodifiers", k], check=True)
    if expect_focus:
        wait_for(lambda: focused_events(since) and focused_now() is not None, 10.0)
    return since


def focus_that(since, ok):
    """The last focus event since, once one is there that ok accepts (the
    focus may pass another object first), else the last one there is."""
    got = wait_for(lambda: (e := last_focus(since)) is not None and ok(e) and e, 10.0)
    return got or last_focus(since)


def boxes_shown():
    """The program's windows shown besides the main one, but for tooltips."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "^vorlix$"],
                           capture_output=True, text=True).stdout.split()
    n = 0
    for w in found:
        if w == wid:
            continue
        kind = subprocess.run(["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"], capture_output=True,
                              text=True).stdout
        n += "_NET_WM_WINDOW_TYPE_TOOLTIP" not in kind
    return n


def last_focus(since):
    f = focused_events(since)
    return f[-1] if f else None


def selected(since, name):
    return any(e[0] == "object:state-changed:selected" and e[1] == 1 and e[2] == name
               for e in events[since:])


def said(since, kind, name, text):
    """A description change on the object named name that holds text."""
    return any(e[0] == kind and e[2] == name and text in e[4] for e in events[since:])


app_proc = subprocess.Popen([prog], stdout=open(os.path.join(work, "app.log"), "w"),
                            stderr=subprocess.STDOUT)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == "Vorlix":
            return a
    return None


app = wait_for(find_app, 15.0)
check(app is not None, "the program did not appear on the accessibility bus")
window = wait_for(lambda: next((w for w in app if w is not None and w.name == "Vorlix BETA"), None))
check(window is not None, "no window named Vorlix BETA")
# What a window manager does for a new window: it gets the keyboard.
wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vorlix BETA$"],
                     capture_output=True, text=True, timeout=15).stdout.split()[0]
subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True)
check(wait_for(lambda: window.getState().contains(pyatspi.STATE_ACTIVE)),
      "the window did not become active")


def focused_now():
    """The object the last focus event named, while its state says it has the focus."""
    f = focused_events(0)
    if not f or f[-1][5] is None:
        return None
    try:
        return f[-1][5] if f[-1][5].getState().contains(pyatspi.STATE_FOCUSED) else None
    except Exception:
        return None


def on(f, name):
    """f, or the list f is an item of, when that is named name."""
    if f is not None and f.name != name and f.getRoleName() == "list item":
        f = f.parent
    return f if f is not None and f.name == name else None


def tab_to(name, role):
    """Tab until the focus is on name (or on an item of the list name):
    every step a focus event, agreeing with the tree."""
    for _ in range(20):
        f = focused_now()
        if on(f, name):
            break
        since = key("Tab")
        ev = last_focus(since)
        check(ev is not None, f"Tab towards {name!r} sent no focus event")
        now = focused_now()
        check(now is not None, f"{ev[2]!r} was said to have the focus, but its state says not")
    f = on(focused_now(), name)
    check(f is not None, f"Tab never reached {name!r}")
    check(f.getRoleName() == role, f"{name!r} is a {f.getRoleName()}, not a {role}")
    return f


# Hidden controls are not offered, and the default button says it is one.
names = [c.name for c in window]
check("Working copies of the order list" not in names, "the hidden list is in the tree")
check(names.count("Sound Recorder window: ON") == 1 and "Sound Recorder window: OFF" not in names,
      f"the switch pictures offered: {names}")
locate = next(c for c in window if c.name == "Locate voc or wav file...")
check(locate.getState().contains(pyatspi.STATE_IS_DEFAULT), "Enter's button is not the default")

# Open the bank through the file dialog.
tab_to("Locate RTS...", "push button")
since = key("space")
ev = last_focus(since)
check(ev is not None and ev[3] == "text", f"the file dialog did not take the focus: {ev}")
subprocess.run(["xdotool", "type", "--delay", "20", bank], check=True)
key("Return", expect_focus=False)
check(wait_for(lambda: boxes_shown() == 0), "the file dialog did not close")
# With no window manager here, the keyboard goes back to the window as one would give it.
subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True)
# Back in the window (which says it is active again), on the button that opened the dialog.
back = wait_for(lambda: (f := focused_now()) is not None and f.name == "Locate RTS...")
check(back, f"after the dialog the focus is on {focused_now()}")
contents = next(c for c in window if c.name == "Sounds in the opened bank")
check(wait_for(lambda: contents.childCount == 10), "the bank's ten sounds are not listed")

# Listen to the first, which Tab says is current.
tab_to("Sounds in the opened bank", "list")
first = contents.getChildAtIndex(0).name
check(wait_for(lambda: (f := focused_now()) is not None and f.name == first, 5.0),
      f"Tab into the bank's sounds did not say the current one, {first}")
since = key("space", expect_focus=False)
check(wait_for(lambda: selected(since, first)), f"space on the list did not select {first}")
tab_to("{ Listen }", "push button")
key("space", expect_focus=False)
check(wait_for(lambda: os.path.exists(os.path.join(work, "played.wav"))), "nothing was played")

# Send all ten: each send says which and how many.
for i in range(10):
    tab_to("Sounds in the opened bank", "list")
    name = contents.getChildAtIndex(i).name
    if i:
        since = key("Down")
        ev = last_focus(since)
        check(ev is not None and ev[2] == name, f"sound {i}: the focus went to {ev}")
    tab_to("Send to Order List >>", "push button")
    since = key("space", expect_focus=(i == 9))
    note = f"{name} added to the order list: {i + 1} of 10 sounds listed."
    if i < 9:
        check(wait_for(lambda: said(since, "object:property-change:accessible-description",
                                    "Send to Order List >>", note)),
              f"the send of {name} was not said")
    else:
        ev = last_focus(since)
        check(ev is not None and ev[2] == "Create RTS..." and note in ev[4] and
              "The order list is full" in ev[4],
              f"after the tenth the focus is on {ev}")
        passed = [e[2] for e in focused_events(since)]
        check(passed == ["Create RTS..."], f"after the tenth the focus passed over {passed}")

# Move the third sound down: it keeps the focus and says its new key.
order = tab_to("Order list", "list")
key("Home")
key("Down")
since = key("Down")
moved = order.getChildAtIndex(2).name
ev = last_focus(since)
check(ev is not None and ev[2] == moved, f"Down in the order list: {ev}")
since = key("alt+Down", expect_focus=False)
ev = focus_that(since, lambda e: e[2] == moved and "ALT+F4" in e[4])
check(ev is not None, "alt+Down sent no focus event")
check(ev[2] == moved and "ALT+F4" in ev[4], f"after alt+Down the focus is on {ev}")
check(wait_for(lambda: selected(since, moved)), "the moved sound was not said to be selected")
check(wait_for(lambda: said(since, "object:property-change:accessible-description", moved,
                            "ALT+F4")),
      "the moved sound's new key was not said")
since = key("alt+Up", expect_focus=False)
ev = focus_that(since, lambda e: e[2] == moved and "ALT+F3" in e[4])
check(ev is not None, "alt+Up sent no focus event")
check(ev[2] == moved and "ALT+F3" in ev[4], f"after alt+Up: {ev}")

# The menu closed unused: the focus is said to be back on the sound.
since = key("Menu")
check(last_focus(since) is not None and last_focus(since)[3] == "menu item",
      f"the Menu key opened no menu: {last_focus(since)}")
since = key("Escape")
ev = last_focus(since)
check(ev is not None and ev[2] == moved and ev[3] == "list item",
      f"after Escape from the menu the focus is on {ev}")

# Remove it: the next takes its place and the focus.
since = key("Delete")
check(wait_for(lambda: order.childCount == 9), "Delete left ten sounds")
nxt = order.getChildAtIndex(2).name
ev = focus_that(since, lambda e: e[2] == nxt and "ALT+F3" in e[4])
check(ev is not None and ev[2] == nxt and "ALT+F3" in ev[4], f"after Delete: {ev}")

# Send it again, from the bank: the list is full once more.
tab_to("Sounds in the opened bank", "list")
key("Home")
for _ in range(2):
    key("Down")
tab_to("Send to Order List >>", "push button")
since = key("space")
ev = focus_that(since, lambda e: e[2] == "Create RTS..." and "The order list is full" in e[4])
check(ev is not None and ev[2] == "Create RTS..." and "The order list is full" in ev[4],
      f"the send that filled the list again: {ev}")

# Make the stereo sound playable, from its context menu opened with Shift+F10.
order = tab_to("Order list", "list")
key("End")
stereo = order.getChildAtIndex(order.childCount - 1)
check("would not play" in (stereo.description or ""), f"the stereo sound is not marked: {stereo.description}")
stereo_name = stereo.name
since = key("shift+F10")
ev = focus_that(since, lambda e: e[3] == "menu item")
check(ev is not None and ev[3] == "menu item" and ev[2] == "Remove",
      f"the context menu opened on {ev}")
since = key("Up")
ev = focus_that(since, lambda e: e[2] == "Make playable for the original game")
check(ev is not None and ev[2] == "Make playable for the original game", f"Up in the menu: {ev}")
since = key("Return")
ev = wait_for(lambda: next((e for e in reversed(focused_events(since)) if e[3] == "list item"), None))
check(ev is not None and ev[2].startswith(stereo_name.rsplit(".", 1)[0]),
      f"after making it playable the focus is on {ev}")
check("Made playable for the original game." in ev[4], f"the change was not said: {ev[4]!r}")
check("would not play" not in ev[4], f"still marked: {ev[4]!r}")

# Create the bank: the message box takes the focus; Enter closes it.
tab_to("Create RTS...", "push button")
since = key("Return")
ev = focus_that(since, lambda e: e[3] == "push button" and e[2] == "OK")
check(ev is not None and ev[3] == "push button" and ev[2] == "OK", f"the message box: {ev}")
key("Return", expect_focus=False)
check(wait_for(lambda: boxes_shown() == 0), "the message box did not close")
subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True)
check(wait_for(lambda: os.path.exists(os.path.join(work, "Duke3D", "MyCool.rts"))),
      "no bank was written")

# Emptied: the last removal leaves the focus on the list itself.
tab_to("Order list", "list")
key("End")
for left in range(order.childCount, 0, -1):
    since = key("Delete")
ev = last_focus(since)
check(order.childCount == 0 and ev is not None and ev[2] == "Order list" and ev[3] == "list",
      f"after the last sound was removed the focus is on {ev}")

tab_to("Quit!", "push button")
key("space", expect_focus=False)
try:
    app_proc.wait(10)
except subprocess.TimeoutExpired:
    check(False, "Quit! did not end the program")
check(app_proc.returncode == 0, f"the program ended with status {app_proc.returncode}")
print("atspi_job: ok")
sys.exit(finish())
