#!/bin/sh
# Renders the engine's own sounds into assets/engine/sounds with the oggsynth tool.
#   tools/make_engine_sounds.sh BUILD_DIR
set -eu
build=${1:?usage: make_engine_sounds.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
synth="$build/tools/oggsynth"
out="$root/assets/engine/sounds"
mkdir -p "$out"
"$synth" "$out/engine.ogg" --title "Engine" --score "$here/engine_sounds/engine.score" \
    --score "$here/engine_sounds/engine_bass.score"
"$synth" "$out/beep.ogg" --title "Beep" --score "$here/engine_sounds/beep.score"
"$synth" "$out/type.ogg" --title "Type" --score "$here/engine_sounds/type.score"
