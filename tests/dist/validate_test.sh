#!/usr/bin/env bash
# validate_test.sh DIST_BUILD -- the release files pass their own validators: AppStream's
# and the desktop entry's, groff's strictest warnings and man's on the man page, and
# dpkg's parser on the Debian changelog made from CHANGELOG.md.
set -euo pipefail
built=$1
dist=$(cd "$(dirname "$0")/../../dist" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
appstreamcli validate --no-net "$dist/io.github.quillmoor.Quillmoor.metainfo.xml"
desktop-file-validate "$dist/io.github.quillmoor.Quillmoor.desktop"
LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z "$dist/quillmoor.6" 2>"$scratch/groff.txt"
[ ! -s "$scratch/groff.txt" ] || { cat "$scratch/groff.txt"; exit 1; }
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$dist/quillmoor.6" >"$scratch/man.txt" 2>"$scratch/warn.txt"
[ ! -s "$scratch/warn.txt" ] || { cat "$scratch/warn.txt"; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS" EXAMPLES; do
    grep -q "^$section\$" "$scratch/man.txt" || { echo "the man page has no $section"; exit 1; }
done
zcat "$built/changelog.gz" >"$scratch/changelog"
dpkg-parsechangelog -l "$scratch/changelog" --all >/dev/null 2>"$scratch/parse.txt"
[ ! -s "$scratch/parse.txt" ] || { cat "$scratch/parse.txt"; exit 1; }
echo "validate_test: metainfo, desktop entry, man page and changelog pass"
