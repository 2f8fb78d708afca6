#!/usr/bin/env bash
# Builds the Debian package zembralo_<version>_<arch>.deb with CPack's DEB generator from the
# project's install rules; the runtime dependencies are computed by dpkg-shlibdeps.
#   scripts/package.sh                        a build of the programs alone (no tests) in
#                                             build-package/, compiled with Debian's hardening
#                                             flags (dpkg-buildflags); the package lands there
#   scripts/package.sh --from BUILD-DIR [OUT-DIR]
#                                             packages an existing build folder (the tests do)
# Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --from ]; then
  build=${2:?usage: $0 [--from BUILD-DIR [OUT-DIR]]}
  out=${3:-$build/package}
else
  [ $# -eq 0 ] || { echo "usage: $0 [--from BUILD-DIR [OUT-DIR]]" >&2; exit 2; }
  scripts/setup.sh packages package
  build=build-package
  out=$build
  # Debian's flags for packages: stack protector, fortified functions, read-only relocations
  # bound at start.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
  export CFLAGS CXXFLAGS LDFLAGS
  cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build"
fi
command -v dpkg-shlibdeps >/dev/null ||
  { echo "package: dpkg-shlibdeps is missing (scripts/setup.sh packages package)" >&2; exit 1; }

build=$(cd "$build" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' \
  "$build/CMakeCache.txt" | head -n 1)
arch=$(dpkg --print-architecture)
package=$out/zembralo_${version}_${arch}.deb
rm -f "$package"
# The files get root's ownership in the package whoever builds it; a umask of 022 gives the
# modes Debian expects.
(umask 022 && cd "$out" && cpack --config "$build/CPackConfig.cmake" -B "$out" >cpack.log 2>&1) ||
  { cat "$out/cpack.log" >&2; echo "package: cpack failed" >&2; exit 1; }
[ -f "$package" ] || { echo "package: cpack made no $package" >&2; exit 1; }
echo "$package"
