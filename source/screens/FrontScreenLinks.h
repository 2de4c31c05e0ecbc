#pragma once
// The screens and services of other areas that the title screen, the main menu and free play
// lead to. Each one that is not in the build yet answers null (the caller stays where it is) or
// does nothing, so the front screens run on their own.

#include "engine/PxState.h"
#include "engine/PxSubState.h"
#include "runtime/Containers.h"

#include <memory>
#include <string>

namespace FrontScreenLinks {

PxStatePtr storyMenu();
PxStatePtr options();
PxStatePtr editorHub();
PxStatePtr chartEditor();
std::shared_ptr<PxSubState> gameplayChangers();

// The story menu's completed weeks, read from the save by the title screen.
void setWeekCompleted(const std::shared_ptr<rt::StringMap>& weeks);
std::shared_ptr<rt::StringMap> weekCompleted();

void startPresence();
void shutdownPresence();
void changePresence(const std::string& details);

}  // namespace FrontScreenLinks
