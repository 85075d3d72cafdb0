#!/usr/bin/python3
"""Where a control of the program is on the screen, found the way a screen
reader finds it: by the accessibility tree over AT-SPI.

    accessible.py <window title> <role> <accessible name>

prints "x y w h" of the first showing control of that role and name ("*":
any; a name may end in "*": any name that starts so; the role "combo box offering": a drop-down list with an entry of that
name) inside the showing top-level window of that title, in pixels from the
window's top-left corner; exits 1 when there is none. The position is
relative because the toolkit's idea of where the window stands on the
screen can lag behind the window manager's placement (it is off by the
title bar for a dialog that was just shown); the caller adds the window's
real position from the X server."""
import sys

import pyatspi


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # the control went away while we looked
        return False


def offers(combo, name):
    """A drop-down list's name is the entry it shows; it is found by an
    entry it offers instead."""
    for i in range(combo.childCount):
        items = combo.getChildAtIndex(i)
        for j in range(items.childCount if items is not None else 0):
            item = items.getChildAtIndex(j)
            if item is not None and item.name == name:
                return True
    return False


def matches(acc, role, name):
    if role == "combo box offering":
        return acc.getRoleName() == "combo box" and offers(acc, name)
    if name.endswith("*"):
        named = (acc.name or "").startswith(name[:-1])
    else:
        named = acc.name == name
    return role in ("*", acc.getRoleName()) and named


def find(acc, role, name):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        if matches(child, role, name):
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def main(title, role, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is None or window.name != title or not showing(window):
                continue
            control = find(window, role, name)
            if control is not None:
                w = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                e = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(e.x - w.x, e.y - w.y, e.width, e.height)
                return 0
    return 1


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
