#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console against the stand-ins.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLUNE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
if [ ! -x "$build/bin/vorlune" ]; then
  echo "Built. The console application itself is not part of this build yet; run ./scripts/test.sh for the tests."
  exit 0
fi
exec "$build/bin/vorlune" "$@"
