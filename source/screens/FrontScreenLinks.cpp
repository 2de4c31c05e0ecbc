/*
 * Makes the screens that the front menus lead to and passes week progress and presence calls to
 * the classes that own them. Each screen function builds a fresh object per call, so no screen
 * state carries over from an earlier visit.
 */
#include "source/screens/FrontScreenLinks.h"

#include "source/editors/chart/ChartingState.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/options/GameplayChangersSubstate.h"
#include "source/options/OptionsState.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/StoryMenuState.h"

#include <optional>

namespace FrontScreenLinks {

PxStatePtr storyMenu() { return std::make_shared<StoryMenuState>(); }
PxStatePtr options() { return std::make_shared<OptionsState>(); }
PxStatePtr editorHub() { return std::make_shared<MasterEditorMenu>(); }
PxStatePtr chartEditor() { return std::make_shared<ChartingState>(); }
std::shared_ptr<PxSubState> gameplayChangers() { return std::make_shared<GameplayChangersSubstate>(); }

// Replaces the shared pointer that StoryMenuState holds, not the map's contents. A map fetched
// earlier through weekCompleted stays the old one.
void setWeekCompleted(const std::shared_ptr<rt::StringMap>& weeks) { StoryMenuState::weekCompleted = weeks; }
std::shared_ptr<rt::StringMap> weekCompleted() { return StoryMenuState::weekCompleted; }

void startPresence() { DiscordClient::initialize(); }
void shutdownPresence() { DiscordClient::shutdown(); }
void changePresence(const std::string& details) { DiscordClient::changePresence(details, std::nullopt); }

}  // namespace FrontScreenLinks
