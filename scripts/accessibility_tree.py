#!/usr/bin/python3
"""Reads a running program's window the way a screen reader does, through the AT-SPI
accessibility bus, and prints every object of its tree as one JSON line: its depth, role,
name, description, states, for text objects their text, caret offset and selections, and its
actions with their key bindings.

Usage: accessibility_tree.py PID [SECONDS]
       accessibility_tree.py --focus PID
       accessibility_tree.py --text-events PID
Waits up to SECONDS (default 20) for the program to appear on the bus. With --focus it
instead prints "ready", then each object of the program that gains the focus (as a screen
reader follows menus that are not part of the window's tree), with its parent's role, until
it is stopped. With --text-events it prints "ready", then each change of a text object's text,
caret or selection as the reader hears it (the event, the object's name, the offset, the length
and the text the event carries), until it is stopped.
"""
import json
import sys
import time

import pyatspi


def find_application(pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            # The window is reported once the program has registered its first child.
            if application is not None and application.get_process_id() == pid and application.childCount:
                return application
        time.sleep(0.2)
    return None


def describe(accessible, depth):
    node = {
        "depth": depth,
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "description": accessible.description,
        "states": sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates()),
    }
    try:
        text = accessible.queryText()
        node["text"] = text.getText(0, text.characterCount)
        node["caret"] = text.caretOffset
        node["selections"] = [list(text.getSelection(index)) for index in range(text.getNSelections())]
    except NotImplementedError:
        pass
    try:
        action = accessible.queryAction()
        node["actions"] = [action.getName(index) for index in range(action.nActions)]
        node["keys"] = [action.getKeyBinding(index) for index in range(action.nActions)]
    except NotImplementedError:
        pass
    return node


def walk(accessible, depth=0):
    yield describe(accessible, depth)
    for child in accessible:
        if child is not None:
            yield from walk(child, depth + 1)


def follow_focus(pid):
    def on_focus(event):
        source = event.source
        if event.detail1 and source is not None and source.get_process_id() == pid:
            node = describe(source, 0)
            node["parent"] = source.parent.getRoleName() if source.parent is not None else ""
            print(json.dumps(node, ensure_ascii=False), flush=True)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    print("ready", flush=True)
    pyatspi.Registry.start()


def follow_text_events(pid):
    def on_text_event(event):
        source = event.source
        if source is None or source.get_process_id() != pid:
            return
        heard = {"event": event.type, "name": source.name, "offset": event.detail1,
                 "length": event.detail2}
        if isinstance(event.any_data, str):
            heard["text"] = event.any_data
        print(json.dumps(heard, ensure_ascii=False), flush=True)

    for event in ("object:text-changed", "object:text-caret-moved", "object:text-selection-changed"):
        pyatspi.Registry.registerEventListener(on_text_event, event)
    print("ready", flush=True)
    pyatspi.Registry.start()


def main():
    if sys.argv[1] == "--focus":
        follow_focus(int(sys.argv[2]))
        return
    if sys.argv[1] == "--text-events":
        follow_text_events(int(sys.argv[2]))
        return
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    application = find_application(pid, seconds)
    if application is None:
        sys.exit(f"accessibility_tree.py: no program with process id {pid} on the accessibility bus")
    for node in walk(application):
        print(json.dumps(node, ensure_ascii=False), flush=True)


if __name__ == "__main__":
    main()
