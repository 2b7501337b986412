#!/usr/bin/env python3
"""Two headless games and a room server on loopback play one online room together.

online_two_players.py DEMOLAB DEMOLAB_SERVER [WORK_DIR]

Starts demolab-server on a free loopback port, runs online_host.json and online_guest.json in two
game processes pointed at it (--realtime, so they meet), checks both reports and stops everything.
Every process has a time limit; the whole run takes well under a minute on a quiet machine.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_LIMIT_S = 150  # each game process; the scenarios' own waits end far sooner


def start_server(server_bin):
    proc = subprocess.Popen([server_bin, "--port", "0", "--bind", "127.0.0.1"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    deadline = time.time() + 10
    while time.time() < deadline:
        line = proc.stdout.readline()
        if not line:
            break
        m = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if m:
            return proc, int(m.group(1))
    proc.kill()
    sys.exit("the room server did not say where it listens")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    game, server_bin = sys.argv[1], sys.argv[2]
    work = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="demolab_online_")
    os.makedirs(work, exist_ok=True)
    server, port = start_server(server_bin)
    games = {}
    try:
        for role in ("host", "guest"):
            report = os.path.join(work, role + ".json")
            log = open(os.path.join(work, role + ".log"), "w")
            games[role] = (subprocess.Popen(
                [game, "--headless", "--realtime", "--server", "127.0.0.1:%d" % port,
                 "--prefs", os.path.join(work, role + ".sqlite"), "--seed", "7",
                 "--scenario", os.path.join(HERE, "online_%s.json" % role), "--report", report],
                stdout=log, stderr=subprocess.STDOUT), report, log)
            time.sleep(0.5)  # the host's room first, as two players would
        codes = {}
        for role, (proc, _, log) in games.items():
            try:
                codes[role] = proc.wait(timeout=RUN_LIMIT_S)
            except subprocess.TimeoutExpired:
                proc.kill()
                codes[role] = "timed out"
            log.close()
    finally:
        for proc, _, _ in games.values():
            if proc.poll() is None:
                proc.kill()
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
    host_report = json.load(open(games["host"][1]))
    guest_report = json.load(open(games["guest"][1]))
    host, guest = host_report["online"], guest_report["online"]

    def fired(report):
        return sum(g["fired"] for g in report["shots"].values())

    def check(what, ok):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    check("the host sent two shots and the guest re-created both",
          host["sent"].get("3") == 2 and guest["shots_received"] == 2 and guest["ignored_shots"] == 0)
    check("the guest sent two shots and the host re-created both",
          guest["sent"].get("3") == 2 and host["shots_received"] == 2 and host["ignored_shots"] == 0)
    check("the shots fired on one side are the shots re-created on the other",
          fired(host_report) == guest["shots_received"] and fired(guest_report) == host["shots_received"])
    check("both played the level the host picked (pack 0, level 2)",
          all((r["level"]["pack"], r["level"]["index"]) == (0, 2) for r in (host_report, guest_report)))
    check("each side's shots arrived with the same gun, position and levels",
          host["sent_shots"] == guest["received_shots"] and guest["sent_shots"] == host["received_shots"])
    # Each level start unfreezes and each level end freezes time on both sides (2 each); the host's
    # own freeze and unfreeze are 2 more. A received freeze is applied, never sent back.
    check("the host's freeze and unfreeze reached the guest, and the guest sent none back",
          host["sent"].get("4") == 4 and guest["received"].get("4") == 4 and guest["sent"].get("4") == 2
          and host["received"].get("4") == 2)
    check("the host started, picked the level, ended it and went back to the room",
          all(host["sent"].get(c) == 1 for c in ("1", "2", "5", "6")))
    check("the guest heard start, level, level end and back to the room",
          all(guest["received"].get(c) == 1 for c in ("1", "2", "5", "6")))
    check("the guest saw \"Host left\" and is in the lobby",
          guest["last_message"] == "Host left" and guest["screen"] == "lobby" and guest["state"] == "lobby")
    check("nothing was refused", host["refused"] == 0 and guest["refused"] == 0)
    check("each saw the other's avatar follow its camera",
          host["avatars_seen"] == 1 and guest["avatars_seen"] == 1 and host["poses_received"] > 10
          and guest["poses_received"] > 10)
    if failures:
        sys.exit("%d check(s) failed; reports in %s" % (len(failures), work))


if __name__ == "__main__":
    main()
