"""The stand-in's control folder: behaviour.json read on demand, records appended.

The folder is $VORLUNE_HOME/standin. Without VORLUNE_HOME nothing is read or
recorded, and the stand-in behaves normally.
"""

import json
import os
import sys
import threading
import time

_write_lock = threading.Lock()


def folder():
    home = os.environ.get("VORLUNE_HOME")
    return os.path.join(home, "standin") if home else None


def behaviour():
    """The current behaviour.json as a dict; {} when absent or unreadable."""
    base = folder()
    if not base:
        return {}
    try:
        with open(os.path.join(base, "behaviour.json"), encoding="utf-8") as f:
            value = json.load(f)
    except (OSError, ValueError):
        return {}
    return value if isinstance(value, dict) else {}


def _append(name, record):
    base = folder()
    if not base:
        return
    line = json.dumps(record, ensure_ascii=False) + "\n"
    with _write_lock:
        os.makedirs(base, exist_ok=True)
        # One write per line: O_APPEND keeps lines whole across processes.
        with open(os.path.join(base, name), "a", encoding="utf-8") as f:
            f.write(line)
            f.flush()


def _cmdline():
    try:
        with open("/proc/self/cmdline", "rb") as f:
            raw = f.read()
    except OSError:
        return None
    return [part.decode("utf-8", "replace") for part in raw.split(b"\0")[:-1]]


def record_launch():
    _append("launches.jsonl", {
        "pid": os.getpid(),
        "time": time.time(),
        "argv": sys.argv,
        "cmdline": _cmdline(),
        "executable": sys.executable,
        "cwd": os.getcwd(),
        "env": dict(os.environ),
    })


def launch_count():
    base = folder()
    if not base:
        return 0
    try:
        with open(os.path.join(base, "launches.jsonl"), encoding="utf-8") as f:
            return sum(1 for line in f if line.strip())
    except OSError:
        return 0


def record_feed(event, **details):
    _append("feeds.jsonl", {"pid": os.getpid(), "time": time.time(), "event": event, **details})


def record_request(method, path, query, body):
    _append("requests.jsonl", {
        "pid": os.getpid(),
        "time": time.time(),
        "method": method,
        "path": path,
        "query": query,
        "body": body,
    })
