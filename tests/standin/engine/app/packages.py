"""Language and speech-recognition packages with simulated downloads.

Progress is computed from the clock whenever the list is read, so no thread is
needed: done_mb grows with the simulated time since the download began."""

import time

from . import catalogue

DEFAULT_RATE_MB_S = 40.0
FAILED_TEXT = "The download was interrupted. Check the internet connection."


class Packages:
    def __init__(self, installed):
        # id -> {"state", "error", "started", "failure"}; absent ids are "missing".
        self._entries = {pid: {"state": "ready", "error": ""} for pid in installed}

    @staticmethod
    def known(pid):
        return pid == catalogue.SPEECH_ID or pid in catalogue.NAMES

    @staticmethod
    def size(pid):
        return catalogue.SPEECH_SIZE if pid == catalogue.SPEECH_ID else float(catalogue.SIZES[pid])

    def installed(self):
        return [pid for pid, entry in self._entries.items() if entry["state"] == "ready"]

    def is_ready(self, pid):
        return self._entries.get(pid, {}).get("state") == "ready"

    def start(self, pids, behaviour):
        """Begins downloading every known package that is not ready or already downloading."""
        started = []
        fail = _failures(behaviour.get("download_fail"), pids)
        for pid in pids:
            if not self.known(pid):
                continue
            entry = self._entries.get(pid)
            if entry and entry["state"] in ("ready", "downloading"):
                continue
            self._entries[pid] = {
                "state": "downloading",
                "error": "",
                "started": time.monotonic(),
                "failure": fail.get(pid),
            }
            started.append(pid)
        return started

    def remove(self, pid):
        self._entries.pop(pid, None)

    def state_of(self, pid):
        entry = self._entries.get(pid)
        return entry["state"] if entry else "missing"

    def advance(self, behaviour):
        """Moves downloads on to the present and returns the ids that just finished."""
        rate = _number(behaviour.get("download_mb_per_s"), DEFAULT_RATE_MB_S) * _speed(behaviour)
        finished = []
        now = time.monotonic()
        for pid, entry in self._entries.items():
            if entry["state"] != "downloading":
                continue
            size = self.size(pid)
            done = min(size, (now - entry["started"]) * rate)
            entry["done"] = done
            if entry["failure"] and done >= size / 2:
                entry.update(state="failed", error=entry["failure"], done=round(size / 2, 1))
                finished.append(pid)
            elif done >= size:
                entry.update(state="ready", error="")
                finished.append(pid)
        return finished

    def record(self, pid):
        entry = self._entries.get(pid, {"state": "missing", "error": ""})
        size = self.size(pid)
        state = entry["state"]
        done = size if state == "ready" else round(entry.get("done", 0.0), 1) if state != "missing" else 0.0
        name = catalogue.SPEECH_NAME if pid == catalogue.SPEECH_ID else catalogue.NAMES[pid]
        return {"id": pid, "name": name, "state": state, "error": entry["error"], "size_mb": size, "done_mb": done}

    def listing(self, codes):
        """The package list for the given language codes: speech recognition first, then each known code once."""
        ids = [catalogue.SPEECH_ID]
        for code in codes:
            if code in catalogue.NAMES and code not in ids:
                ids.append(code)
        return {"packages": [self.record(pid) for pid in ids]}

    def any_downloading(self):
        return any(entry["state"] == "downloading" for entry in self._entries.values())


def _failures(setting, pids):
    """Which packages fail half-way, and with what text: true (all), a list of ids, or {id: text}."""
    if setting is True:
        return {pid: FAILED_TEXT for pid in pids}
    if isinstance(setting, list):
        return {pid: FAILED_TEXT for pid in setting if isinstance(pid, str)}
    if isinstance(setting, dict):
        return {pid: text if isinstance(text, str) and text else FAILED_TEXT for pid, text in setting.items() if text}
    return {}


def _number(value, default):
    return float(value) if isinstance(value, (int, float)) and not isinstance(value, bool) and value > 0 else default


def _speed(behaviour):
    return _number(behaviour.get("speed"), 1.0)
