#!/usr/bin/env bash
# play.sh -- builds Quillmoor (installing what it needs) and starts the game. Only the game
# and its content are built; ./test.sh builds the tests and benchmarks.
# Arguments go to the game, for example: ./play.sh --window
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
# shellcheck disable=SC2086
qm_ensure_packages $QM_BUILD_PACKAGES
qm_configure
qm_step "building the game" cmake --build build -j"$(nproc)" --target quillmoor
qm_step "building its meshes, textures and sounds" cmake --build build -j"$(nproc)" --target game_content
echo "quillmoor: starting build/game/quillmoor $*" >&2
cd build/game
exec ./quillmoor "$@"
