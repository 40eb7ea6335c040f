"""HTTP server of the stand-in on 127.0.0.1:port.

Every request is recorded first; then behaviour.json (re-read per request)
may hold the answer back, delay it or replace it before routes.dispatch
decides it. The operator feed's WebSocket upgrade on ws/operator is served
on the same port.
"""

import os
import socket
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from . import control, routes, websocket
from .simulation import Simulation


def route_entry(table, method, path, query):
    """The most specific entry of behaviour.json's "routes" for a request: keyed by
    "METHOD path?query", "path?query", "METHOD path", then "path" (the query as sent)."""
    keys = []
    if query:
        keys += [f"{method} {path}?{query}", f"{path}?{query}"]
    keys += [f"{method} {path}", path]
    for key in keys:
        if isinstance(table.get(key), dict):
            return table[key]
    return None


def hung(method, path, query):
    """Whether behaviour.json, read afresh, still holds this request's answer back ("hang")."""
    table = control.behaviour().get("routes")
    entry = route_entry(table, method, path, query) if isinstance(table, dict) else None
    return bool(entry and entry.get("hang"))


def closes_before_answer(behaviour, method, path, query):
    """Whether behaviour.json's "routes" entry for the request closes the connection once the
    route ran, before any byte of the answer."""
    table = behaviour.get("routes")
    entry = route_entry(table, method, path, query) if isinstance(table, dict) else None
    return bool(entry and entry.get("close_before_answer"))


def override(behaviour, method, path, query):
    """The answer behaviour.json's "routes" sets for the request, or None.

    An entry with only a "delay" holds the usual answer back that long; one with "hang" holds it
    back for as long as the entry says so."""
    table = behaviour.get("routes")
    entry = route_entry(table, method, path, query) if isinstance(table, dict) else None
    if entry is None:
        return None
    if entry.get("delay"):
        time.sleep(float(entry["delay"]))
    if entry.get("hang"):
        while hung(method, path, query):
            time.sleep(0.05)
    if "status" not in entry and "body" not in entry and "body_file" not in entry:
        return None
    status = int(entry.get("status", 200))
    body = entry.get("body", "")
    if "body_file" in entry:
        answer = routes.Answer(status, b"", file=prepared_path(entry["body_file"]))
    elif isinstance(body, str):
        answer = routes.text_answer(body, status, "application/json")
    else:
        answer = routes.json_answer(body, status)
    answer.chunked = bool(entry.get("chunked"))
    return answer


def prepared_path(name):
    """Where a file a test prepared in the control folder lies; the name may not leave it."""
    base = control.folder()
    if not base or os.path.basename(name) != name:
        raise ValueError("body_file names a file in the control folder")
    return os.path.join(base, name)


def pieces(answer, size):
    """The answer's body in pieces of `size` bytes; a prepared file is read as it is sent, never whole,
    so that even a body of tens of MB starts at once."""
    if not answer.file:
        for start in range(0, len(answer.body), size):
            yield answer.body[start:start + size]
        return
    with open(answer.file, "rb") as f:
        while piece := f.read(size):
            yield piece


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VorluneStandin/1"

    def do_GET(self):
        self.handle_request("GET")

    def do_POST(self):
        self.handle_request("POST")

    def handle_request(self, method):
        parts = urlsplit(self.path)
        path = parts.path.lstrip("/")
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        control.record_request(method, path, parts.query, body.decode("utf-8", "replace"))

        behaviour = control.behaviour()
        if behaviour.get("never_answer"):
            threading.Event().wait()
        if behaviour.get("answer_delay"):
            time.sleep(float(behaviour["answer_delay"]))

        if method == "GET" and path == "ws/operator" and websocket.is_upgrade(self.headers):
            self.operator_feed(behaviour)
            return

        answer = override(behaviour, method, path, parts.query)
        if answer is None:
            request = routes.Request(method, path, parse_qs(parts.query), body, behaviour)
            answer = routes.dispatch(request)
        if closes_before_answer(behaviour, method, path, parts.query):
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.send(answer)

    def operator_feed(self, behaviour):
        refuse = behaviour.get("feed_refuse")
        if refuse:
            status = refuse if isinstance(refuse, int) and not isinstance(refuse, bool) else 403
            control.record_feed("refused", status=status)
            self.close_connection = True
            self.send(routes.json_answer({"detail": "The operator feed is not available."}, status))
            return
        simulation = self.server.simulation
        websocket.serve(self, simulation.feed, simulation.operator_opening(), control.behaviour, control.record_feed)

    def send(self, answer):
        self.send_response(answer.status)
        self.send_header("Content-Type", answer.content_type)
        if answer.chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            length = os.path.getsize(answer.file) if answer.file else len(answer.body)
            self.send_header("Content-Length", str(length))
        for name, value in answer.headers.items():
            self.send_header(name, value)
        self.end_headers()
        try:
            step = 64 * 1024
            for part in pieces(answer, step):
                self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n" if answer.chunked else part)
            if answer.chunked:
                self.wfile.write(b"0\r\n\r\n")
        except ConnectionError:
            # The console may refuse a long answer half-way.
            self.close_connection = True

    def log_message(self, format, *args):
        # The console appends our output to its log file; a line per poll would flood it.
        pass


def serve(port):
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.simulation = Simulation(os.environ.get("VORLUNE_HOME"), port, dict(os.environ), control.behaviour)
    routes.ROUTES.update(server.simulation.routes())
    server.serve_forever()
