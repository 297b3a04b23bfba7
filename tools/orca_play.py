#!/usr/bin/env python3
# Runs inside tools/orca-check.sh's private session bus and X server: starts the accessibility bus,
# Orca (speech off, debug log kept) and the program, plays by keyboard as a child would, reads what
# the program shows through AT-SPI (to know the right answer and what should be heard), and then
# checks Orca's log for what Orca spoke. Prints what was missing; exit status 1 if anything was.
import os
import re
import subprocess
import sys
import time

PACE = float(os.environ.get("QD_ORCA_PACE", "2"))
LOG = os.environ["QD_ORCA_LOG"]
PROGRAM = os.environ["QD_ORCA_PROGRAM"]

# The kinds of angle that exist; in "falsche Winkelarten" the one button without such a name is the
# invented kind, the right answer.
REAL_KINDS = {"spitzer", "rechter", "stumpfer", "gestreckter", "überstumpfer", "voller"}
GREEK_BUTTONS = {"α": "alpha", "β": "beta", "γ": "gamma", "δ": "delta", "ε": "epsilon"}

children = []


def start(args, **kw):
    kw.setdefault("stdout", subprocess.DEVNULL)
    kw.setdefault("stderr", subprocess.DEVNULL)
    p = subprocess.Popen(args, **kw)
    children.append(p)
    return p


def wait_for(condition, seconds=10.0, step=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            value = condition()
        except Exception:
            value = None
        if value:
            return value
        time.sleep(step)
    return None


def key(combo):
    # Pressed as a hand does, the modifier first and a moment apart: with a screen reader running,
    # every key travels through it, and keys sent in one burst can reach the program out of order.
    *mods, last = combo.split("+")
    for m in mods:
        subprocess.run(["xdotool", "keydown", m], check=False)
        time.sleep(0.15)
    subprocess.run(["xdotool", "key", last], check=False)
    for m in reversed(mods):
        time.sleep(0.15)
        subprocess.run(["xdotool", "keyup", m], check=False)


def pause(factor=1.0):
    time.sleep(PACE * factor)


# --- the accessibility tree ------------------------------------------------------------------------

pyatspi = None


def program_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name in ("Quindaro", "qd", os.path.basename(PROGRAM)):
            return a
    return None


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find_all(pred, only_showing=True):
    app = program_app()
    if app is None:
        return []
    found = []
    for n in walk(app):
        try:
            if pred(n) and (not only_showing or showing(n)):
                found.append(n)
        except Exception:
            pass
    return found


def find(pred, only_showing=True):
    nodes = find_all(pred, only_showing)
    return nodes[0] if nodes else None


def role(n):
    return n.getRole()


def buttons():
    return find_all(lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON)


def button(name):
    return find(lambda n: role(n) == pyatspi.ROLE_PUSH_BUTTON and n.name == name)


def focused():
    return find(lambda n: n.getState().contains(pyatspi.STATE_FOCUSED))


def score():
    bar = find(lambda n: n.name == "Ergebnisbalken", only_showing=False)
    return bar.description if bar else ""


def feedback_word():
    label = find(lambda n: role(n) == pyatspi.ROLE_LABEL and n.parent is not None
                 and n.parent.name == "Meine Antwort", only_showing=False)
    return label.name if label else ""


def access_letter(node):
    # The letter of Alt+letter that presses a button, from its action's key binding ("Alt+L").
    try:
        action = node.queryAction()
        for i in range(action.nActions):
            m = re.search(r"Alt\+(.)$", action.getKeyBinding(i) or "")
            if m:
                return m.group(1).lower()
    except Exception:
        pass
    return None


def press(name):
    """Presses the button `name` by keyboard: its access key when no other button shares it, or else
    Tab until it has the focus and then the space bar."""
    target = wait_for(lambda: button(name), 5)
    if target is None:
        raise RuntimeError("no button " + name)
    letter = access_letter(target)
    others = [access_letter(b) for b in buttons() if b.name != name]
    if letter and letter.isascii() and letter not in others:
        key("alt+" + letter)
        return
    for _ in range(12):
        f = focused()
        if f is not None and f.name == name and role(f) == pyatspi.ROLE_PUSH_BUTTON:
            key("space")
            return
        key("Tab")
        time.sleep(0.4)
    raise RuntimeError("could not reach button " + name + " with Tab")


def open_mode(letter):
    # "&Grundlagen" is the first menu; its items are chosen by their letters.
    key("alt+g")
    wait_for(lambda: find(lambda n: role(n) == pyatspi.ROLE_MENU_ITEM), 5)
    time.sleep(PACE / 2)
    key(letter)


def wait_window(name):
    return wait_for(lambda: find(lambda n: role(n) in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME)
                                 and n.name == name), 10)


# --- the play --------------------------------------------------------------------------------------

# Pairs (before, after): `after` must be heard in an utterance later than the first one holding
# `before`. After the wrong-answer box the task on screen is heard again.
heard_in_order = []


def play():
    heard = {"task": [], "praise": [], "failure": [], "summary": [], "score": []}

    # "falsche Winkelarten": two right answers, one wrong, Ende, Ok.
    open_mode("f")
    if not wait_window("falsche Winkelarten"):
        raise RuntimeError("the exercise window did not open")
    heard["task"] += ["Eine der Winkelarten gibt es nicht.", "Klicke auf die falsche Winkelart!"]
    pause()
    for answer in ("right", "right", "wrong"):
        names = [b.name for b in buttons()]
        invented = [n for n in names if n and n not in REAL_KINDS and n != "Ende"]
        real = [n for n in names if n in REAL_KINDS]
        if len(invented) != 1 or not real:
            raise RuntimeError("unexpected answer buttons: %r" % names)
        before = score()
        press(invented[0] if answer == "right" else real[0])
        if not wait_for(lambda: score() != before, 5):
            raise RuntimeError("the answer was not counted (score bar: %r)" % before)
        word = feedback_word()
        heard["praise" if answer == "right" else "failure"].append(word)
        heard["score"].append(score())
        pause()
        if answer == "wrong":
            box = wait_for(lambda: find(lambda n: role(n) in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
                                        and n.name == "Information"), 5)
            if not box:
                raise RuntimeError("no message box after the wrong answer")
            key("Return")
            wait_for(lambda: not find(lambda n: n.name == "Information"), 5)
            heard_in_order.append((heard["score"][-1], "Eine der Winkelarten gibt es nicht. Klicke auf die falsche Winkelart!"))
            pause()
    press("Ende")
    if not wait_for(lambda: button("Ok"), 5):
        raise RuntimeError("no summary after Ende")
    heard["summary"] += ['"falsche Winkelarten"', "2 richtig gelöste Aufgaben", "1 falsch gelöste Aufgaben"]
    pause()
    press("Ok")
    wait_for(lambda: not wait_window("falsche Winkelarten"), 5)
    pause()

    # "Griechische Buchstaben": one exercise, answered right.
    open_mode("g")
    if not wait_window("Griechische Buchstaben"):
        raise RuntimeError("the Greek letters' window did not open")
    heard["task"].append("Wie heißt dieser Buchstabe?")
    pause()
    letter = wait_for(lambda: next((n.name for n in find_all(lambda n: role(n) == pyatspi.ROLE_LABEL)
                                    if n.name in GREEK_BUTTONS), None), 5)
    if not letter:
        raise RuntimeError("no Greek letter shown")
    before = score()
    press(GREEK_BUTTONS[letter])
    if not wait_for(lambda: score() != before, 5):
        raise RuntimeError("the Greek answer was not counted")
    heard["praise"].append(feedback_word())
    heard["score"].append(score())
    pause()
    press("Ende")
    wait_for(lambda: button("Ok"), 5)
    heard["summary"] += ['"Griechische Buchstaben"', "1 richtig gelöste Aufgaben", "0 falsch gelöste Aufgaben"]
    pause()
    press("Ok")
    pause()
    return heard


# --- Orca's log ------------------------------------------------------------------------------------

def spoken_lines():
    with open(LOG, encoding="utf-8", errors="replace") as f:
        text = f.read()
    # Each entry of the log starts with the time of day; what was said may run over several lines:
    # SPEECH OUTPUT: 'what was said' {voice settings}
    said = []
    for entry in re.split(r"\n(?=\d\d:\d\d:\d\d\.\d+ - )", text):
        m = re.search(r"SPEECH OUTPUT: '(.*)'\s*(?:\{[^{}]*\})?\s*$", entry, re.S)
        if m:
            said.append(m.group(1))
    return said


def normal(s):
    return " ".join(s.replace("\n", " ").split())


def button_renames():
    """The caption changes of answer buttons that reached Orca, in bursts: changes less than half a
    second apart belong to one exercise. Every caption a button takes reaches the screen reader as a
    name change, which it queues. (The window's own buttons, named once as the window is made, are
    not counted.)"""
    prefix = "EVENT MANAGER: object:property-change:accessible-name for [push button | "
    bursts, last = [], None
    with open(LOG, encoding="utf-8", errors="replace") as f:
        for line in f:
            at = line.find(prefix)
            if at < 0 or line[at + len(prefix):].split("]")[0] in ("Okay", "Ende", "Ok"):
                continue
            h, m, sec = line[:15].split(":")
            t = int(h) * 3600 + int(m) * 60 + float(sec)
            if last is None or t - last > 0.5:
                bursts.append(0)
            bursts[-1] += 1
            last = t
    return bursts


def check(heard):
    spoken = [normal(s) for s in spoken_lines()]
    everything = " | ".join(spoken)
    missing = []
    for kind, texts in heard.items():
        for t in texts:
            if not t:
                missing.append("%s: (empty, nothing to look for)" % kind)
            elif normal(t) not in everything:
                missing.append("%s: %r" % (kind, t))
    for before, after in heard_in_order:
        first = next((i for i, s in enumerate(spoken) if normal(before) in s), None)
        if first is None or not any(normal(after) in s for s in spoken[first + 1:]):
            missing.append("after %r: %r" % (before, after))
    ampersands = [s for s in spoken if re.search(r"\w&|&\w", s)]
    print("orca-check: %d utterances in %s" % (len(spoken), LOG))
    for kind, texts in heard.items():
        print("  %-8s %s" % (kind, " / ".join(texts)))
    for before, after in heard_in_order:
        print("  then     %s, after %s" % (after, before))
    if ampersands:
        print("orca-check: spoken with an access-key '&':")
        for s in ampersands:
            print("   ", s)
    if missing:
        print("orca-check: not spoken:")
        for m in missing:
            print("   ", m)
    # Each exercise of "falsche Winkelarten" gives its six buttons their captions once at most (the
    # Greek letters' buttons keep theirs).
    renames = button_renames()
    print("orca-check: caption changes of buttons per exercise that reached Orca: %s (at most 6 each)"
          % (renames or "none"))
    return not missing and not ampersands and all(n <= 6 for n in renames)


def stop_all():
    # One by one, newest first: the program, Orca, the window manager, the accessibility bus.
    for p in reversed(children):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def flush_orca_log():
    """Orca writes its log through a buffer and loses the rest when it is stopped. A few presses of
    Shift, which it logs at length, push what was said out into the file; returns the file's text,
    read while Orca still runs."""
    size = os.path.getsize(LOG)
    for _ in range(40):
        key("shift")
        time.sleep(0.1)
        if os.path.getsize(LOG) > size + 65536:
            break
    time.sleep(0.5)
    with open(LOG, "rb") as f:
        return f.read()


def play_under_orca():
    global pyatspi
    start([os.environ["QD_ORCA_LAUNCHER"], "--launch-immediately"])
    time.sleep(1.0)
    subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A window manager, when there is one, gives the windows focus and activation as on a desktop.
    if subprocess.run(["sh", "-c", "command -v openbox"], stdout=subprocess.DEVNULL).returncode == 0:
        start(["openbox", "--sm-disable"])
    # Without --replace: that would end every other Orca of this user, also other people's checks.
    global orca_process
    orca_process = start(["orca", "-d", "speech", "--debug-file", LOG])
    if not wait_for(lambda: "Startup complete" in open(LOG, errors="replace").read(), 60):
        print("orca-check: Orca did not start")
        return None
    time.sleep(2.0)
    import pyatspi as atspi
    pyatspi = atspi
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    with open(PROGRAM_LOG, "wb") as said:
        start([PROGRAM], env=env, stdout=said, stderr=subprocess.STDOUT)
    if not wait_for(lambda: program_app() and find(lambda n: role(n) == pyatspi.ROLE_MENU_BAR), 20):
        print("orca-check: the program did not show its title window")
        return None
    pause()
    try:
        return play()
    except RuntimeError as e:
        print("orca-check: play stopped:", e)
        for n in walk(program_app()):
            try:
                print("   ", n.getRoleName(), repr(n.name), "showing" if showing(n) else "")
            except Exception:
                pass
        subprocess.run(["import", "-window", "root", LOG + ".png"], check=False)
        return None


orca_process = None
ORCA_ENDED_FROM_OUTSIDE = 77
PROGRAM_LOG = LOG + ".program"   # what the program wrote on stdout and stderr


def show_program_log():
    try:
        with open(PROGRAM_LOG, errors="replace") as f:
            for line in f:
                print("  qd:", line.rstrip())
    except OSError:
        pass


def main():
    kept = None
    try:
        heard = play_under_orca()
        if heard is not None:
            time.sleep(PACE)
            kept = flush_orca_log()
        ended = orca_process is not None and orca_process.poll() is not None
    finally:
        stop_all()
    if ended:
        # Not the program's doing: an "orca --replace" elsewhere on this machine ends every Orca
        # of the user, and the log of this one stops where it was killed.
        print("orca-check: Orca was ended from outside during the play (another Orca started with "
              "--replace?); nothing checked")
        return ORCA_ENDED_FROM_OUTSIDE
    if heard is None:
        show_program_log()
        return 1
    with open(LOG, "wb") as f:
        f.write(kept)
    if check(heard):
        return 0
    show_program_log()
    return 1


if __name__ == "__main__":
    sys.exit(main())
