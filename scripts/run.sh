#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console against the stand-ins: the build tree
# runs the stand-in engine, and a stand-in hub is started here on a free loopback port. The console
# gets a throw-away home (removed on exit) in which set-up is already done, so it comes up as the
# console of a congregation connected to the stand-in hub, ready to run a simulated meeting.
# With --new the console starts as a brand-new installation instead (no profile, no device token):
# the first-run flow signs in to the stand-in hub, which prints every code it e-mails here.
set -euo pipefail
new=false
if [ "${1:-}" = "--new" ]; then
  new=true
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLUNE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
echo "run.sh: configuring and building into $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target vorlune vorlune-store-secret

scratch=$(mktemp -d)
hub_pid=""
cleanup() {
  if [ -n "$hub_pid" ]; then
    kill "$hub_pid" 2>/dev/null || true
    wait "$hub_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The stand-in hub; it writes its port to the file "port" in its folder.
mkdir -p "$scratch/hub"
hub=(python3 "$root/tests/standin/hub/hub.py" --port 0 --state-dir "$scratch/hub")
if $new; then
  # A new installation signs in by hand: the hub's messages (with the codes it "e-mails") go where
  # this script's own go. (Naming /dev/stderr would open that file afresh, and cut short a log
  # file this script's output is redirected to.)
  "${hub[@]}" >"$scratch/hub/stdout" &
else
  "${hub[@]}" >"$scratch/hub/stdout" 2>"$scratch/hub/stderr" &
fi
hub_pid=$!
for _ in $(seq 100); do
  [ -s "$scratch/hub/port" ] && break
  kill -0 "$hub_pid" 2>/dev/null || { $new || cat "$scratch/hub/stderr" >&2; echo "run.sh: the stand-in hub did not start" >&2; exit 1; }
  sleep 0.1
done
hub_port=$(cat "$scratch/hub/port")
[ -n "$hub_port" ] || { echo "run.sh: the stand-in hub did not tell its port" >&2; exit 1; }

# A home of its own: profile, preferences and keyring never touch the real user's.
mkdir -m 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_DATA_HOME/Vorlune" "$XDG_CONFIG_HOME/Vorlune"
# The stand-in hub's seeded congregation, with set-up done: English spoken, French and Spanish out.
if ! $new; then
  cat >"$XDG_DATA_HOME/Vorlune/profile.json" <<'EOF'
{"church":"Riverside Community Church","unitType":"ward","name":"Riverside","stake":"Hillview","address":"","meetingTimes":[{"day":"sun","time":"10:00"}],"languages":["fr","es"],"email":"clerk@riverside.example","approved":true,"slug":"riverside","claim":"","languagesPicked":true,"setupDone":true,"speakers":["en"],"targets":["fr","es"],"meetingPicked":true,"extraEmails":["music@riverside.example"],"shareLogs":true}
EOF
fi
printf '[General]\nHubURL=http://127.0.0.1:%s\n' "$hub_port" >"$XDG_CONFIG_HOME/Vorlune/Vorlune.conf"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): the console runs without windows" \
       "(QT_QPA_PLATFORM=offscreen); Ctrl+C quits it." >&2
  export QT_QPA_PLATFORM=offscreen
fi
echo "run.sh: stand-in hub on http://127.0.0.1:$hub_port; throw-away folder $scratch, which holds the" \
     "console's home ($HOME) and the stand-in hub's files" >&2
if $new; then
  echo "run.sh: a new installation: sign in with the e-mail clerk@riverside.example; the code the hub" \
       "\"e-mails\" is printed here (\"standin hub: sign-in code for ...\")." >&2
fi

# A private session bus with an unlocked throw-away keyring holding this computer's device token
# of the stand-in hub ("Meeting room"). The bus and the console run in a session of their own, out
# of the terminal's reach: Ctrl+C, closing the terminal or a SIGTERM to this script reaches only
# this script, which quits the console in order (the console stops the engine first); the bus
# ends with the console, then the stand-in hub is ended and the home removed.
setsid dbus-run-session -- bash -c '
  build=$0 pidfile=$1 new=$2
  shift 2
  echo -n vorlune-run | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  if ! $new; then
    echo -n standin-meeting-room-token | "$build/bin/vorlune-store-secret" device-token \
      || echo "run.sh: no device token stored; the console runs without its hub connection" >&2
  fi
  "$build/bin/vorlune" "$@" &
  echo $! >"$pidfile"
  wait $!' "$build" "$scratch/console.pid" "$new" "$@" &
session=$!

# Once the engine the console launched answers, say where everything is: without a window that
# is the only sign that the console is up. The engine gets a new port whenever the console
# restarts it (at the end of set-up, for one): each new address is printed too.
engine_port() {
  local pid
  pid=$(cat "$XDG_DATA_HOME/Vorlune/engine.pid" 2>/dev/null || true)
  [ -n "$pid" ] || return 0
  (tr '\0' '\n' <"/proc/$pid/cmdline") 2>/dev/null | sed -n '/^--port$/{n;p;q;}' || true
}
answers() {
  python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=2)' \
    "http://127.0.0.1:$1/api/status" 2>/dev/null
}
announce() {
  local log="$XDG_DATA_HOME/Vorlune/logs/engine-output.log" port announced="" checks=0
  # It ends with the session, and this script waits for that: a signal to the whole process group
  # (a closed terminal, for one) must not end it while a command of its own still runs.
  trap '' TERM HUP
  while kill -0 "$session" 2>/dev/null; do
    port=$(engine_port)
    if [ -n "$port" ] && [ "$port" != "$announced" ] && answers "$port"; then
      if [ -z "$announced" ]; then
        {
          echo "run.sh: the console is up."
          echo "  engine (stand-in): http://127.0.0.1:$port, log $log"
          if $new; then
            echo "  hub (stand-in):    http://127.0.0.1:$hub_port, its messages show here"
          else
            echo "  hub (stand-in):    http://127.0.0.1:$hub_port, log $scratch/hub/stderr"
          fi
          echo "  The logs are removed with the throw-away folder when this script ends."
          if [ "${QT_QPA_PLATFORM:-}" = offscreen ]; then
            echo "  Ctrl+C quits the console."
          else
            echo "  Ctrl+C here, or Ctrl+Q in the window (\"Quit Vorlune\" in its \"Vorlune\" menu), quits the console."
          fi
        } >&2
      else
        echo "run.sh: the console restarted the engine: now on http://127.0.0.1:$port" >&2
      fi
      announced=$port
    fi
    checks=$((checks + 1))
    if [ -z "$announced" ] && [ "$checks" -eq 1200 ]; then
      echo "run.sh: the engine has not answered for five minutes; its log: $log" >&2
    fi
    sleep 0.25
  done
}
announce &
announce_pid=$!

# A signal asks the console to quit; once it has, this script ends with the signal's status.
interrupted=0
stop_console() {
  interrupted=$1
  if [ -s "$scratch/console.pid" ]; then
    kill -TERM "$(cat "$scratch/console.pid")" 2>/dev/null || true
  fi
}
trap 'stop_console 130' INT
trap 'stop_console 143' TERM
trap 'stop_console 129' HUP
while kill -0 "$session" 2>/dev/null; do
  wait "$session" || true
done
# The announcements end with the session, a quarter of a second later at most.
while kill -0 "$announce_pid" 2>/dev/null; do
  wait "$announce_pid" || true
done
exit "$interrupted"
