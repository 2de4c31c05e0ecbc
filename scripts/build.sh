#!/bin/bash
# Configures and builds into build/ (or $BUILD_DIR) with Ninja, $JOBS jobs at a time (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# Paths relative to the checkout in ccache's keys, so another clone of the tree reuses the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# Two full builds (normal and sanitizer) must fit, or a second clone starts cold.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
