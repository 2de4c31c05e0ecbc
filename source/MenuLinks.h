#pragma once
// The screens and services of other areas that the story menu and the in-game screens lead to.

#include "engine/PxState.h"

#include <string>

namespace MenuLinks {

PxStatePtr mainMenu();
PxStatePtr freeplay();
void destroyFreeplayVocals();
void changePresence(const std::string& details);

}  // namespace MenuLinks
