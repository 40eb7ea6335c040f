"""Entry point: python -m app --app --no-browser --port N."""

import argparse
import os
import signal
import sys
import threading

from . import control, server


def main():
    parser = argparse.ArgumentParser(prog="app")
    parser.add_argument("--app", action="store_true")
    parser.add_argument("--no-browser", action="store_true")
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()

    control.record_launch()
    behaviour = control.behaviour()

    if behaviour.get("exit_at_once") is not None:
        limit = behaviour.get("exit_at_once_launches")
        if limit is None or control.launch_count() <= limit:
            print(f"stand-in engine exits at once with code {behaviour['exit_at_once']}", file=sys.stderr)
            sys.exit(int(behaviour["exit_at_once"]))

    if behaviour.get("ignore_sigterm"):
        signal.signal(signal.SIGTERM, signal.SIG_IGN)

    if behaviour.get("exit_after") is not None:
        def leave():
            print("stand-in engine exits as told")
            os._exit(1)
        timer = threading.Timer(float(behaviour["exit_after"]), leave)
        timer.daemon = True
        timer.start()

    print(f"stand-in engine serving 127.0.0.1:{args.port}")
    server.serve(args.port)


if __name__ == "__main__":
    main()
