#!/usr/bin/env python3
"""Two game windows play one online room: a host at 1280x720 and a guest at 800x480, each on its
own virtual X display, through a room server on loopback.

online_windows.py DEMOLAB DEMOLAB_SERVER WORK_DIR

The windows are driven by bench/scenarios/window_online_host.json and window_online_guest.json:
the lobby (the host types the room name into its field and presses CREATE, the guest presses the
room's entry and the confirm panel's JOIN), the room (the host's level arrow, the guest's READY,
the host's START), play (each aims so the other's avatar and the structure are in view, fires, and
takes screenshots once the other's shot has arrived), the online pause menu, the level's end, BACK
TO ROOM and the host leaving. Each player first types a nickname into the lobby's field. The
screenshots land in WORK_DIR; the checks are on both reports.
Every process has a time limit.
"""
import json
import os
import signal
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIOS = os.path.join(HERE, "..", "..", "bench", "scenarios")
sys.path.insert(0, SCENARIOS)
from online_two_players import start_server  # noqa: E402  (the headless pair's server start)
RUN_LIMIT_S = 480  # each windowed game: software rendering is slow, the scenarios' waits far shorter
ROLES = {"host": ("HostPlayer", "1280x720"), "guest": ("GuestPlayer", "800x480")}


def stop(proc):
    """Ends a windowed game's whole group (xvfb-run, its X server, the game) if it still runs."""
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    game, server_bin, work = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(work, exist_ok=True)
    # The games' own files (analytics, window size) stay in the work folder too.
    env = dict(os.environ, XDG_DATA_HOME=work)
    server, port = start_server(server_bin)
    where = "127.0.0.1:%d" % port
    games = {}
    try:
        for role, (_, size) in ROLES.items():
            w, h = size.split("x")
            log = open(os.path.join(work, role + ".log"), "w")
            games[role] = (subprocess.Popen(
                ["xvfb-run", "-a", "-s", "-screen 0 %sx%sx24" % (w, h), game, "--window", size,
                 "--server", where, "--prefs", os.path.join(work, role + ".sqlite"),
                 "--scenario", os.path.join(SCENARIOS, "window_online_%s.json" % role),
                 "--report", os.path.join(work, role + ".json")],
                cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True), log)  # its own group: xvfb-run, Xvfb and the game go together
            time.sleep(2)  # xvfb-run -a picks its display: one at a time
        codes = {}
        for role, (proc, log) in games.items():
            try:
                codes[role] = proc.wait(timeout=RUN_LIMIT_S)
            except subprocess.TimeoutExpired:
                stop(proc)
                codes[role] = "timed out"
            log.close()
    finally:
        for proc, _ in games.values():
            stop(proc)
        server.terminate()
        try:
            server.wait(timeout=5)
        except subprocess.TimeoutExpired:
            server.kill()

    failures = []
    for role, code in codes.items():
        if code != 0:
            with open(os.path.join(work, role + ".log")) as f:
                tail = f.read()[-2000:]
            failures.append("%s exited with %s:\n%s" % (role, code, tail))
    if failures:
        sys.exit("\n".join(failures))
    reports = {role: json.load(open(os.path.join(work, role + ".json"))) for role in ROLES}
    host, guest = reports["host"]["online"], reports["guest"]["online"]

    def check(what, ok):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    check("the guest's lobby listed the room under the name the host typed into its field",
          "Room Friday Night:" in open(os.path.join(work, "guest.log")).read())
    check("both played level 2 of the first pack, the one the host's arrow picked",
          all((r["level"]["pack"], r["level"]["index"]) == (0, 1) for r in reports.values()))
    check("each re-created the other's shot", host["shots_received"] >= 1 and guest["shots_received"] >= 1)
    check("each saw the other's avatar", host["avatars_seen"] >= 1 and guest["avatars_seen"] >= 1)
    check("the guest saw \"Host left\" and is in the lobby",
          guest["last_message"] == "Host left" and guest["screen"] == "lobby")
    check("nothing was refused", host["refused"] == 0 and guest["refused"] == 0)
    # The host waited for GuestPlayer's ready mark: entries go by nickname, so the typed one arrived.
    check("each typed nickname was taken", all("Name changed" in r["online"]["messages"] for r in reports.values()))
    for role, (_, size) in ROLES.items():
        want = tuple(int(v) for v in size.split("x"))
        suffix = size.split("x")[0]
        for shot in ("lobby", "room", "play", "end", "back_in_room"):
            path = os.path.join(work, "online_%s_%s.png" % (shot, suffix))
            check("%s: %s is %s" % (role, os.path.basename(path), size),
                  os.path.exists(path) and png_size(path) == want)
    if failures:
        sys.exit("%d check(s) failed; the runs are in %s" % (len(failures), work))
    print("online_windows: two windows played one room; screenshots in", work)


if __name__ == "__main__":
    main()
