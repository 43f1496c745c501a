#!/usr/bin/env bash
# keys_test.sh HELP_HTML PROGRAM -- the notes for players name every key and button the game
# answers to, and the man page every option the program takes.
#
# The keys are read from the game's keys (GAME_... in platform/keys.h, the frame's and the
# player's own, each by its default key) and the controller inputs the default map binds
# (platform/shared/keys.cpp); the backends' own keys (the full-screen switch, the start-up
# question's) are listed here. The page's help
# (HELP_HTML, the README's Playing section) must name each key in bold; the man page's
# KEYS section must name each of them too. The options are those of PROGRAM --help.
set -euo pipefail
help=$1
program=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
problems=()
[ -f "$help" ] || { echo "keys_test: no $help (the page's help, which needs cmark)" >&2; exit 1; }

# What each game key's default key is called in the notes. The menus' own back has only
# the controller's east button: on the keyboard Escape (GAME_BACK) backs out of a menu.
declare -A key_name=(
    [GAME_START]=Enter [GAME_BACK]=Escape [GAME_WALK_LEFT]=← [GAME_WALK_UP]=↑
    [GAME_WALK_RIGHT]=→ [GAME_WALK_DOWN]=↓ [GAME_CAMERA_LEFT]=A [GAME_CAMERA_RIGHT]=D
    [GAME_TILT_DOWN]=S [GAME_TILT_UP]=W [GAME_JUMP]=X [GAME_FIRE]=Z [GAME_PAUSE]=P
    [GAME_STAGE_PAUSE]=Start [GAME_HUD]=H [GAME_MUTE]=M [GAME_HELP]=F1 [GAME_EFFECTS_UP]=+
    [GAME_EFFECTS_DOWN]=− [GAME_MUSIC_UP]=] [GAME_MUSIC_DOWN]=[ [GAME_OPTIONS]=O [GAME_WATCH]=V
    [GAME_MENU_UP]=↑ [GAME_MENU_DOWN]=↓ [GAME_MENU_LEFT]=← [GAME_MENU_RIGHT]=→
    [GAME_MENU_OK]=Enter [GAME_MENU_BACK]=Escape
)
codes=$(sed -n '/^enum GameKey {/,/^};/p' "$src/platform/keys.h" | grep -oE '^\s*GAME_[A-Z0-9_]+' |
    tr -d ' ' | grep -vxE 'GAME_FRAME_KEYS|GAME_KEY_COUNT' | sort -u)
[ -n "$codes" ] || { echo "keys_test: no game keys (enum GameKey) found in platform/keys.h" >&2; exit 1; }
keys=(F11 Alt+Enter Y N Tab)
for code in $codes; do
    if [ -z "${key_name[$code]:-}" ]; then
        problems+=("the game answers to $code, which this test does not know: name it in the notes and here")
    else
        keys+=("${key_name[$code]}")
    fi
done

# The controller: each input the default map binds, as the notes call it.
declare -A pad_name=(
    [LEFT_STICK]="left stick" [RIGHT_STICK]="right stick" [DPAD]=d-pad
    [SOUTH]=south [EAST]=east [WEST]=west [NORTH]=north [START]=Start [BACK]=Back
)
inputs=$(grep -oE 'KEY_PAD \+ PAD_[A-Z_]+' "$src/platform/shared/keys.cpp" |
    sed -E 's/^KEY_PAD \+ PAD_//; s/_(UP|DOWN|LEFT|RIGHT)$//' | sort -u)
[ -n "$inputs" ] || { echo "keys_test: no controller inputs (KEY_PAD + PAD_...) found in platform/shared/keys.cpp" >&2; exit 1; }
buttons=()
for f in $inputs; do
    if [ -z "${pad_name[$f]:-}" ]; then
        problems+=("the controller's $f holds a game key, which this test does not know: name it in the notes and here")
    else
        buttons+=("${pad_name[$f]}")
    fi
done
mapfile -t buttons < <(printf '%s\n' "${buttons[@]}" | sort -u)

# The page's help: every key in bold, every button named.
grep -o '<strong>[^<]*</strong>' "$help" | sed 's/<[^>]*>//g' | sort -u >"$scratch/bold.txt"
text=$(sed 's/<[^>]*>//g' "$help" | tr '\n' ' ')
for k in "${keys[@]}"; do
    grep -qxF -- "$k" "$scratch/bold.txt" || problems+=("the page's help does not name the key $k in bold")
done
for b in "${buttons[@]}"; do
    [[ $text == *"$b"* ]] || problems+=("the page's help does not name the controller's $b")
done

# The man page's KEYS section, as man shows it (its minus sign as -).
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$src/dist/quillmoor.6" 2>/dev/null |
    sed -n '/^KEYS$/,/^[A-Z]/p' | sed 's/−/-/g; s/‐/-/g' >"$scratch/keys.txt"
tr -s ' ,;:().\t' '\n' <"$scratch/keys.txt" | sort -u >"$scratch/words.txt"
for k in "${keys[@]}"; do
    case $k in
    ← | ↑ | → | ↓) grep -q "Arrow keys" "$scratch/keys.txt" || problems+=("the man page has no arrow keys") ;;
    −) grep -qxF -- "-" "$scratch/words.txt" || problems+=("the man page does not name the key -") ;;
    *) grep -qxF -- "$k" "$scratch/words.txt" || problems+=("the man page does not name the key $k") ;;
    esac
done
for b in "${buttons[@]}"; do
    grep -qF -- "$b" "$scratch/keys.txt" || problems+=("the man page does not name the controller's $b")
done

# Every option of --help in the man page's OPTIONS, and no other.
"$program" --help | grep -oE '^  --[a-z-]+' | tr -d ' ' | sort -u >"$scratch/options.txt"
sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$src/dist/quillmoor.6" | grep -E '^\.BI? ' |
    grep -oE '^\.BI? \\-\\-[a-z\\-]+' | sed -E 's/^\.BI? //; s/\\-/-/g' | sort -u >"$scratch/man_options.txt"
while read -r o; do
    problems+=("the man page's OPTIONS do not match --help: $o")
done < <(comm -3 "$scratch/options.txt" "$scratch/man_options.txt")

if [ ${#problems[@]} -gt 0 ]; then
    printf 'keys_test: %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "keys_test: ${#keys[@]} keys, ${#buttons[@]} controller inputs and $(wc -l <"$scratch/options.txt") options in the notes and the man page"
