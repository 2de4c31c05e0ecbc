#!/bin/bash
# Installs what is missing, builds, and starts the game on its default content.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
exec ./build/kelvor "$@"
