/*
 * Keeps up to two players in statics and binds default gamepad buttons to them. init() creates
 * what is lacking and may run again without replacing existing players; reset() drops them so that
 * the next init() starts afresh. numPlayers goes up only where a player is created.
 */
#include "source/input/PlayerSettings.h"

#include "engine/PxG.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "runtime/Trace.h"
#include "source/input/Controls.h"

RT_REGISTER_CLASS(PlayerSettings)

int32_t PlayerSettings::numPlayers = 0;
int32_t PlayerSettings::numAvatars = 0;
std::shared_ptr<PlayerSettings> PlayerSettings::player1;
std::shared_ptr<PlayerSettings> PlayerSettings::player2;
std::shared_ptr<PxSignal1> PlayerSettings::onAvatarAdd = std::make_shared<PxSignal1>();
std::shared_ptr<PxSignal1> PlayerSettings::onAvatarRemove = std::make_shared<PxSignal1>();

PlayerSettings::PlayerSettings(int32_t playerId, KeyboardScheme scheme)
    : id(playerId), controls(std::make_shared<Controls>("player" + std::to_string(playerId), scheme)) {}

void PlayerSettings::setKeyboardScheme(KeyboardScheme scheme) { controls->setKeyboardScheme(scheme, true); }

namespace {
// The pad with that id, or null (traced) when it went away after it was counted.
bool padPresent(int32_t id) {
    if (PxG::gamepads && PxG::gamepads->getByID(id)) return true;
    RT_TRACE("Unexpected null gamepad. id:" + std::to_string(id) + "; its default buttons are not bound");
    return false;
}
}  // namespace

// Player 1 is made whether or not a pad is connected, and before the pad code, which dereferences
// it. With one pad only player 1 gets buttons; with two, pad 0 goes to player 1 and pad 1 to
// player 2.
void PlayerSettings::init() {
    if (!player1) {
        player1 = std::make_shared<PlayerSettings>(0, KeyboardScheme::Solo());
        ++numPlayers;
    }
    const int32_t pads = PxG::gamepads ? PxG::gamepads->get_numActiveGamepads() : 0;
    if (pads > 0 && padPresent(0)) player1->controls->addDefaultGamepad(0);
    if (pads > 1) {
        if (!player2) {
            // Starts with no keyboard keys, so that player 2 does not share player 1's. The player
            // is made and counted even if pad 1 then fails the lookup.
            player2 = std::make_shared<PlayerSettings>(1, KeyboardScheme::None());
            ++numPlayers;
        }
        if (padPresent(1)) player2->controls->addDefaultGamepad(1);
    }
}

void PlayerSettings::reset() {
    player1 = nullptr;
    player2 = nullptr;
    numPlayers = 0;
}

void PlayerSettings::describe(rt::ClassBuilder<PlayerSettings>& c) {
    c.name("PlayerSettings").parent<rt::Object>();
    c.constructor<int32_t, KeyboardScheme>({"id", "scheme"});
    c.field("id", &PlayerSettings::id);
    c.field("controls", &PlayerSettings::controls);
    c.method("setKeyboardScheme", &PlayerSettings::setKeyboardScheme);
    c.staticField("numPlayers", &numPlayers);
    c.staticField("numAvatars", &numAvatars);
    c.staticField("player1", &player1);
    c.staticField("player2", &player2);
    c.staticField("onAvatarAdd", &onAvatarAdd);
    c.staticField("onAvatarRemove", &onAvatarRemove);
    c.staticFunction("init", &PlayerSettings::init);
    c.staticFunction("reset", &PlayerSettings::reset);
}
