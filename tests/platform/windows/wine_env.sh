# wine_env.sh -- sourced by the Windows build's tests: a Wine of their own
#
# Each test run gets a fresh Wine prefix and HOME in a temporary folder, Wine's own
# messages silenced, and the game folder of the package copied there; on exit its Wine
# (that prefix's processes only) is ended and the folder removed.
# Needs: QM_SOURCE (the source tree). QM_DEADLINE (seconds, set below the test's time
# limit): past it the test's Wine is ended and the test fails, with its folder removed,
# rather than being killed by ctest with everything left behind.
set -euo pipefail
# Wine converts the game's captions and messages through the locale's character set, and
# xdotool matches names in it: without a UTF-8 locale the start-up question's caption is
# question marks. The tests name their locale rather than take the caller's.
export LC_ALL=C.UTF-8
unset LANGUAGE
qm_tmp=$(mktemp -d "${TMPDIR:-/tmp}/qm-wine.XXXXXX")
# The wineserver's socket folder goes where TMPDIR says, and the sound driver's where
# XDG_RUNTIME_DIR does: inside the test's folder too.
export WINEPREFIX=$qm_tmp/prefix HOME=$qm_tmp/home TMPDIR=$qm_tmp/tmp XDG_RUNTIME_DIR=$qm_tmp/run \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
qm_wine_cleanup() {
    [ -n "${qm_deadline_pid:-}" ] && kill "$qm_deadline_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    # wineserver -k returns once the server is told; its processes may still be ending.
    wineserver -w 2>/dev/null || true
    [ -n "${qm_xvfb_pid:-}" ] && kill "$qm_xvfb_pid" 2>/dev/null || true
    rm -rf "$qm_tmp"
}
trap qm_wine_cleanup EXIT
trap 'exit 1' TERM INT
if [ -n "${QM_DEADLINE:-}" ]; then
    # Ending the Wine returns the test from the command it waits in, so its TERM is taken.
    (
        sleep "$QM_DEADLINE" &
        trap 'kill $! 2>/dev/null; exit' TERM
        wait $!
        echo "wine_env: the test took longer than $QM_DEADLINE s; ending its Wine" >&2
        kill -TERM $$ 2>/dev/null
        wineserver -k 2>/dev/null
    ) &
    qm_deadline_pid=$!
fi
game=$qm_tmp/game
mkdir -p "$game"
cp -r "$QM_SOURCE/build-windows/package/." "$game/"
# With QM_PRIVATE_X=1: an X server of this test's own, so that its keys reach no other
# test's window (and no other test's keys reach its windows); its screen can be read
# from $qm_tmp/Xvfb_screen0.
if [ "${QM_PRIVATE_X:-0}" = 1 ] || [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself and says which: no race with a parallel test.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -fbdir "$qm_tmp" \
        3>"$qm_tmp/display" >/dev/null 2>&1 &
    qm_xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$qm_tmp/display" ] && break; sleep 0.1; done
    [ -s "$qm_tmp/display" ] || { echo "wine_env: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -1 "$qm_tmp/display")"
fi
# The prefix is made on first use (some seconds); made here, it is not counted in a run.
# Wine keeps the display it was started with, so this comes after choosing it.
wineboot -i >/dev/null 2>&1 || true
