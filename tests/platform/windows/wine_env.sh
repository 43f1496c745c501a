# wine_env.sh -- sourced by the Windows build's tests: a Wine of their own
#
# Each test run gets a fresh Wine prefix and HOME in a temporary folder, Wine's own
# messages silenced, and the game folder of the package copied there; on exit its Wine
# (that prefix's processes only) is ended and the folder removed.
# Needs: QM_SOURCE (the source tree).
set -euo pipefail
qm_tmp=$(mktemp -d "${TMPDIR:-/tmp}/qm-wine.XXXXXX")
export WINEPREFIX=$qm_tmp/prefix HOME=$qm_tmp/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
qm_wine_cleanup() {
    wineserver -k 2>/dev/null || true
    for _ in $(seq 50); do pgrep -f "WINEPREFIX=$WINEPREFIX" >/dev/null 2>&1 || break; sleep 0.1; done
    [ -n "${qm_xvfb_pid:-}" ] && kill "$qm_xvfb_pid" 2>/dev/null || true
    rm -rf "$qm_tmp"
}
trap qm_wine_cleanup EXIT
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
