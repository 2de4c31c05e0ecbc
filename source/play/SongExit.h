#pragma once
// What the in-game screens (pause, game over) share of the play state: hooks and globals sent to
// the song's scripts when a play state runs, and leaving the song for the menu it came from.

#include "runtime/Dynamic.h"

#include <string>

namespace SongExit {

// Each does nothing while no play state runs.
void callOnLuas(const std::string& event, const rt::Array& args);
void setOnLuas(const std::string& variable, const rt::Dynamic& value);
// Script tweens and timers run again (the play state halts them under a halting screen).
void resumeScriptTimers();

// Back to the story menu after a story song, else to free play, with the menu music from its
// start; the death count and the seen cutscene are reset.
void toMenus();

}  // namespace SongExit
