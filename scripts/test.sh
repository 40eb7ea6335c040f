#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Each test program runs on a D-Bus
# session bus of its own with a throw-away keyring (tests/support/own-session.sh), so plain ctest in
# the build folder runs them the same way. Then the application is built with clang as well. The code's
# formatting is checked first; a file off the project's style fails the script like a failed test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLUNE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
echo "test.sh: checking that the code follows .clang-format" >&2
formatted=0
find "$root/src" "$root/tests" "$root/bench" "$root/tools" \( -name '*.cpp' -o -name '*.h' \) -print0 \
  | xargs -0 clang-format --dry-run -Werror || formatted=$?
echo "test.sh: configuring and building into $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
tests=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" || tests=$?
# The console must also compile with clang. Only the application (the src libraries and the program)
# is built, after the tests so that their result shows first, with no optimisation or debug information
# (build type None) and with the common Qt headers precompiled, which together halve its time; ccache,
# where installed, makes a repeated build cheap.
clang_build=${VORLUNE_CLANG_BUILD_DIR:-$build-clang}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
echo "test.sh: building the application with clang into $clang_build" >&2
CXX=clang++ cmake -S "$root" -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=None -DVORLUNE_PRECOMPILED_HEADERS=ON \
  "${launcher[@]}" >/dev/null
cmake --build "$clang_build" --parallel "$(nproc)" --target vorlune
if [ "$tests" -ne 0 ]; then exit "$tests"; fi
exit "$formatted"
