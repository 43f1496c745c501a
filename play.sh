#!/usr/bin/env bash
# play.sh -- builds Quillmoor (installing what it needs) and starts the game.
# Arguments go to the game, for example: ./play.sh --window
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
# shellcheck disable=SC2086
qm_ensure_packages $QM_BUILD_PACKAGES
qm_build
cd build/game
exec ./quillmoor "$@"
