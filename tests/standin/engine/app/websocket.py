"""The server side of a WebSocket (RFC 6455), just enough for the operator feed:
the opening handshake on an HTTP request, unmasked text frames out, masked
frames in (ping answered with pong, close answered with close, data ignored)."""

import base64
import hashlib
import json
import os
import queue
import socket
import struct
import threading

from .feed import DROP

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
TEXT, BINARY, CLOSE, PING, PONG, CONTINUATION = 0x1, 0x2, 0x8, 0x9, 0xA, 0x0


def is_upgrade(headers):
    return (headers.get("Upgrade", "").lower() == "websocket"
            and "upgrade" in headers.get("Connection", "").lower())


def accept_key(key):
    return base64.b64encode(hashlib.sha1((key + GUID).encode("ascii")).digest()).decode("ascii")


def handshake(handler):
    """Answers the upgrade request of a BaseHTTPRequestHandler; False (after a 400) when it is not a valid one."""
    key = handler.headers.get("Sec-WebSocket-Key", "")
    if not is_upgrade(handler.headers) or not key or handler.headers.get("Sec-WebSocket-Version") != "13":
        handler.send_response(400)
        handler.send_header("Content-Length", "0")
        handler.end_headers()
        return False
    handler.send_response(101, "Switching Protocols")
    handler.send_header("Upgrade", "websocket")
    handler.send_header("Connection", "Upgrade")
    handler.send_header("Sec-WebSocket-Accept", accept_key(key))
    handler.end_headers()
    handler.wfile.flush()
    handler.close_connection = True
    return True


def frame(opcode, payload, fin=True, announce=None):
    """A server frame; announce, when given, is the length written in the header instead of the payload's."""
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload) if announce is None else announce
    if n < 126:
        head += bytes([n])
    elif n < 1 << 16:
        head += bytes([126]) + struct.pack("!H", n)
    else:
        head += bytes([127]) + struct.pack("!Q", n)
    return head + payload


def raw_frame(spec):
    """The bytes of one frame a test asks for with standin/feed/raw:
    {"opcode": int (default 1), "fin": bool (default true), "payload": [piece, ...],
     "announce": length written in the header (default: the payload's)},
    where a piece is a text, or [text, count] for the text repeated count times."""
    payload = b""
    for piece in spec.get("payload", []):
        text, count = (piece, 1) if isinstance(piece, str) else (piece[0], int(piece[1]))
        if not isinstance(text, str) or count < 0:
            raise ValueError("a piece is a text or [text, count]")
        payload += text.encode("utf-8") * count
    announce = spec.get("announce")
    return frame(int(spec.get("opcode", TEXT)) & 0x0F, payload, bool(spec.get("fin", True)),
                 None if announce is None else int(announce))


class Connection:
    """One accepted WebSocket: a reader thread answers the peer, serve() writes the feed."""

    def __init__(self, sock, record):
        self._sock = sock
        self._record = record
        self._write_lock = threading.Lock()
        self.closed = threading.Event()
        self._reader = threading.Thread(target=self._read_loop, daemon=True)
        self._reader.start()

    def send_text(self, text):
        self._send(frame(TEXT, text.encode("utf-8")))

    def send_binary(self, data):
        self._send(frame(BINARY, data))

    def send_raw(self, data):
        self._send(data)

    def close(self, code=1000):
        try:
            self._send(frame(CLOSE, struct.pack("!H", code)))
        except OSError:
            pass
        self.closed.set()

    def cut(self):
        """Ends the TCP connection without a closing handshake."""
        self.closed.set()
        try:
            self._sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def _send(self, data):
        with self._write_lock:
            self._sock.sendall(data)

    def _read_exact(self, n):
        data = b""
        while len(data) < n:
            part = self._sock.recv(n - len(data))
            if not part:
                raise ConnectionError("closed")
            data += part
        return data

    def _read_loop(self):
        try:
            while not self.closed.is_set():
                b0, b1 = self._read_exact(2)
                opcode, length = b0 & 0x0F, b1 & 0x7F
                if length == 126:
                    length = struct.unpack("!H", self._read_exact(2))[0]
                elif length == 127:
                    length = struct.unpack("!Q", self._read_exact(8))[0]
                mask = self._read_exact(4) if b1 & 0x80 else b"\0\0\0\0"
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(self._read_exact(length)))
                if opcode == PING:
                    self._send(frame(PONG, payload))
                elif opcode == CLOSE:
                    code = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else None
                    self._record("closed by operator", code=code)
                    self._send(frame(CLOSE, payload[:2]))
                    break
                elif opcode != PONG:
                    # Nothing on this feed is for the engine; the record shows it if the operator sends anyway.
                    self._record("received", opcode=opcode, size=length)
        except (OSError, ConnectionError, ValueError):
            pass
        self.closed.set()


GARBAGE_MESSAGES = [
    "this is not JSON",
    "[1, 2, 3]",
    json.dumps({"type": 5}),
    json.dumps({"kind": "chunk", "seq": 1}),
    json.dumps({"type": "weather", "sky": "grey"}),
    json.dumps({"type": "meeting", "meeting": 42, "targets": ["fr"]}),
    json.dumps({"type": "chunk", "seq": 9000, "status": "done", "langs": {}}),  # no "en"
    json.dumps({"type": "chunk", "seq": "9001", "en": "x", "status": "done", "langs": {}}),
]


def serve(handler, feed, first_messages, behaviour, record):
    """Runs one operator connection until either side ends it.

    behaviour is a callable returning the current behaviour dict; record(event, **details)
    appends to the stand-in's feed record."""
    if not handshake(handler):
        record("rejected")
        return
    conn = Connection(handler.connection, record)
    record("open")
    q = feed.subscribe(first_messages)
    sent = 0
    try:
        garbage = behaviour().get("feed_garbage")
        if garbage == "bytes":
            # A frame with a reserved opcode and then noise: a protocol error for the client.
            conn.send_raw(bytes([0x83, 0x05]) + b"nonse" + os.urandom(32))
            conn.cut()
            return
        if garbage == "messages":
            for text in GARBAGE_MESSAGES:
                conn.send_text(text)
            conn.send_binary(b'{"type": "log", "text": "sent as a binary frame"}')
        while not conn.closed.is_set():
            limit = behaviour().get("feed_drop_after")
            if isinstance(limit, int) and not isinstance(limit, bool) and sent >= limit:
                conn.cut()
                break
            try:
                message = q.get(timeout=0.1)
            except queue.Empty:
                continue
            if message is DROP:
                conn.cut()
                break
            if isinstance(message, bytes):
                conn.send_raw(message)
                sent += 1
                continue
            conn.send_text(message if isinstance(message, str) else json.dumps(message))
            sent += 1
    except OSError:
        pass
    finally:
        feed.unsubscribe(q)
        conn.closed.set()
        record("close")
