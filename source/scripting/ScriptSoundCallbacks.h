#pragma once
// The script sound callbacks (playMusic, playSound, stopSound, ... musicFadeOut): music and tagged
// sound effects kept in the play state's modchartSounds.
class KelvorLua;

// Registers the sound callbacks on the host (the script host does this after the library).
void registerScriptSoundCallbacks(KelvorLua& host);
