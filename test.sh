#!/usr/bin/env bash
# test.sh -- builds Quillmoor (installing what it needs) and runs every test,
# the windowed ones under an Xvfb of its own when there is no display.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
# shellcheck disable=SC2086
qm_ensure_packages $QM_BUILD_PACKAGES $QM_TEST_PACKAGES
qm_build

xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    [ -e "/tmp/.X11-unix/X$n" ] || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$n"
fi

# Without a session bus address, SDL's D-Bus client forks dbus-launch to find one. A
# fork while the game's read-ahead thread allocates can hang the child under
# AddressSanitizer (its allocator lock is not fork-safe), so point the tests at no bus.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent}"

ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer, built with
# clang, plus a bounded run of every fuzz target.
if [ "${QM_SANITIZE_PASS:-1}" = 1 ]; then
    CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON >/dev/null
    cmake --build build-san -j"$(nproc)"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-san --output-on-failure -j"$(nproc)" --timeout 900
fi
