#include "source/FrontScreenLinks.h"

namespace FrontScreenLinks {

namespace {
// Held here until the story menu keeps its own map.
std::shared_ptr<rt::StringMap> frontScreenWeekCompleted;
}  // namespace

// STAND-IN: the story menu (StoryMenuState) comes with its own branch.
PxStatePtr storyMenu() { return nullptr; }
// STAND-IN: the options screen (OptionsState) is not in the build yet.
PxStatePtr options() { return nullptr; }
// STAND-IN: the editor hub (MasterEditorMenu) is not in the build yet.
PxStatePtr editorHub() { return nullptr; }
// STAND-IN: the chart editor (ChartingState) is not in the build yet.
PxStatePtr chartEditor() { return nullptr; }
// STAND-IN: the gameplay-modifier menu (GameplayChangersSubstate) is not in the build yet.
std::shared_ptr<PxSubState> gameplayChangers() { return nullptr; }

// STAND-IN: becomes StoryMenuState::weekCompleted once the story menu is there.
void setWeekCompleted(const std::shared_ptr<rt::StringMap>& weeks) { frontScreenWeekCompleted = weeks; }
std::shared_ptr<rt::StringMap> weekCompleted() { return frontScreenWeekCompleted; }

// STAND-IN: the presence client (DiscordClient) comes with its own branch.
void startPresence() {}
void shutdownPresence() {}
void changePresence(const std::string&) {}

}  // namespace FrontScreenLinks
