#!/usr/bin/env bash
# figures.sh -- docs/figures.md and the screenshots, measured from a built tree
#
#   tools/figures.sh [--screens] [BUILD_DIR]        (default: build)
#
# Writes docs/screenshots/{title,stage1,stage2,stage3}.png (from the full-game demo,
# 480 pixels wide, 256 colours) and docs/figures.md: the full-game demo's timedemo on both
# backends (five OpenGL runs, for the longest frame), the start-up time, the peak memory,
# the share of a core the title and paced play take, and the benchmarks, each beside its
# target; then full screen at 1920 x 1080 and 2560 x 1440, paced play on two CPUs, the
# Windows build under Wine (when build-windows/ and Wine are there), 200 starts in a row,
# and the memory of a windowed run beside a peer game's at its menu (neverball, installed
# here when missing, the figure left out where it cannot be); then, for what has been
# built, the Windows build under Wine (./build-windows.sh), the page (./play-web.sh, and
# the browser's own figures when the browser tests' driver is installed) and the Debian
# package (./build-deb.sh). Every figure in figures.md comes from this run; the notes on
# where the time goes under the full-screen table are kept by hand in
# tools/figures-notes.md. --screens measures the full-screen section alone (about eight
# minutes) and puts it in place of the one docs/figures.md has.
#
# Run under taskset to measure on given CPUs: the game and its X servers take the
# script's CPUs, and "two CPUs" are the first two of them. QM_WINDOWS_PACKAGE names
# another Windows game folder than build-windows/package. Runs the windowed parts under an
# Xvfb of its own when no display is set. Needs the game, the content and the benchmarks
# built. Takes about sixteen minutes, most of it paced play of the whole demo and the
# windowed soak: the whole game twenty times over, for the memory.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
screens_only=0
if [ "${1:-}" = --screens ]; then
    screens_only=1
    shift
fi
build=$(cd "${1:-build}" && pwd)
game=$build/game
demo=$root/demos/full-game.demo
shots=$root/docs/screenshots

die() { echo "figures.sh: $*" >&2; exit 1; }
[ -x "$game/quillmoor" ] || die "no game in $game; build first (cmake --build $build)"
[ -f "$demo" ] || die "no $demo"
for b in stage_frame/qm_bench_stage_frame probe/qm_bench_probe; do
    [ -x "$build/bench/$b" ] || die "no $build/bench/$b; build the benchmarks first"
done
soak=$build/tests/soak/qm_tests_window_soak
[ -x "$soak" ] || die "no $soak; build the tests first"
# The peer game the memory is measured beside; only the figures need it.
. "$root/tools/deps.sh"
qm_ensure_packages $QM_FIGURES_PACKAGES ||
    echo "figures.sh: no $QM_FIGURES_PACKAGES: the memory is measured without the peer's beside it" >&2

tmp=$(mktemp -d)
xvfb_pid=""
extra_pids="" # what the functions at the end started: X servers, Wine's server, busy loops
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    for p in $extra_pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    n=70
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    [ -e "/tmp/.X11-unix/X$n" ] || die "Xvfb did not start"
    export DISPLAY=":$n"
fi

# The shrinking tool is small enough to build here, with the stb the game uses.
c++ -O2 -std=c++17 -I/usr/include/stb "$root/tools/png_shrink.cpp" -o "$tmp/png_shrink" -lm

run() { (cd "$game" && ./quillmoor "$@"); }

# The timedemo's lines, as "fps median p99 longest first peak".
timedemo() {
    awk '
        /frames per second/ { fps = $(NF - 3) }
        /frame times/ { med = $5; p99 = $9; longest = $12 }
        /first frame presented/ { first = $5; peak = $(NF - 1) }
        END { print fps, med, p99, longest, first, peak }'
}

# The share of a core a process takes from `skip` seconds after it starts, over `span`
# seconds of wall time (user and system time from /proc).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
cpu_share() {
    local pid=$1 skip=$2 span=$3 a b t0 t1 x0 x1
    sleep "$skip"
    a=$(cpu_ticks "$pid")
    x0=$([ -n "$xvfb_pid" ] && cpu_ticks "$xvfb_pid" || echo 0)
    t0=$(date +%s%N)
    sleep "$span"
    b=$(cpu_ticks "$pid")
    x1=$([ -n "$xvfb_pid" ] && cpu_ticks "$xvfb_pid" || echo 0)
    t1=$(date +%s%N)
    awk -v a="$a" -v b="$b" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" \
        -v hz="$(getconf CLK_TCK)" 'BEGIN { s = (t1 - t0) / 1e9
            printf "%.2f %.2f\n", (b - a) / hz / s, (x1 - x0) / hz / s }'
}

# "yes" when value op target holds.
meets() { awk -v v="$1" -v t="$3" -v op="$2" 'BEGIN {
    if (v == "") { print "?"; exit }
    ok = op == "<=" ? v + 0 <= t + 0 : v + 0 >= t + 0; print ok ? "yes" : "no" }'; }

# An X server of its own with a screen of WxH: its display in screen_display.
start_screen() {
    local f=$tmp/display.$1
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$f" >/dev/null 2>&1 &
    screen_pid=$!
    extra_pids="$extra_pids $screen_pid"
    for _ in $(seq 100); do [ -s "$f" ] && break; sleep 0.1; done
    [ -s "$f" ] || die "Xvfb at $1 did not start"
    screen_display=":$(head -1 "$f")"
}
stop_screen() { kill "$screen_pid" 2>/dev/null || true; wait "$screen_pid" 2>/dev/null || true; }

# The demo played at its pace with QM_FRAME_GAPS, its share of a core (and the X
# server's) over the play as cpu_share takes it, then "frames late longest-gap" from its end.
paced_play() { # display xpid cpus game-options...
    local display=$1 xpid=$2 cpus=$3 pid share
    shift 3
    (cd "$game" && DISPLAY=$display QM_FRAME_GAPS=1 exec taskset -c "$cpus" ./quillmoor "$@" \
        --playdemo "$demo") >/dev/null 2>"$tmp/gaps.txt" &
    pid=$!
    local keep=$xvfb_pid
    xvfb_pid=$xpid
    share=$(cpu_share "$pid" "$play_skip" "$play_span")
    xvfb_pid=$keep
    wait "$pid" || true
    echo "$share $(awk '/frames shown/ { print $5, $(NF - 1) }' "$tmp/gaps.txt")"
}

# The CPUs this script may run on, as a taskset list, and the first two of them.
script_cpus() { taskset -pc $$ | awk -F': ' '{ print $2 }'; }
first_two_cpus() {
    python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[:2])))'
}

full_screen_figures() { # WxH target-ms target-share
    local size=$1 ms=$2 share=$3 med longest first peak share_got late gap x
    start_screen "$size"
    (cd "$game" && DISPLAY=$screen_display /usr/bin/time -v -o "$tmp/fs_time.txt" \
        ./quillmoor --fullscreen --timedemo "$demo") 2>/dev/null >"$tmp/fs.txt"
    read -r _ med _ longest first _ < <(timedemo <"$tmp/fs.txt")
    peak=$(awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }' "$tmp/fs_time.txt")
    read -r share_got x late gap < <(paced_play "$screen_display" "$screen_pid" "$(script_cpus)" \
        --fullscreen)
    stop_screen
    local w=${size%x*} h=${size#*x}
    echo "| full screen $w × $h: median / longest frame, the first included | $med / $longest ms | ≤ $ms ms | $(meets "$longest" "<=" "$ms") |"
    echo "| full screen $w × $h: first title frame after start | $first ms | ≤ 300 ms | $(meets "$first" "<=" 300) |"
    echo "| full screen $w × $h: share of a core, paced play (Xvfb itself $x) | $share_got | ≤ $share | $(meets "$share_got" "<=" "$share") |"
    echo "| full screen $w × $h: paced frames half a frame late / longest gap | $late / $gap ms | 0 | $(meets "$late" "<=" 0) |"
    # What full screen needs beyond a window: the screen's picture in the X server's shared
    # memory, and the offscreen picture with its depth and the copy read back, 4 bytes a pixel.
    local need added
    need=$(awk -v w="$w" -v h="$h" 'BEGIN { printf "%.1f", (w * h + 3 * 640 * 480) * 4 / 1048576 }')
    added=$(awk -v a="$peak" -v b="$g_peak" 'BEGIN { printf "%.1f", a - b }')
    echo "| full screen $w × $h: peak memory (windowed $g_peak MB): added / what its pictures take | $peak MB: $added / $need MB | ≤ $need MB | $(meets "$added" "<=" "$need") |"
}

two_cpu_figures() {
    local cpus share x late gap
    cpus=$(first_two_cpus)
    read -r share x late gap < <(paced_play "$DISPLAY" "${xvfb_pid:-}" "$cpus" --window)
    echo "| two CPUs ($cpus): share of a core, paced play in a window / frames half a frame late / longest gap | $share / $late / $gap ms | 0 late | $(meets "$late" "<=" 0) |"
}

# The Windows build's timedemo under Wine (wined3d on the same OpenGL), three runs in a
# prefix of its own kept by one Wine server: the first title frame and the longest frame
# after the first, the slowest of the runs.
wine_figures() {
    local pkg=${QM_WINDOWS_PACKAGE:-$root/build-windows/package}
    if [ ! -x "$pkg/quillmoor.exe" ] || ! command -v wine >/dev/null; then
        echo "| Wine | not measured: no build-windows/package (./build-windows.sh) or no Wine | | |"
        return
    fi
    local w=$tmp/wine firsts="" worst=0 first_worst=0
    mkdir -p "$w/home" "$w/prefix"
    cp -r "$pkg" "$w/game"
    cp "$demo" "$w/game/"
    (
        export WINEPREFIX=$w/prefix HOME=$w/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        wineserver -p # one server for all the runs, started before the prefix is made
        wineboot -i >/dev/null 2>&1 || true
        cd "$w/game"
        for i in 1 2 3; do
            wine quillmoor.exe --window --timedemo full-game.demo >"$w/td$i.txt" 2>/dev/null || true
        done
        wineserver -k
    )
    for i in 1 2 3; do
        local f a
        f=$(awk '/first frame presented/ { print $5 }' "$w/td$i.txt")
        a=$(awk '/slow frame/ { n = $4; sub(":", "", n); if (n != 1) { v = $5; if (v > m) m = v } }
            END { print m + 0 }' "$w/td$i.txt")
        firsts="$firsts${firsts:+ / }$f"
        first_worst=$(awk -v a="$f" -v b="$first_worst" 'BEGIN { print (a > b ? a : b) }')
        worst=$(awk -v a="$a" -v b="$worst" 'BEGIN { print (a > b ? a : b) }')
    done
    echo "| Wine: first title frame after start, three runs ($firsts ms) | $first_worst ms | ≤ 300 ms | $(meets "$first_worst" "<=" 300) |"
    echo "| Wine: longest timedemo frame after the first, slowest of three runs | $worst ms | ≤ 16.7 ms | $(meets "$worst" "<=" 16.7) |"
}

# 200 starts in a row, windowed, one frame each, with start-up's log on (QM_STARTUP_LOG=1
# prints its steps when one takes over a second); then 20 with every CPU kept busy.
start_figures() {
    local i t0 t1 busy="" p
    : >"$tmp/starts.txt"
    : >"$tmp/slow_starts.txt"
    starts_run() { # count file
        for i in $(seq "$1"); do
            t0=$(date +%s%N)
            (cd "$game" && QM_STARTUP_LOG=1 ./quillmoor --window --frames 1) >/dev/null 2>"$tmp/start_log.txt" || true
            t1=$(date +%s%N)
            echo $(((t1 - t0) / 1000000)) >>"$2"
            if grep -q "slow" "$tmp/start_log.txt"; then cat "$tmp/start_log.txt" >>"$tmp/slow_starts.txt"; fi
        done
    }
    starts_run 200 "$tmp/starts.txt"
    for c in $(python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))'); do
        taskset -c "$c" sh -c 'while :; do :; done' &
        busy="$busy $!"
        extra_pids="$extra_pids $!"
    done
    : >"$tmp/busy_starts.txt"
    starts_run 20 "$tmp/busy_starts.txt"
    for p in $busy; do kill "$p" 2>/dev/null || true; done
    spread() { sort -n "$1" | awk '{ a[NR] = $1 } END { printf "%d / %d", a[int(NR / 2) + 1], a[NR] }'; }
    slow=$(awk '$1 > 1000' "$tmp/starts.txt" "$tmp/busy_starts.txt" | wc -l)
    echo "| 200 starts, window, one frame: median / slowest, whole process | $(spread "$tmp/starts.txt") ms | | |"
    echo "| 20 more with every CPU busy: median / slowest | $(spread "$tmp/busy_starts.txt") ms | | |"
    echo "| starts over a second (their steps below) | $slow | 0 | $(meets "$slow" "<=" 0) |"
}

# A windowed run's memory at its title beside the peer's at its menu, in the same run,
# both after 6 s: resident in all and the game's own anonymous memory.
memory_figures() {
    local pid rss anon file lib peer="" peer_file="" ratio=""
    # Resident in all, its file pages, its anonymous ones, and of those the pages of the
    # libraries' own data that the loader wrote (relocations), in MB.
    memory_of() {
        awk '/^VmRSS/ { r = $2 } /^RssFile/ { f = $2 } /^RssAnon/ { a = $2 }
            END { printf "%.1f %.1f %.1f", r / 1024, f / 1024, a / 1024 }' "/proc/$1/status"
        awk '/^[0-9a-f]+-[0-9a-f]+ / { lib = $6 ~ /\.so/ } /^Anonymous:/ && lib { s += $2 }
            END { printf " %.1f\n", s / 1024 }' "/proc/$1/smaps"
    }
    (cd "$game" && exec ./quillmoor --window --frames 600) >/dev/null 2>&1 &
    pid=$!
    sleep 6
    read -r rss file anon lib < <(memory_of "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ -x /usr/games/neverball ]; then
        mkdir -p "$tmp/peer"
        HOME=$tmp/peer /usr/games/neverball >/dev/null 2>&1 &
        pid=$!
        sleep 6
        read -r peer peer_file _ _ < <(memory_of "$pid")
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        ratio=$(awk -v a="$rss" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')
    else
        echo "figures.sh: no /usr/games/neverball: the memory is measured without the peer's beside it" >&2
    fi
    echo "| memory at the title, window: resident (the peer neverball at its menu ${peer:-not installed} MB, of it file pages ${peer_file:-?} MB) | $rss MB, of it file pages $file MB (${ratio:-?} of the peer's) | ≤ 0.9 of it | $(meets "$ratio" "<=" 0.9) |"
    echo "| memory at the title, window: the process's anonymous memory (of it the libraries' relocated data) | $anon MB ($lib MB) | ≤ 40 MB | $(meets "$anon" "<=" 40) |"
}

# Full screen, two CPUs, Wine, repeated starts and the memory beside a peer: the section
# --screens measures alone.
screens_section() {
    echo "## Full screen, two CPUs, Wine, repeated starts and memory"
    echo
    local at
    at=$(git -C "$root" rev-parse --short=12 HEAD 2>/dev/null || echo "no git")
    git -C "$root" diff --quiet HEAD 2>/dev/null || at="$at, with local changes"
    echo "Measured on $(date -u +%F) from the tree at commit $at, on CPUs $(script_cpus) of this"
    echo "machine, the X servers and Wine on the same ones."
    echo
    echo "| figure | measured | target | met |"
    echo "|---|---|---|---|"
    full_screen_figures 1920x1080 16.7 1
    full_screen_figures 2560x1440 25 1.5
    two_cpu_figures
    wine_figures
    start_figures
    memory_figures
    if [ -s "$tmp/slow_starts.txt" ]; then
        echo
        echo "The slow starts' steps:"
        echo
        sed 's/^/    /' "$tmp/slow_starts.txt"
    fi
    echo
    cat "$root/tools/figures-notes.md"
}

# Where each stage is, from a headless trace: a frame three quarters into the
# part of the stage that is not fading, when its candles burn and its door rises.
run --headless --playdemo "$demo" --trace "$tmp/trace.jsonl" \
    --trace-only currentScene,fadeAlpha,stageNo >/dev/null 2>&1
read -r s1 s2 s3 play0 play1 < <(awk -f "$root/tools/stage-frames.awk" "$tmp/trace.jsonl")
# Paced play is measured from a second into stage 1 to a second before the end of stage 3.
play_skip=$(awk -v f="$play0" 'BEGIN { printf "%.1f", f / 60 + 1.3 }')
play_span=$(awk -v a="$play0" -v b="$play1" 'BEGIN { printf "%.1f", (b - a) / 60 - 2 }')

if [ "$screens_only" = 1 ]; then
    # The windowed peak the full-screen ones are set beside, then the section in place of
    # the one docs/figures.md has.
    [ -f "$root/docs/figures.md" ] || die "no docs/figures.md to put the section in; run without --screens"
    (cd "$game" && /usr/bin/time -v -o "$tmp/time.txt" ./quillmoor --window --timedemo "$demo") \
        >/dev/null 2>&1
    g_peak=$(awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }' "$tmp/time.txt")
    screens_section >"$tmp/screens.md"
    awk -v part="$tmp/screens.md" '
        /^## / { skipping = 0 }
        /^## Full screen, two CPUs/ { while ((getline l < part) > 0) print l; print ""; skipping = 1; done = 1; next }
        /^## Windows$/ && !done { while ((getline l < part) > 0) print l; print ""; done = 1 }
        !skipping { print }' "$root/docs/figures.md" >"$tmp/figures.md"
    mv "$tmp/figures.md" "$root/docs/figures.md"
    echo "figures.sh: wrote its full-screen section into docs/figures.md" >&2
    exit 0
fi

# The pictures: the title once its prompt has faded in, the stages from the demo.
mkdir -p "$shots"
run --window --frames 50 --screenshot "50:$tmp/title.png" >/dev/null 2>&1
run --window --timedemo "$demo" --screenshot "$s1:$tmp/stage1.png" \
    --screenshot "$s2:$tmp/stage2.png" --screenshot "$s3:$tmp/stage3.png" >/dev/null 2>&1
for p in title stage1 stage2 stage3; do
    [ -f "$tmp/$p.png" ] || die "the game saved no $p picture"
    "$tmp/png_shrink" "$tmp/$p.png" "$shots/$p.png" 480
done

run --headless --timedemo "$demo" 2>/dev/null >"$tmp/headless.txt"
# On a virtual machine the host may hold back CPU time ("steal"), which slows the
# software renderer's threads; the OpenGL run's share is printed beside its figures.
steal_ticks() { awk '$1 == "cpu" { print $9 + 0 }' /proc/stat 2>/dev/null || echo 0; }
read -r h_fps h_med h_p99 h_max _ h_peak < <(timedemo <"$tmp/headless.txt")
steal0=$(steal_ticks)
start_ns=$(date +%s%N)
if [ -x /usr/bin/time ]; then
    (cd "$game" && /usr/bin/time -v -o "$tmp/time.txt" ./quillmoor --window --timedemo "$demo") \
        2>/dev/null >"$tmp/gl.txt"
else
    run --window --timedemo "$demo" 2>/dev/null >"$tmp/gl.txt"
fi
read -r g_fps g_med g_p99 g_max g_first g_peak < <(timedemo <"$tmp/gl.txt")
# Four more OpenGL runs for the longest frame: the slow frames come at different places
# each run. The slowest frame of all, with where its time went.
g_runs="$g_max"
g_worst="$g_max"
g_worst_line=$(grep -m1 'slow frame' "$tmp/gl.txt" || true)
for i in 2 3 4 5; do
    (cd "$game" && /usr/bin/time -v -o "$tmp/time$i.txt" ./quillmoor --window --timedemo "$demo") \
        2>/dev/null >"$tmp/gl$i.txt"
    read -r _ _ _ m _ _ < <(timedemo <"$tmp/gl$i.txt")
    g_runs="$g_runs / $m"
    if awk -v a="$m" -v b="$g_worst" 'BEGIN { exit !(a > b) }'; then
        g_worst=$m
        g_worst_line=$(grep -m1 'slow frame' "$tmp/gl$i.txt" || true)
    fi
done
steal=$(awk -v a="$steal0" -v b="$(steal_ticks)" -v t0="$start_ns" -v t1="$(date +%s%N)" \
    -v hz="$(getconf CLK_TCK)" -v n="$(nproc)" \
    'BEGIN { s = (t1 - t0) / 1e9; if (s > 0) printf "%.0f", 100 * (b - a) / (hz * n * s) }')
# The frames that load stage 1, 2 and 3, as "a / b / c" in ms, and the longest of them.
g_loads=$(awk '/frames that load a stage/ {
        n = split($0, parts, "(")
        for (i = 2; i <= n; i++) out = out (out == "" ? "" : " / ") sprintf("%.1f", parts[i] + 0)
        print out }' "$tmp/gl.txt")
g_load_max=$(echo "$g_loads" | tr '/' '\n' | sort -g | tail -1)
if [ -f "$tmp/time.txt" ]; then
    g_peak=$(awk '/Maximum resident set size/ { v = $NF > v ? $NF : v }
        END { printf "%.1f", v / 1024 }' "$tmp"/time*.txt)
fi

# The title at 60 frames a second, after its first two seconds; then the demo played at
# its pace, from a second into stage 1 to a second before the end of stage 3.
(cd "$game" && exec ./quillmoor --window --frames 900) >/dev/null 2>&1 &
pid=$!
read -r title_cpu title_x < <(cpu_share "$pid" 2 10)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
(cd "$game" && exec ./quillmoor --window --playdemo "$demo") >/dev/null 2>&1 &
pid=$!
read -r play_cpu play_x < <(cpu_share "$pid" "$play_skip" "$play_span")
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
xvfb_note=""
if [ -n "$xvfb_pid" ]; then xvfb_note="; Xvfb itself $title_x / $play_x"; fi

# The whole game twenty times over in a window (about 109,000 frames), the memory read at
# the same places of every game from the second on: its growth fitted over 100,000 frames,
# and the last game against the second, in kB.
QM_WINDOW_SOAK_GAMES=20 "$soak" >"$tmp/soak.txt" 2>&1 || true
read -r soak_frames soak_fit soak_end < <(sed -n \
    's/^window soak: [0-9]* games, \([0-9]*\) frames,.*(\(-\{0,1\}[0-9]*\) kB over 100,000 frames), the last game \(-\{0,1\}[0-9]*\) kB .*/\1 \2 \3/p' \
    "$tmp/soak.txt")
[ -n "${soak_end:-}" ] || die "the windowed soak gave no figures: $(tail -5 "$tmp/soak.txt")"
soak_most=$(awk -v a="$soak_fit" -v b="$soak_end" 'BEGIN { print (a > b ? a : b) }')

# Benchmarks: a stage-3 frame, the stage set-ups, and the probe against the loop over all faces.
bench() { "$build/bench/$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_filter="$2" 2>/dev/null; }
# The median of a benchmark in microseconds.
median_us() {
    awk -v name="$1" 'index($1, name) == 1 && $1 ~ /_median$/ {
        v = $2; u = $3
        if (u == "ns") v /= 1000; else if (u == "ms") v *= 1000; else if (u == "s") v *= 1e6
        printf "%.3f", v }'
}
bench stage_frame/qm_bench_stage_frame 'BM_WorkshopFrame|BM_StageLoad' >"$tmp/stage_bench.txt"
frame3=$(median_us BM_WorkshopFrame <"$tmp/stage_bench.txt")
load_ms=""
ahead_ms=""
for s in 1 2 3; do
    v=$(median_us "BM_StageLoad/$s" <"$tmp/stage_bench.txt")
    load_ms="$load_ms${load_ms:+ / }$(awk -v v="$v" 'BEGIN { printf "%.1f", v / 1000 }')"
    v=$(median_us "BM_StageLoadReadAhead/$s" <"$tmp/stage_bench.txt")
    ahead_ms="$ahead_ms${ahead_ms:+ / }$(awk -v v="$v" 'BEGIN { printf "%.2f", v / 1000 }')"
done
bench probe/qm_bench_probe 'BM_Probe|BM_ReadTextX' >"$tmp/probe_bench.txt"
read_mbs=$(awk '$1 == "BM_ReadTextX_median" { for (i = 1; i <= NF; i++) if ($i ~ /^bytes_per_second=/) {
        v = $i; sub(/bytes_per_second=/, "", v); u = substr(v, length(v) - 2, 1)
        v += 0; if (u == "k") v /= 1000; else if (u == "G") v *= 1000
        printf "%.0f", v } }' "$tmp/probe_bench.txt")
lab_tree=$(median_us BM_ProbeLabyrinthTree <"$tmp/probe_bench.txt")
lab_all=$(median_us BM_ProbeLabyrinthAllFaces <"$tmp/probe_bench.txt")
s3_tree=$(median_us BM_ProbeStage3Tree <"$tmp/probe_bench.txt")
s3_all=$(median_us BM_ProbeStage3AllFaces <"$tmp/probe_bench.txt")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.0f", a / b }'; }
lab_x=$(ratio "$lab_all" "$lab_tree")
s3_x=$(ratio "$s3_all" "$s3_tree")
frames=$(awk '/frames per second/ { print $2 }' "$tmp/headless.txt")
us() { awk -v v="$1" 'BEGIN { printf "%.2f", v }'; }

cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
renderer=$(glxinfo -B 2>/dev/null | awk -F': ' '/OpenGL renderer/ { print $2 }' || true)
out=$tmp/figures.md
exec 3>&1 >"$out"
commit=$(git -C "$root" rev-parse --short=12 HEAD 2>/dev/null || echo "no git")
echo "# Figures"
echo
echo "Written whole by \`tools/figures.sh\` on $(date -u +%F), from the tree at commit $commit: run it"
echo "again to bring them up to date; none of them is kept by hand."
echo
echo "## What a player sees"
echo
echo "The title, and each stage three quarters of the way through the full-game demo, when"
echo "its candles burn and its door rises."
echo
echo "| | |"
echo "|---|---|"
echo "| ![The title](screenshots/title.png) | ![Stage 1](screenshots/stage1.png) |"
echo "| ![Stage 2](screenshots/stage2.png) | ![Stage 3](screenshots/stage3.png) |"
echo
echo "## Linux"
echo
echo "The full-game demo ($frames frames) on $(nproc) × ${cpu:-an unknown CPU}; OpenGL ${renderer:+on $renderer }under Xvfb${steal:+; the host held back $steal % of the CPU time during the OpenGL run}."
echo
echo "| figure | measured | target | met |"
echo "|---|---|---|---|"
echo "| headless: frames per second | $h_fps | | |"
echo "| headless: median / 99th percentile / longest frame | $h_med / $h_p99 / $h_max ms | | |"
echo "| headless: a stage-3 frame (benchmark median) | $(us "$frame3") µs | ≤ 50 µs | $(meets "$frame3" "<=" 50) |"
echo "| OpenGL: frames per second | $g_fps | | |"
echo "| OpenGL: median frame | $g_med ms | ≤ 4 ms | $(meets "$g_med" "<=" 4) |"
echo "| OpenGL: 99th percentile / longest frame | $g_p99 / $g_max ms | | |"
echo "| OpenGL: longest frame over five runs ($g_runs ms) | $g_worst ms | ≤ 16.7 ms | $(meets "$g_worst" "<=" 16.7) |"
echo "| OpenGL: the frames that load stage 1 / 2 / 3 | $g_loads ms | ≤ 16 ms | $(meets "$g_load_max" "<=" 16) |"
echo "| stage set-up 1 / 2 / 3 (benchmark median, headless), files read cold / read ahead as in the game | $load_ms ms, $ahead_ms ms | | |"
echo "| first title frame presented after start (OpenGL) | $g_first ms | ≤ 300 ms | $(meets "$g_first" "<=" 300) |"
echo "| peak memory (OpenGL runs; headless $h_peak MB) | $g_peak MB | ≤ 110 MB | $(meets "$g_peak" "<=" 110) |"
echo "| memory in a window, the whole game 20 times ($soak_frames frames) from the second game: growth fitted over 100,000 frames / the last game against the second | $soak_fit / $soak_end kB | ≤ 2048 kB | $(meets "$soak_most" "<=" 2048) |"
echo "| share of a core: the title at 60 Hz / paced play of the three stages (OpenGL$xvfb_note) | $title_cpu / $play_cpu | ≤ 0.25 / ≤ 1 | $(meets "$title_cpu" "<=" 0.25) / $(meets "$play_cpu" "<=" 1) |"
echo "| probe, labyrinth / stage 3 (median) | $(us "$lab_tree") / $(us "$s3_tree") µs | ≤ 0.5 µs | $(meets "$(awk -v a="$lab_tree" -v b="$s3_tree" 'BEGIN { print (a > b ? a : b) }')" "<=" 0.5) |"
echo "| X reader, text (benchmark median) | $read_mbs MB/s | ≥ 50 MB/s | $(meets "$read_mbs" ">=" 50) |"
echo "| probe against the loop over all faces | ${lab_x}× / ${s3_x}× faster | ≥ 10× | $(meets "$(awk -v a="$lab_x" -v b="$s3_x" 'BEGIN { print (a < b ? a : b) }')" ">=" 10) |"
echo
echo "The slowest OpenGL frame of the five runs: ${g_worst_line#timedemo: slow frame }"

echo
screens_section
# MB with two decimals, of a file's size in bytes.
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.2f", b / 1e6 }'; }
version=$(sed -n 's/^project(quillmoor VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

# Windows, under Wine: the zip build-windows.sh packed, and the same timedemo.
zip=$root/dist/quillmoor-$version-windows.zip
exe=$root/build-windows/package/quillmoor.exe
echo
echo "## Windows"
echo
if [ -f "$zip" ] && [ -f "$exe" ] && command -v wine >/dev/null; then
    export WINEPREFIX=$tmp/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wine_run() { (cd "$root/build-windows/package" && HOME=$tmp wine ./quillmoor.exe "$@" 2>/dev/null | tr -d '\r'); }
    read -r w_fps w_med w_p99 w_max _ _ < <(wine_run --headless --timedemo "$demo" | timedemo)
    read -r d_fps d_med d_p99 d_max d_first _ < <(wine_run --window --timedemo "$demo" | timedemo)
    wineserver -k 2>/dev/null || true
    echo "The same demo under Wine $(wine --version 2>/dev/null | sed 's/^wine-//'), on the same machine and Xvfb."
    echo
    echo "| figure | measured |"
    echo "|---|---|"
    echo "| the zip / quillmoor.exe in it | $(mb "$zip") / $(mb "$exe") MB |"
    echo "| headless: frames per second | $w_fps |"
    echo "| headless: median / 99th percentile / longest frame | $w_med / $w_p99 / $w_max ms |"
    echo "| Direct3D 9: frames per second | $d_fps |"
    echo "| Direct3D 9: median / 99th percentile / longest frame | $d_med / $d_p99 / $d_max ms |"
    echo "| Direct3D 9: first title frame presented after start | $d_first ms |"
else
    echo "Not measured: no $(basename "$zip") (./build-windows.sh) or no Wine."
fi

# The page: what it downloads (the compressed copy where the server has one), and the
# browser's own figures when its driver is installed.
web=$root/build-web
echo
echo "## The page"
echo
if [ -f "$web/quillmoor.wasm" ]; then
    echo "What a browser downloads, compressed where that helps (\`tools/serve-web.py\` sends the"
    echo ".gz copy where there is one):"
    echo
    echo "| file | MB |"
    echo "|---|---|"
    total=0
    for f in index.html help.html quillmoor.js quillmoor.wasm quillmoor.data TitleBGM.ogg StageBGM.ogg; do
        [ -f "$web/$f" ] || continue
        served=$web/$f
        [ -f "$web/$f.gz" ] && served=$web/$f.gz
        echo "| $f | $(mb "$served") |"
        total=$((total + $(stat -c %s "$served")))
    done
    echo "| all | $(awk -v b="$total" 'BEGIN { printf "%.2f", b / 1e6 }') |"
    if [ -d "$root/tests/platform/web/node_modules/playwright-core" ] && command -v chromium >/dev/null; then
        echo
        echo "In Debian's Chromium, headless with software WebGL 2 (\`node tests/platform/web/figures.mjs\`):"
        echo
        echo '```'
        # The list of late frames is left to a run of figures.mjs itself.
        (cd "$root" && node tests/platform/web/figures.mjs "$web" 2>/dev/null | grep -v '^late frames \[') ||
            echo "(figures.mjs failed)"
        echo '```'
        echo
        echo "On a touch phone's screen (390 × 844 in portrait, three device pixels a CSS pixel:"
        echo "\`QM_PHONE=portrait\`), the first title frame and paced play:"
        echo
        echo '```'
        (cd "$root" && QM_PHONE=portrait QM_FIGURES=title,paced node tests/platform/web/figures.mjs "$web" 2>/dev/null |
            grep -v '^late frames \[') || echo "(figures.mjs failed)"
        echo '```'
    else
        echo
        echo "The browser's own figures: not measured (no Chromium, or the browser tests' driver is"
        echo "not installed: npm ci --prefix tests/platform/web)."
    fi
else
    echo "Not measured: no page in build-web/ (./play-web.sh builds it)."
fi

# The Debian package.
echo
echo "## The Debian package"
echo
debs=("$root"/dist/quillmoor_"$version"_*.deb)
deb=${debs[0]}
if [ -f "$deb" ]; then
    echo "$(basename "$deb"): $(mb "$deb") MB, $(dpkg-deb -f "$deb" Installed-Size) kB installed."
else
    echo "Not measured: no package in dist/ (./build-deb.sh)."
fi

exec >&3 3>&-
mv "$out" "$root/docs/figures.md"
echo "figures.sh: wrote docs/figures.md and docs/screenshots/" >&2
