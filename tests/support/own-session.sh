#!/bin/sh
# Runs one test program on a D-Bus session bus of its own. The first time the
# program asks for the Secret Service, the bus starts an unlocked keyring in a
# throw-away folder, so no two programs ever share Keychain items and programs
# that never touch the keyring pay nothing for it. Everything goes with the
# program: the bus ends when it exits, the keyring daemon when the bus ends.
#
# usage: own-session.sh PROGRAM [ARGUMENTS...]
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vorlune-session-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM HUP
trap 'exit 130' INT
mkdir -p "$scratch/services" "$scratch/data" "$scratch/config" "$scratch/cache"
mkdir -m 700 "$scratch/runtime"

cat >"$scratch/services/org.freedesktop.secrets.service" <<'SERVICE'
[D-BUS Service]
Name=org.freedesktop.secrets
Exec=/bin/sh -c "printf vorlune-test | exec gnome-keyring-daemon --unlock --foreground --components=secrets >/dev/null"
SERVICE

# A session bus like the desktop's, whose only service started on demand is
# that keyring: no other service of the machine starts inside a test.
cat >"$scratch/session.conf" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=${TMPDIR:-/tmp}</listen>
  <servicedir>$scratch/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG

status=0
HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" \
  XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
  dbus-run-session --config-file="$scratch/session.conf" -- "$@" || status=$?
exit "$status"
