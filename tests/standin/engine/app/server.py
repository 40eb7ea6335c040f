"""HTTP server of the stand-in on 127.0.0.1:port.

Every request is recorded first; then behaviour.json (re-read per request)
may hold the answer back, delay it or replace it before routes.dispatch
decides it.
"""

import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from . import control, routes


def override(behaviour, path):
    """The answer behaviour.json's "routes" sets for path, or None."""
    table = behaviour.get("routes")
    entry = table.get(path) if isinstance(table, dict) else None
    if not isinstance(entry, dict):
        return None
    if entry.get("delay"):
        time.sleep(float(entry["delay"]))
    body = entry.get("body", "")
    if isinstance(body, str):
        return routes.text_answer(body, int(entry.get("status", 200)), "application/json")
    return routes.json_answer(body, int(entry.get("status", 200)))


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

        answer = override(behaviour, path)
        if answer is None:
            request = routes.Request(method, path, parse_qs(parts.query), body, behaviour)
            answer = routes.dispatch(request)
        self.send(answer)

    def send(self, answer):
        self.send_response(answer.status)
        self.send_header("Content-Type", answer.content_type)
        self.send_header("Content-Length", str(len(answer.body)))
        for name, value in answer.headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(answer.body)

    def log_message(self, format, *args):
        # The console appends our output to its log file; a line per poll would flood it.
        pass


def serve(port):
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.serve_forever()
