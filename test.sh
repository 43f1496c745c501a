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
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
    read -r -t 20 num <&3 || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
    xvfb_pid=$(pgrep -n -x Xvfb || true)
    export DISPLAY=":$num"
fi

ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
