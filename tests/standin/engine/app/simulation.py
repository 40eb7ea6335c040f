"""The simulated translation engine behind the stand-in's HTTP interface.

It keeps settings (posted patches are deep-merged and stored), packages with
simulated downloads, glossary documents per language and, between api/start
and api/stop, a simulated meeting whose lines stream over the operator feed.
Every answer reads by the console's record rules unless behaviour.json asks
for a misbehaviour (see README.md)."""

import copy
import functools
import html
import json
import os
import re
import secrets
import socket
import tempfile
import threading
import time

from . import catalogue, websocket
from .feed import Feed
from .meeting import Meeting
from .packages import Packages
from .routes import Answer, json_answer, text_answer

NOT_FOUND = object()
LANGUAGE_CODE = re.compile(r"^[a-z]{2}$")


def default_settings():
    return {
        "languages": ["en", "fr"],
        "audio": {"input_device": "", "input_channel": 0, "input_gain": 1.0},
        "tts": {"engine": "piper", "voice": catalogue.default_voice("fr"), "rate": 175, "volume": 0.8, "speed": 1.0},
        "translate": {"claude_model": "claude-sonnet-4-5"},
        "voices": {code: {"engine": "piper", "voice": catalogue.default_voice(code), "speed": 1.0}
                   for code in catalogue.NAMES if code != "fr"},
        "server": {"sharing": "cloud"},
        "stt": {"language": "auto"},
        "church": "",
        "support": {"share_logs": False},
    }


def deep_merge(base, patch):
    """Merges patch into base: objects key by key, every other value replaces."""
    for key, value in patch.items():
        if isinstance(value, dict) and isinstance(base.get(key), dict):
            deep_merge(base[key], value)
        else:
            base[key] = copy.deepcopy(value)
    return base


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _is_codes(value):
    return isinstance(value, list) and all(isinstance(c, str) for c in value)


# Settings whose type the engine checks before storing a patch: (path, check, what is expected).
_CHECKS = [
    (("audio", "input_device"), lambda v: isinstance(v, str), "a text"),
    (("audio", "input_channel"), lambda v: isinstance(v, int) and not isinstance(v, bool) and v >= 0, "a whole number of 0 or more"),
    (("audio", "input_gain"), lambda v: _is_number(v) and 0 < v <= 8, "a number above 0 and at most 8"),
    (("tts", "engine"), lambda v: isinstance(v, str), "a text"),
    (("tts", "voice"), lambda v: isinstance(v, str), "a text"),
    (("tts", "volume"), lambda v: _is_number(v) and 0 <= v <= 1, "a number from 0 to 1"),
    (("tts", "speed"), lambda v: _is_number(v) and 0.5 <= v <= 2, "a number from 0.5 to 2"),
    (("tts", "rate"), lambda v: isinstance(v, int) and not isinstance(v, bool), "a whole number"),
    (("translate", "claude_model"), lambda v: isinstance(v, str) and v != "", "a model id"),
    (("server", "sharing"), lambda v: v in ("local", "cloud"), "\"local\" or \"cloud\""),
    (("support", "share_logs"), lambda v: isinstance(v, bool), "true or false"),
    (("meeting", "speakers"), _is_codes, "a list of language codes"),
    (("meeting", "targets"), _is_codes, "a list of language codes"),
    (("church",), lambda v: isinstance(v, str), "a text"),
    (("languages",), _is_codes, "a list of language codes"),
]


def check_patch(patch):
    """The engine's refusal of a settings patch, or None when it can be stored."""
    if not isinstance(patch, dict):
        return "The settings must be a JSON object."
    for path, check, expected in _CHECKS:
        value = patch
        for key in path:
            value = value.get(key, NOT_FOUND) if isinstance(value, dict) else NOT_FOUND
        if value is not NOT_FOUND and not check(value):
            return f"The setting {'.'.join(path)} must be {expected}."
    for name in ("audio", "tts", "translate", "server", "support", "meeting", "stt"):
        if name in patch and not isinstance(patch[name], dict):
            return f"The setting {name} must be an object."
    voices = patch.get("voices", {})
    if not isinstance(voices, dict):
        return "The setting voices must be an object."
    for code, voice in voices.items():
        if code not in catalogue.NAMES or code == "fr":
            return f"There is no voice setting for \"{code}\"."
        if not isinstance(voice, dict):
            return f"The setting voices.{code} must be an object."
        for key in ("engine", "voice"):
            if key in voice and not isinstance(voice[key], str):
                return f"The setting voices.{code}.{key} must be a text."
        if "speed" in voice and not (_is_number(voice["speed"]) and 0.5 <= voice["speed"] <= 2):
            return f"The setting voices.{code}.speed must be a number from 0.5 to 2."
    return None


def lan_address():
    """This machine's address on the local network, as phones would reach it (no packet is sent)."""
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("10.255.255.255", 1))
            return s.getsockname()[0]
    except OSError:
        return "127.0.0.1"


def refused(status, detail):
    return json_answer({"detail": detail}, status)


_ERROR_MARK = "\u0000long error"


@functools.lru_cache(maxsize=1)
def _letters(size):
    return b"x" * size


def _with_long_error(status, size):
    """The status as JSON with a `pipeline.last_error` of `size` letters, spliced in as bytes:
    encoding tens of MB of JSON at every poll would take the stand-in's time from the feed."""
    status["pipeline"]["last_error"] = _ERROR_MARK
    before, after = json.dumps(status).encode("utf-8").split(json.dumps(_ERROR_MARK).encode("utf-8"))
    return Answer(200, b"".join([before, b'"', _letters(size), b'"', after]))


class Simulation:
    def __init__(self, home, port, environment, behaviour):
        """home: VORLUNE_HOME (a temporary folder when None); behaviour: a callable giving the current behaviour dict."""
        home = home or tempfile.mkdtemp(prefix="vorlune-standin-")
        self._home = home
        self._port = port
        self._env = environment
        self._behaviour = behaviour
        self._lock = threading.RLock()
        self.feed = Feed()
        self._state_file = os.path.join(home, "standin", "engine-state.json")
        self._glossary_dir = os.path.join(home, "standin", "glossary")
        stored = self._load_state()
        self._settings = deep_merge(default_settings(), stored.get("settings", {}))
        self._adopt_overrides()
        installed = stored.get("installed")
        configured = behaviour().get("installed")
        if _is_codes(configured):
            installed = configured
        elif not _is_codes(installed):
            installed = [catalogue.SPEECH_ID, "en"]
        self._packages = Packages(installed)
        self._meeting = None
        self._meetings = 0
        self._listen_token = secrets.token_urlsafe(6)
        self._ticker = None

    # --- persistence --------------------------------------------------------

    def _load_state(self):
        try:
            with open(self._state_file, encoding="utf-8") as f:
                state = json.load(f)
            return state if isinstance(state, dict) else {}
        except (OSError, ValueError):
            return {}

    def _save_state(self):
        os.makedirs(os.path.dirname(self._state_file), exist_ok=True)
        temp = self._state_file + ".tmp"
        with open(temp, "w", encoding="utf-8") as f:
            json.dump({"settings": self._settings, "installed": self._packages.installed()}, f, indent=1)
        os.replace(temp, self._state_file)

    def _adopt_overrides(self):
        """The console writes the meeting's languages for the engine at the end of its set-up."""
        try:
            with open(os.path.join(self._home, "data", "overrides.darwin.json"), encoding="utf-8") as f:
                overrides = json.load(f)
        except (OSError, ValueError):
            return
        meeting = overrides.get("meeting") if isinstance(overrides, dict) else None
        if isinstance(meeting, dict) and _is_codes(meeting.get("speakers")) and _is_codes(meeting.get("targets")):
            self._settings["meeting"] = {"speakers": meeting["speakers"], "targets": meeting["targets"]}

    # --- dispatch -----------------------------------------------------------

    def routes(self):
        """The engine's interface as routes.ROUTES entries: (method, path) -> function(Request) -> Answer."""
        table = {
            ("GET", "api/status"): self._status,
            ("GET", "api/state"): self._state,
            ("GET", "api/packages"): self._package_list,
            ("GET", "api/glossary"): self._glossary_read,
            ("GET", "print"): self._print_page,
            ("POST", "api/settings"): self._settings_patch,
            ("POST", "api/start"): self._start,
            ("POST", "api/stop"): self._stop,
            ("POST", "api/packages/download"): self._download,
            ("POST", "api/packages/remove"): self._remove,
            ("POST", "api/test-voice"): self._test_voice,
            ("POST", "api/glossary"): self._glossary_save,
            ("POST", "standin/feed"): self._feed_push,
            ("POST", "standin/feed/drop"): self._feed_drop,
            ("POST", "standin/feed/raw"): self._feed_raw,
        }
        return {key: self._route(answer) for key, answer in table.items()}

    def _route(self, answer):
        """Wraps answer(query, body): query maps names to their first value; body is the parsed JSON of a POST."""
        def route(request):
            query = {name: values[0] for name, values in request.query.items()}
            body = NOT_FOUND
            if request.method == "POST" and request.body:
                try:
                    body = json.loads(request.body.decode("utf-8"))
                except (UnicodeDecodeError, ValueError):
                    return refused(400, "The request body is not JSON.")
            with self._lock:
                return answer(query, body)
        return route

    def operator_opening(self):
        """The first messages for an operator who connects to the feed."""
        with self._lock:
            return self._meeting.catch_up() if self._meeting and self._meeting.running else []

    # --- status -------------------------------------------------------------

    def _status(self, query, body):
        behaviour = self._behaviour()
        if behaviour.get("bad_json"):
            return text_answer("this is not JSON {", content_type="application/json")
        self._packages.advance(behaviour)
        if behaviour.get("status_unreadable"):
            # Breaks the reading rules: the pipeline's running flag must be a boolean.
            return json_answer({"pipeline": {"running": None}, "translate": {}, "engine": {},
                                "listeners": {"stream": 0, "captions": 0}})
        status = self.status()
        patch = behaviour.get("status_patch")
        if isinstance(patch, dict):
            _merge_with_removal(status, patch)
        size = behaviour.get("status_error_bytes")
        if isinstance(size, int) and not isinstance(size, bool) and size > 0:
            return _with_long_error(status, size)
        return json_answer(status)

    def status(self):
        settings = self._settings
        meeting = self._meeting
        running = bool(meeting and meeting.running)
        targets = meeting.targets if running else self._meeting_languages()[1]
        pipeline = {"running": False, "capturing": False, "stt_ready": self._packages.is_ready(catalogue.SPEECH_ID),
                    "stt_engine": "faster-whisper", "stt_model": "whisper-small"}
        if meeting:
            if running:
                pipeline.update(meeting.pipeline())
            else:
                pipeline["meeting_id"] = meeting.id
        model = settings["translate"]["claude_model"]
        translate = {}
        for code in targets:
            translate[code] = {"claude": {"state": "ready", "model": model}}
            if running:
                translate[code]["counts"] = {"ok": pipeline["meeting_stats"]["langs"][code]["captioned"]}
        sharing = settings["server"].get("sharing", "cloud")
        linked = bool(self._env.get("VORLUNE_HUB_URL") and self._env.get("VORLUNE_DEVICE_TOKEN"))
        listeners = meeting.listeners if running else 0
        status = {
            "pipeline": pipeline,
            "translate": translate,
            "engine": {"client": {"connected": True, "live": running and sharing != "local",
                                  "listeners": {"stream": listeners // 3, "captions": listeners if sharing != "local" else 0}}}
            if linked else {},
            "listeners": {"stream": listeners // 2 if sharing == "local" else 0,
                          "captions": listeners if sharing == "local" else 0},
            "language_switches": [{"code": code, "name": catalogue.NAMES.get(code, code.upper()),
                                   "on": code in targets} for code in self._ready_languages()],
            "sharing": sharing,
            "claude_access": "key" if self._env.get("ANTHROPIC_API_KEY") or self._env.get("CLAUDE_CODE_OAUTH_TOKEN") else "credits",
            "meeting": {"speakers": meeting.speakers if running else self._meeting_languages()[0], "targets": list(targets)},
            "auto_speakers": [],
        }
        if sharing == "local":
            status["listener_url"] = f"http://{lan_address()}:{self._port}/listen/{self._listen_token}"
        if running:
            status["speaker"] = meeting.source()
            status["source"] = meeting.source()
            status["mic_name"] = meeting.device
            warning = self._behaviour().get("mic_warning")
            if isinstance(warning, str):
                status["mic_warning"] = warning
        return status

    def _meeting_languages(self):
        meeting = self._settings.get("meeting") or {}
        return list(meeting.get("speakers") or ["en"]), list(meeting.get("targets") or ["fr"])

    def _ready_languages(self):
        return [code for code in catalogue.NAMES if self._packages.is_ready(code)]

    # --- settings -----------------------------------------------------------

    def _state(self, query, body):
        self._packages.advance(self._behaviour())
        return json_answer(self.state())

    def state(self):
        ready = self._ready_languages()
        return {
            "settings": copy.deepcopy(self._settings),
            "devices": copy.deepcopy(catalogue.DEVICES),
            "voices": {code: catalogue.voice_options(code) for code in ready},
            "voice_catalog": {code: catalogue.voice_options(code) for code in catalogue.NAMES},
            "all_languages": [{"code": code, "name": name} for code, name in catalogue.NAMES.items()],
        }

    def _settings_patch(self, query, patch):
        problem = check_patch(patch) if patch is not NOT_FOUND else "The settings must be a JSON object."
        if problem:
            return refused(422, problem)
        if self._meeting and self._meeting.running and "audio" in patch and "input_device" in patch["audio"]:
            return refused(409, "Stop the meeting to change the microphone.")
        deep_merge(self._settings, patch)
        self._save_state()
        if self._meeting and self._meeting.running and "meeting" in patch:
            # A running meeting follows its new languages, as far as they are installed.
            targets = [code for code in self._meeting_languages()[1] if self._packages.is_ready(code)]
            if targets and targets != self._meeting.targets:
                self.feed.broadcast(self._meeting.retarget(targets))
        return json_answer({"ok": True})

    def voice_of(self, code):
        if code == "fr":
            return self._settings["tts"]["engine"], self._settings["tts"]["voice"]
        voice = self._settings["voices"].get(code) or {}
        return voice.get("engine", "piper"), voice.get("voice", catalogue.default_voice(code))

    # --- meeting ------------------------------------------------------------

    def _start(self, query, body):
        if body is NOT_FOUND or not isinstance(body, dict):
            return refused(400, "The start request must be a JSON object.")
        if self._meeting and self._meeting.running:
            return refused(409, "A meeting is already being translated.")
        if body.get("source", "mic") != "mic":
            return refused(400, f"Unknown source \"{body.get('source')}\".")
        device = body.get("device", "")
        if not isinstance(device, str) or (device and device not in [d["name"] for d in catalogue.DEVICES]):
            return refused(400, f"The microphone \"{device}\" is not connected.")
        self._packages.advance(self._behaviour())
        if not self._packages.is_ready(catalogue.SPEECH_ID):
            return refused(409, "Speech recognition is not installed yet.")
        speakers, targets = self._meeting_languages()
        missing = [code for code in targets if not self._packages.is_ready(code)]
        if missing:
            names = ", ".join(catalogue.NAMES.get(c, c.upper()) for c in missing)
            return refused(409, f"Download {names} before starting the meeting.")
        self._meetings += 1
        self._meeting = Meeting(self._meetings, speakers, targets, device, self.voice_of)
        self.feed.broadcast(self._meeting.opening())
        self._start_ticker()
        return json_answer({"ok": True, "meeting": self._meeting.id})

    def _stop(self, query, body):
        if self._meeting and self._meeting.running:
            self.feed.broadcast(self._meeting.closing())
            # Phones get a new address for the next meeting.
            self._listen_token = secrets.token_urlsafe(6)
        return json_answer({"ok": True})

    def _start_ticker(self):
        if self._ticker and self._ticker.is_alive():
            return
        self._ticker = threading.Thread(target=self._tick_loop, daemon=True)
        self._ticker.start()

    def _tick_loop(self):
        last = time.monotonic()
        while True:
            time.sleep(0.05)
            now = time.monotonic()
            with self._lock:
                meeting = self._meeting
                if not meeting or not meeting.running:
                    return
                speed = self._behaviour().get("speed", 1.0)
                speed = speed if _is_number(speed) and speed > 0 else 1.0
                messages = meeting.advance(now - last, speed)
                if messages:
                    self.feed.broadcast(messages)
            last = now

    def _test_voice(self, query, body):
        targets = self._meeting.targets if self._meeting and self._meeting.running else self._meeting_languages()[1]
        names = ", ".join(catalogue.NAMES.get(c, c.upper()) for c in targets)
        self.feed.broadcast([{"type": "log", "level": "info", "text": f"Test sentence played in {names}"}])
        return json_answer({"ok": True})

    # --- packages -----------------------------------------------------------

    def _package_list(self, query, body):
        behaviour = self._behaviour()
        finished = self._packages.advance(behaviour)
        if finished:
            self._save_state()
        codes = [c for c in query.get("languages", "").split(",") if c]
        return json_answer(self._packages.listing(codes))

    def _download(self, query, body):
        codes = body.get("languages") if isinstance(body, dict) else None
        if not _is_codes(codes):
            return refused(422, "languages must be a list of language codes.")
        started = self._packages.start(codes, self._behaviour())
        if started:
            self.feed.broadcast([{"type": "log", "level": "info", "text": f"Downloading {', '.join(started)}"}])
        return json_answer({"ok": True, "started": started})

    def _remove(self, query, body):
        code = body.get("language") if isinstance(body, dict) else None
        if not isinstance(code, str) or not Packages.known(code):
            return refused(404, f"There is no package \"{code}\".")
        if code == catalogue.SPEECH_ID:
            return refused(409, "Speech recognition is needed by every language.")
        if self._meeting and self._meeting.running and code in self._meeting.targets:
            return refused(409, f"{catalogue.NAMES[code]} is in use by the running meeting.")
        if self._packages.state_of(code) == "missing":
            return refused(404, f"{catalogue.NAMES[code]} is not installed.")
        self._packages.remove(code)
        self._save_state()
        return json_answer({"ok": True})

    # --- glossary -----------------------------------------------------------

    def _glossary_path(self, query):
        code = query.get("lang", "")
        return os.path.join(self._glossary_dir, code + ".json") if LANGUAGE_CODE.match(code) else None

    def _glossary_read(self, query, body):
        path = self._glossary_path(query)
        if path is None:
            return refused(400, "Unknown language.")
        try:
            with open(path, encoding="utf-8") as f:
                return text_answer(f.read(), 200, "application/json")
        except OSError:
            empty = {"local_names": []}
            if query.get("lang") != "en":
                empty.update(terms=[], names=[], books=[])
            return json_answer(empty)

    def _glossary_save(self, query, document):
        path = self._glossary_path(query)
        if path is None:
            return refused(400, "Unknown language.")
        if not isinstance(document, dict):
            return refused(422, "A glossary must be a JSON object.")
        os.makedirs(self._glossary_dir, exist_ok=True)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(document, f, ensure_ascii=False, indent=1)
        os.replace(path + ".tmp", path)
        return json_answer({"ok": True})

    # --- print page ---------------------------------------------------------

    def _print_page(self, query, body):
        church = self._settings.get("church") or "Our congregation"
        if self._settings["server"].get("sharing") == "local":
            link = f"http://{lan_address()}:{self._port}/listen/{self._listen_token}"
            how = "Join this Wi-Fi, then open:"
        else:
            link = self._env.get("VORLUNE_LISTENER_URL", "")
            how = "Open on your phone:"
        targets = ", ".join(catalogue.NAMES.get(c, c.upper()) for c in self._meeting_languages()[1])
        page = (
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>Listen to this meeting</title></head>"
            f"<body><h1>{html.escape(church)}</h1><p>Listen to this meeting in {html.escape(targets)}.</p>"
            f"<p>{html.escape(how)}</p><p><strong>{html.escape(link)}</strong></p></body></html>"
        )
        return text_answer(page, 200, "text/html; charset=utf-8")

    # --- test controls ------------------------------------------------------

    def _feed_push(self, query, body):
        messages = body.get("messages") if isinstance(body, dict) else None
        if not isinstance(messages, list):
            return refused(422, "messages must be a list.")
        return json_answer({"delivered": self.feed.broadcast(messages)})

    def _feed_drop(self, query, body):
        return json_answer({"dropped": self.feed.drop_all()})

    def _feed_raw(self, query, body):
        try:
            data = websocket.raw_frame(body)
        except (TypeError, ValueError, KeyError) as error:
            return refused(422, f"Not a raw frame: {error}")
        return json_answer({"delivered": self.feed.broadcast([data])})


def _merge_with_removal(base, patch):
    """deep_merge, except that a null in the patch removes the key."""
    for key, value in patch.items():
        if value is None:
            base.pop(key, None)
        elif isinstance(value, dict) and isinstance(base.get(key), dict):
            _merge_with_removal(base[key], value)
        else:
            base[key] = copy.deepcopy(value)
