#!/usr/bin/env bash
# version_test.sh VERSION PROGRAM DIST_BUILD -- the program says the project's version, and
# every release file names the same version and day: CHANGELOG.md's newest release, the
# AppStream release, the man page and the Debian changelog made from CHANGELOG.md.
set -euo pipefail
version=$1
program=$2
built=$3
src=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "version_test: $*" >&2; exit 1; }

out=$("$program" --version)
case $out in
"quillmoor $version" | "quillmoor $version (commit "[0-9a-f]*")") ;;
*) fail "quillmoor --version says \"$out\", not quillmoor $version" ;;
esac
# Built from a git checkout: the commit is one of its own (the build's, which may be
# older than HEAD when nothing was built since).
if git -C "$src" rev-parse HEAD >/dev/null 2>&1; then
    commit=$(sed -n 's/.*(commit \([0-9a-f]*\).*/\1/p' <<<"$out")
    if [ -z "$commit" ] || ! git -C "$src" cat-file -e "$commit^{commit}" 2>/dev/null; then
        fail "\"$out\" names no commit of this checkout"
    fi
fi

# The newest release in CHANGELOG.md: "## [1.0.0] - 2027-01-02".
read -r cl_version cl_date < <(sed -n 's/^## \[\([0-9][0-9.]*\)\] - \([0-9-]*\)$/\1 \2/p' \
    "$src/CHANGELOG.md" | head -1)
[ "$cl_version" = "$version" ] || fail "CHANGELOG.md's newest release is \"$cl_version\", not $version"
meta=$src/dist/io.github.quillmoor.Quillmoor.metainfo.xml
grep -m1 '<release ' "$meta" | grep -q "version=\"$version\" date=\"$cl_date\"" ||
    fail "the metainfo's newest release is not $version of $cl_date"
grep -q "^\.TH QUILLMOOR 6 $cl_date \"Quillmoor $version\"" "$src/dist/quillmoor.6" ||
    fail "the man page's .TH line does not say $cl_date and Quillmoor $version"
changelog=$(mktemp)
trap 'rm -f "$changelog"' EXIT
zcat "$built/changelog.gz" >"$changelog"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] ||
    fail "the Debian changelog's version is not $version"
[ "$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%F)" = "$cl_date" ] ||
    fail "the Debian changelog's date is not $cl_date"
# The docs name the zip and the package as this version's.
stale=$(grep -rnoE 'quillmoor(-[0-9][0-9.]*-windows\.zip|_[0-9][0-9.]*_[a-z0-9]+\.deb)' \
    "$src/README.md" "$src/docs" | grep -vF -e "quillmoor-$version-windows.zip" -e "quillmoor_${version}_" || true)
[ -z "$stale" ] || fail "the docs name another version's files: $stale"
echo "version_test: $out, released $cl_date"
