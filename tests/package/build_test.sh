#!/usr/bin/env bash
# Builds the package as scripts/package does, into this build's folder, for the other package tests.
set -uo pipefail
source "$(dirname "$0")/common.sh"
skip_without_tools
rm -rf "$PKG_OUT"
RETRAX_PACKAGE_WORK=$PKG_OUT/work bash "$PKG_ROOT/scripts/package" "$PKG_OUT"
