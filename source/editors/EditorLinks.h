#pragma once
// The editors that the hub opens but that live on other branches of work: each answers null
// until it is in the build, and the hub then stays where it is.

#include "engine/PxState.h"

#include <string>

namespace EditorLinks {

// The character editor on the named character; leaving it leads to the play state or the hub.
PxStatePtr characterEditor(const std::string& character, bool goToPlayState);
PxStatePtr chartEditor();

}  // namespace EditorLinks
