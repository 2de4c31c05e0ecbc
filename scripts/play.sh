#!/bin/bash
# Installs what is missing, builds, and starts the game on its default content.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# The game, its content and the benchmarks; the tests are built by scripts/test.sh.
./scripts/build.sh -DKELVOR_TESTS=OFF
# The build folder is the game's root: its manifest/ and assets/ hold the default content.
cd build
exec ./kelvor "$@"
