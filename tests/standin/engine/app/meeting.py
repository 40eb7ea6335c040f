"""One simulated meeting: a speaker says a line every few seconds; each line is
recognised, then captioned and later spoken in every target language. The
meeting produces the operator feed's messages and the status's statistics.

Time is simulated: advance() is given real seconds and the speed factor, so a
test can run a meeting many times faster than a real one."""

import heapq
import random
import statistics
import time

from . import catalogue

LINE_EVERY_S = 4.0


class Meeting:
    def __init__(self, number, speakers, targets, device, voice_of):
        self.id = f"m-{int(time.time())}-{number}"
        self.speakers = list(speakers) or ["en"]
        self.targets = list(targets)
        self.device = device or catalogue.DEVICES[0]["name"]
        self.started_at = time.time()
        self.running = True
        self._voice_of = voice_of
        self._rng = random.Random(number)
        self._now = 0.0
        self._next_line = 0.5
        self._seq = 0
        self._events = []  # heap of (simulated time, order, seq, code, step)
        self._order = 0
        self.lines = {}  # seq -> chunk message, in arrival order
        self._lags = {code: {"caption": [], "audio": []} for code in self.targets}
        self._langs = {code: _empty_lang() for code in self.targets}
        self._skipped = 0
        self._failed = 0
        self._speech_s = 0.0
        self._stt_ms = []
        self._usage = {"turns": 0, "input": 0, "cache_read": 0, "cache_write": 0, "output": 0, "cost_usd": 0.0}
        self.listeners = 0

    # --- feed ---------------------------------------------------------------

    def opening(self):
        """The messages that announce the meeting."""
        return [
            {"type": "meeting", "meeting": self.id, "targets": list(self.targets)},
            _log("info", f"Meeting {self.id} started: {', '.join(self.speakers)} to {', '.join(self.targets)}"),
        ]

    def closing(self):
        self.running = False
        return [_log("info", f"Meeting {self.id} stopped after {len(self.lines)} lines")]

    def retarget(self, targets):
        """The meeting's languages changed while it runs: later lines go to the new targets."""
        self.targets = list(targets)
        for code in self.targets:
            self._lags.setdefault(code, {"caption": [], "audio": []})
            self._langs.setdefault(code, _empty_lang())
        return [{"type": "meeting", "meeting": self.id, "targets": list(self.targets)}]

    def catch_up(self, limit=50):
        """For an operator who connects during the meeting: the meeting and its latest lines, oldest first."""
        chunks = list(self.lines.values())[-limit:]
        return [{"type": "meeting", "meeting": self.id, "targets": list(self.targets)}] + [dict(c) for c in chunks]

    def advance(self, real_seconds, speed):
        """Moves the meeting on and returns the feed messages that became due, in order."""
        if not self.running:
            return []
        self._now += real_seconds * speed
        messages = []
        while True:
            due_line = self._next_line if self._next_line <= self._now else None
            due_event = self._events[0][0] if self._events and self._events[0][0] <= self._now else None
            if due_line is None and due_event is None:
                return messages
            if due_event is None or (due_line is not None and due_line <= due_event):
                messages += self._new_line(due_line)
                self._next_line = due_line + self._rng.uniform(0.75, 1.25) * LINE_EVERY_S
            else:
                _, _, seq, code, step = heapq.heappop(self._events)
                messages += self._progress(seq, code, step)

    # --- lines --------------------------------------------------------------

    def _new_line(self, at):
        self._seq += 1
        seq = self._seq
        sentence = catalogue.SENTENCES[(seq - 1) % len(catalogue.SENTENCES)]
        src = self.speakers[1] if len(self.speakers) > 1 and seq % 9 == 0 else self.speakers[0]
        duration = round(self._rng.uniform(1.8, 5.5), 2)
        stt_ms = round(self._rng.uniform(180, 650), 1)
        chunk = {
            "type": "chunk",
            "seq": seq,
            "meeting": self.id,
            "audio_dur_s": duration,
            "stt_ms": stt_ms,
            "cut_reason": self._rng.choice(["pause", "pause", "max_length"]),
            "src": src,
            "wall_time": round(time.time(), 3),
        }
        self._speech_s += duration
        self._stt_ms.append(stt_ms)
        self.listeners = min(12, 2 + seq // 2)
        if seq % 7 == 0:
            chunk.update(en="", status="skipped", note="no words", langs={})
            self._skipped += 1
            self.lines[seq] = chunk
            return [dict(chunk), _log("debug", f"Line {seq} skipped: no words")]
        text = catalogue.translation(sentence, src)
        chunk.update(en=text, status="translating", langs={})
        for code in self.targets:
            self._langs[code]["lines"] += 1
            chunk["langs"][code] = {"text": "", "status": "pending"}
            caption_lag = 0.3 if code == src else round(self._rng.uniform(1.2, 3.8), 2)
            self._schedule(at + caption_lag, seq, code, ("caption", caption_lag))
        self.lines[seq] = chunk
        return [dict(chunk), _log("info", f"Line {seq} heard ({duration:.1f} s, recognised in {int(stt_ms)} ms)")]

    def _schedule(self, at, seq, code, step):
        self._order += 1
        heapq.heappush(self._events, (at, self._order, seq, code, step))

    def _progress(self, seq, code, step):
        chunk = self.lines[seq]
        out = dict(chunk["langs"][code])
        stats = self._langs[code]
        kind, lag = step
        messages = []
        src = chunk["src"]
        if kind == "caption":
            if code != src and seq % 13 == 0 and code == self.targets[0]:
                out.update(status="failed", note="The translator did not answer in time.", caption_lag=lag, engine="claude")
                stats["failed"] += 1
                self._failed += 1
                messages.append(_log("error", f"{code}: translation of line {seq} failed: time-out"))
            else:
                original = code == src
                text = chunk["en"] if original else catalogue.translation(_sentence_for(chunk["en"]), code)
                out.update(text=text, status="captioned", caption_lag=lag, engine="original" if original else "claude")
                if not original:
                    out["mt_ms"] = round(lag * 600, 1)
                    self._count_usage()
                stats["captioned"] += 1
                stats["engines"]["original" if original else "claude"] = stats["engines"].get("original" if original else "claude", 0) + 1
                self._lags[code]["caption"].append(lag)
                air_lag = lag if original else round(lag + self._rng.uniform(0.8, 2.5), 2)
                self._schedule(self._now + (air_lag - lag), seq, code, ("air", air_lag))
        else:
            if code != src and seq % 11 == 0 and code == self.targets[-1]:
                out.update(status="dropped")
                stats["dropped"] += 1
                messages.append(_log("warn", f"{code}: voice of line {seq} skipped to catch up"))
            else:
                sped_up = lag > 3.5
                out.update(status="aired", air_lag=lag, tts_ms=round(self._rng.uniform(150, 600), 1),
                           speed=1.15 if sped_up else 1.0)
                stats["aired"] += 1
                stats["sped_up"] += 1 if sped_up else 0
                self._lags[code]["audio"].append(lag)
        chunk["langs"][code] = out
        if all(o["status"] != "pending" for o in chunk["langs"].values()) and chunk["status"] == "translating":
            chunk["status"] = "done"
        messages.insert(0, dict(chunk))
        return messages

    def _count_usage(self):
        u = self._usage
        u["cache_write"] += 2400 if u["turns"] == 0 else 0
        u["turns"] += 1
        u["input"] += 900
        u["cache_read"] += 2400
        u["output"] += 60
        u["cost_usd"] = round(u["cost_usd"] + 0.0042, 4)

    # --- status -------------------------------------------------------------

    def pipeline(self):
        """The meeting's part of the status's pipeline."""
        # Lines finish within seconds: only the latest can still be in progress.
        recent = list(self.lines.values())[-20:]
        in_progress = sum(1 for c in recent if c["status"] == "translating")
        behind = {code: (self._lags[code]["caption"][-1] if self._lags[code]["caption"] else 0.0) for code in self.targets}
        channels = {}
        for code in self.targets:
            waiting = sum(1 for c in recent if c["langs"].get(code, {}).get("status") == "pending")
            speaking = sum(1 for c in recent if c["langs"].get(code, {}).get("status") == "captioned")
            engine, voice = self._voice_of(code)
            channels[code] = {
                "backlog_s": round(speaking * 2.5, 1),
                "speed": 1.15 if speaking > 1 else 1.0,
                "condense": speaking > 2,
                "queues": {"translate": waiting, "tts": speaking},
                "tts": {"engine": engine, "voice": voice},
                "listeners": {"stream": self.listeners // 2, "captions": self.listeners},
                "underruns": 0,
            }
        langs = {}
        for code in self.targets:
            stats = self._langs[code]
            entry = dict(stats, engines=dict(stats["engines"]))
            for kind in ("caption", "audio"):
                values = self._lags[code][kind]
                if values:
                    entry[f"{kind}_p50"] = round(statistics.median(values), 2)
                    entry[f"{kind}_p95"] = round(_percentile(values, 0.95), 2)
            langs[code] = entry
        return {
            "running": self.running,
            "capturing": self.running,
            "source": "mic",
            "level_db": round(self._rng.uniform(-32.0, -12.0), 1),
            "started_at": self.started_at,
            "backlog_s": max((ch["backlog_s"] for ch in channels.values()), default=0.0),
            "behind_s": behind,
            "meeting_id": self.id,
            "stt_rtf": round(self._rng.uniform(0.25, 0.45), 2),
            "stt_skipped": 0,
            "queues": {"audio": 0, "stt": in_progress},
            "channels": channels,
            "meeting_stats": {
                "lines": len(self.lines),
                "skipped": self._skipped,
                "failed": self._failed,
                "speech_s": round(self._speech_s, 2),
                "stt_ms_p50": round(statistics.median(self._stt_ms), 1) if self._stt_ms else 0.0,
                "in_progress": in_progress,
                "usage": dict(self._usage),
                "langs": langs,
            },
        }

    def source(self):
        last = next(reversed(self.lines.values()), None) if self.lines else None
        return last["src"] if last else self.speakers[0]


def _empty_lang():
    return {"lines": 0, "captioned": 0, "aired": 0, "dropped": 0, "skipped": 0, "failed": 0,
            "merged": 0, "sped_up": 0, "condensed": 0, "engines": {}}


def _sentence_for(text):
    for sentence in catalogue.SENTENCES:
        if text in sentence.values():
            return sentence
    return {"en": text}


def _percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def _log(level, text):
    return {"type": "log", "level": level, "text": text}
