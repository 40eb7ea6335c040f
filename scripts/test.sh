#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Each test program runs on a D-Bus
# session bus of its own with a throw-away keyring (tests/support/own-session.sh), so plain ctest in
# the build folder runs them the same way.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLUNE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
echo "test.sh: configuring and building into $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
