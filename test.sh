#!/usr/bin/env bash
# test.sh -- builds Quillmoor (installing what it needs) and runs every test, the windowed
# ones under an Xvfb of its own when there is no display. Every pass runs, whatever the one
# before it did; a line for each at the end says how it went, and the status is 1 when any
# failed.
set -uo pipefail
cd "$(dirname "$0")" || exit 1
. tools/deps.sh

xvfb_pid="" scratch=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    [ -n "$scratch" ] || return 0
    if [ -n "${QM_KEEP_TEST_FILES:-}" ] && [ "$QM_KEEP_TEST_FILES" != 0 ]; then
        echo "test.sh: the tests' files are kept in $scratch" >&2
    else
        rm -rf "$scratch"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The tests' temporary files go into a folder of this run's own, removed at the end: what a
# test killed by its time limit could not remove goes with it, and anything a test left is
# named below, as a fault of that pass. QM_KEEP_TEST_FILES=1 keeps them all.
# (Sound libraries keep their sockets in XDG_RUNTIME_DIR, or else in TMPDIR: a login has
# the one, and so the run is given one of its own when it has none.)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-test.XXXXXX")
mkdir -m 700 "$scratch/tmp" "$scratch/run"
export TMPDIR=$scratch/tmp
[ -n "${XDG_RUNTIME_DIR:-}" ] || export XDG_RUNTIME_DIR=$scratch/run

# Without a session bus address, SDL's D-Bus client forks dbus-launch to find one. A
# fork while the game's read-ahead thread allocates can hang the child under
# AddressSanitizer (its allocator lock is not fork-safe), so point the tests at no bus.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent}"

# ensure_display: the windowed tests' X server. Xvfb takes the first display number free of
# lock files and sockets, those of other roots' servers on this machine included, and
# says which. It never resets: a server resets when its last client leaves, and a test
# connecting just then finds nothing.
ensure_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    qm_ensure_packages xvfb || return 1
    local numfile n
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
    n=$(tr -dc 0-9 <"$numfile")
    rm -f "$numfile"
    [ -n "$n" ] || { echo "test.sh: Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$n"
}

# left_behind: fails, naming them, when the pass's tests left files in the scratch folder.
left_behind() {
    local left
    [ -n "${QM_KEEP_TEST_FILES:-}" ] && [ "$QM_KEEP_TEST_FILES" != 0 ] && return 0
    left=$(ls -A "$TMPDIR")
    [ -z "$left" ] && return 0
    echo "test.sh: the tests left in \$TMPDIR: $(echo "$left" | tr '\n' ' ')" >&2
    rm -rf "$TMPDIR" && mkdir -m 700 "$TMPDIR"
    return 1
}

# ctest_pass BUILD TIMEOUT: the suite of one build folder, with the names of the failed
# tests kept for the summary.
failed_tests=""
ctest_pass() {
    local log rc=0
    log=$(mktemp)
    ctest --test-dir "$1" --output-on-failure -j"$(nproc)" --timeout "$2" | tee "$log" || rc=1
    failed_tests=$(awk '/^The following tests FAILED:/ { f = 1; next }
        f && / - / { sub(/^[ \t]*[0-9]+ - /, ""); sub(/ \([^)]*\)$/, ""); printf "%s ", $0 }' "$log")
    rm -f "$log"
    left_behind || rc=1
    return $rc
}

desktop_pass() {
    # shellcheck disable=SC2086
    qm_ensure_packages $QM_BUILD_PACKAGES $QM_TEST_PACKAGES || return 1
    qm_configure -DQM_REQUIRE_TESTS=ON || return 1
    qm_step "building the game, its tests and benchmarks" cmake --build build -j"$(nproc)" || return 1
    ensure_display || return 1
    ctest_pass build 600
}

# The browser build in Debian's Chromium, headless: the page, its pictures against the
# desktop's, the keys, and the full-game trace against the desktop's.
browser_pass() {
    # shellcheck disable=SC2086
    qm_ensure_packages $QM_BUILD_PACKAGES $QM_WEB_PACKAGES $QM_WEB_TEST_PACKAGES || return 1
    qm_ensure_npm || return 1
    qm_build_web || return 1
    qm_step "installing the browser tests' driver (npm ci)" npm ci --prefix tests/platform/web --no-audit --no-fund ||
        return 1
    ensure_display || return 1
    local rc=0
    QM_BUILD=build QM_BUILD_WEB=build-web node --test tests/platform/web/ || rc=1
    left_behind || rc=1
    return $rc
}

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer, built with
# clang, plus a bounded run of every fuzz target. The PNG decoder is compiled from Debian's
# sources there, so that the sanitizers and the fuzzers reach inside it.
sanitized_pass() {
    # shellcheck disable=SC2086
    qm_ensure_packages $QM_BUILD_PACKAGES $QM_TEST_PACKAGES || return 1
    qm_step "fetching the libpng and zlib sources into build-deps/" tools/fetch-png-source.sh || return 1
    CC=clang CXX=clang++ qm_step "configuring the sanitized build in build-san/" \
        cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON -DQM_REQUIRE_TESTS=ON \
        -DQM_PNG_SOURCE="$PWD/build-deps" || return 1
    qm_step "building it" cmake --build build-san -j"$(nproc)" || return 1
    ensure_display || return 1
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest_pass build-san 900
}

summary=() any_failed=0
run_pass() { # NAME FOLDER SWITCH FUNCTION: SWITCH names the variable that turns it off
    local name=$1 folder=$2 start=$SECONDS
    if [ -n "$3" ] && [ "${!3:-1}" != 1 ]; then
        summary+=("$(printf '%-10s %-11s skipped (%s=%s)' "$name" "$folder" "$3" "${!3}")")
        return
    fi
    echo "quillmoor: the $name pass ($folder)" >&2
    failed_tests=""
    if "$4"; then
        summary+=("$(printf '%-10s %-11s passed in %d s' "$name" "$folder" $((SECONDS - start)))")
    else
        any_failed=1
        summary+=("$(printf '%-10s %-11s FAILED in %d s%s' "$name" "$folder" $((SECONDS - start)) \
            "${failed_tests:+: $failed_tests}")")
    fi
}

run_pass desktop build/ "" desktop_pass
run_pass browser build-web/ QM_WEB_PASS browser_pass
run_pass sanitized build-san/ QM_SANITIZE_PASS sanitized_pass

echo "quillmoor: test summary ($SECONDS s in all)" >&2
for line in "${summary[@]}"; do echo "  $line" >&2; done
exit $any_failed
