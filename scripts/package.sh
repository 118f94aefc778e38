#!/usr/bin/env bash
# Builds a Release tree in build-package/ (or $BUILD_DIR) with Debian's hardening flags
# and makes the .deb from it with CPack. Prints the package's path, and only that, on stdout.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build-package}

# The distribution's own flags (fortify, stack protector, relro, bindnow), minus debug
# info: the package ships a stripped binary and no debug symbols.
flags() {
  DEB_BUILD_MAINT_OPTIONS="hardening=+all" DEB_CFLAGS_MAINT_STRIP="-g" DEB_CXXFLAGS_MAINT_STRIP="-g" \
    dpkg-buildflags --get "$1" | sed "s|-ffile-prefix-map=[^ ]*|-ffile-prefix-map=$root=.|"
}
cppflags=$(flags CPPFLAGS)

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUINDLE_TESTS=OFF \
  -DQUINDLE_PACKAGE=ON \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" >&2
made=$(cd "$build" && cpack -G DEB | sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p')
[ -f "$made" ] || { echo "package.sh: cpack made no package" >&2; exit 1; }
echo "$made"
