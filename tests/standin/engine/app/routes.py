"""What the stand-in answers, by method and path.

ROUTES maps (method, path) to a function that takes a Request and returns an
Answer. Paths have no leading slash and no query. A path not in the table is
answered 404. The server fills the table with the simulation's routes
(simulation.Simulation.routes).
"""

import json
from dataclasses import dataclass, field


@dataclass
class Request:
    method: str
    path: str
    query: dict          # name -> list of values, as urllib.parse.parse_qs gives
    body: bytes
    behaviour: dict      # behaviour.json as read for this request


@dataclass
class Answer:
    status: int
    body: bytes
    content_type: str = "application/json"
    headers: dict = field(default_factory=dict)
    chunked: bool = False  # sent with Transfer-Encoding: chunked, no Content-Length
    file: str = ""  # when set, the body is this file's bytes, read as they are sent


def json_answer(value, status=200):
    return Answer(status, json.dumps(value).encode("utf-8"))


def text_answer(text, status=200, content_type="text/plain; charset=utf-8"):
    return Answer(status, text.encode("utf-8"), content_type)


ROUTES = {}


def dispatch(request):
    handler = ROUTES.get((request.method, request.path))
    if handler is None:
        return json_answer({"detail": f"Not found: {request.method} /{request.path}"}, 404)
    return handler(request)
