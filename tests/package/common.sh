# Shared by the package tests: where the built package is, and whether this machine can build one. Sourced.

PKG_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PKG_OUT=${PACKAGE_OUT:?PACKAGE_OUT names the folder of the built package}

# package_tools_missing: prints the first tool that building a package needs and this machine lacks.
package_tools_missing() {
  local tool
  for tool in dpkg-buildpackage dpkg-shlibdeps dh lintian; do
    command -v "$tool" >/dev/null || { echo "$tool"; return 0; }
  done
  return 1
}

# skip_without_tools: ends the test as skipped (77) when no package can be built here.
skip_without_tools() {
  local missing
  if missing=$(package_tools_missing); then
    echo "SKIP: $missing is not installed (scripts/setup package installs it)"
    exit 77
  fi
}

# find_package: sets DEB. Skipped without the tools; a failure when the build should have made one.
find_package() {
  skip_without_tools
  DEB=$(find "$PKG_OUT" -maxdepth 1 -name 'retrax_*.deb' | head -1)
  [[ -n $DEB ]] || { echo "FAIL: no package in $PKG_OUT (package_build makes it)"; exit 1; }
}
