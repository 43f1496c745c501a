#!/usr/bin/env bash
# build-deb.sh -- builds the Debian package (installing what it needs): the game in Release
# with Debian's hardening flags, its content, and everything the install carries, packed
# by CPack into dist/quillmoor_VERSION_ARCH.deb. Install it with
#   sudo apt install ./dist/quillmoor_VERSION_ARCH.deb
#
# Folders: build-deb/ (QM_DEB_BUILD names another); the package goes to dist/ (QM_DEB_OUT).
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
# shellcheck disable=SC2086
qm_ensure_packages $QM_BUILD_PACKAGES $QM_DEB_PACKAGES

build=${QM_DEB_BUILD:-build-deb}
out=${QM_DEB_OUT:-dist}
# The flags Debian builds its packages with, all of its hardening included: stack
# protector, fortified string functions, read-only relocations bound at start (its -O2
# comes before the Release flags, which win).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Debian's places for a game: the program in /usr/games, the game folder in
# /usr/share/games. No tests or benchmarks: ./test.sh runs those on its own build.
qm_step "configuring the package's build in $build" cmake -S . -B "$build" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DQM_DEBIAN_LAYOUT=ON \
    "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_CXX_FLAGS=$cflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
qm_step "building the game, its content and what the package carries" \
    cmake --build "$build" -j"$(nproc)"
rm -rf "$build/package"
qm_step "packing it with CPack" cpack --config "$build/CPackConfig.cmake" -B "$build/package"
debs=("$build"/package/quillmoor_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "build-deb.sh: CPack made no single package" >&2
    exit 1
fi
mkdir -p "$out"
deb=$out/$(basename "${debs[0]}")
mv "${debs[0]}" "$deb"
echo "build-deb.sh: $deb ($(du -k "$deb" | cut -f1) kB)" >&2
