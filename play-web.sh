#!/usr/bin/env bash
# play-web.sh -- builds the browser version of Quillmoor into build-web/ (installing what
# it needs) and serves it on this machine; open the address it prints.
# An argument picks the port, for example: ./play-web.sh 9000
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
# shellcheck disable=SC2086
qm_ensure_packages $QM_BUILD_PACKAGES $QM_WEB_PACKAGES
qm_build_web
echo "quillmoor: serving build-web/ (Ctrl-C stops it); open this address in a browser:" >&2
exec python3 tools/serve-web.py build-web "${1:-8080}"
