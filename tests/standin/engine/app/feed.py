"""The operator feed's subscribers: every connected operator gets its own queue
of messages; the simulation broadcasts into all of them."""

import queue
import threading

DROP = object()  # put into a queue: the connection is cut without a close frame


class Feed:
    def __init__(self):
        self._lock = threading.Lock()
        self._queues = set()

    def subscribe(self, first_messages=()):
        q = queue.Queue()
        for message in first_messages:
            q.put(message)
        with self._lock:
            self._queues.add(q)
        return q

    def unsubscribe(self, q):
        with self._lock:
            self._queues.discard(q)

    def broadcast(self, messages):
        """Queues the messages for every connected operator; returns how many there are."""
        with self._lock:
            targets = list(self._queues)
        for q in targets:
            for message in messages:
                q.put(message)
        return len(targets)

    def drop_all(self):
        with self._lock:
            targets = list(self._queues)
        for q in targets:
            q.put(DROP)
        return len(targets)
