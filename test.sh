#!/usr/bin/env bash
# test.sh -- builds Quillmoor (installing what it needs) and runs every test,
# the windowed ones under an Xvfb of its own when there is no display.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
# shellcheck disable=SC2086
qm_ensure_packages $QM_BUILD_PACKAGES $QM_TEST_PACKAGES
qm_configure -DQM_REQUIRE_TESTS=ON
qm_step "building the game, its tests and benchmarks" cmake --build build -j"$(nproc)"

xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    # Xvfb takes the first display number free of lock files and sockets, those of other
    # roots' servers on this machine included, and says which. It never resets: a server
    # resets when its last client leaves, and a test connecting just then finds nothing.
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
    n=$(tr -dc 0-9 <"$numfile")
    rm -f "$numfile"
    [ -n "$n" ] || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$n"
fi

# Without a session bus address, SDL's D-Bus client forks dbus-launch to find one. A
# fork while the game's read-ahead thread allocates can hang the child under
# AddressSanitizer (its allocator lock is not fork-safe), so point the tests at no bus.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent}"

ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600

# The browser build in Debian's Chromium, headless: the page, its pictures against the
# desktop's, the keys, and the full-game trace against the desktop's.
if [ "${QM_WEB_PASS:-1}" = 1 ]; then
    # shellcheck disable=SC2086
    qm_ensure_packages $QM_WEB_PACKAGES $QM_WEB_TEST_PACKAGES
    qm_ensure_npm
    qm_build_web
    qm_step "installing the browser tests' driver (npm ci)" npm ci --prefix tests/platform/web --no-audit --no-fund
    QM_BUILD=build QM_BUILD_WEB=build-web node --test tests/platform/web/
fi

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer, built with
# clang, plus a bounded run of every fuzz target. The PNG decoder is compiled from Debian's
# sources there, so that the sanitizers and the fuzzers reach inside it.
if [ "${QM_SANITIZE_PASS:-1}" = 1 ]; then
    qm_step "fetching the libpng and zlib sources into build-deps/" tools/fetch-png-source.sh
    CC=clang CXX=clang++ qm_step "configuring the sanitized build in build-san/" \
        cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON -DQM_REQUIRE_TESTS=ON \
        -DQM_PNG_SOURCE="$PWD/build-deps"
    qm_step "building it" cmake --build build-san -j"$(nproc)"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-san --output-on-failure -j"$(nproc)" --timeout 900
fi
