#pragma once
// One player's input: a player number and the player's action set. The statics hold the players
// of the running game; init() makes the first player on the saved key bindings and gives the
// connected gamepads their default buttons.

#include "engine/util/PxSignal.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"
#include "source/input/KeyboardScheme.h"

#include <cstdint>
#include <memory>

class Controls;

class PlayerSettings : public rt::Object {
    RT_CLASS(PlayerSettings)

public:
    PlayerSettings(int32_t id, KeyboardScheme scheme);

    void setKeyboardScheme(KeyboardScheme scheme);

    // A gamepad counted as connected but gone by the time it is looked up is skipped (traced).
    static void init();
    static void reset();

    int32_t id = 0;
    std::shared_ptr<Controls> controls;

    static int32_t numPlayers;
    static int32_t numAvatars;
    static std::shared_ptr<PlayerSettings> player1;
    static std::shared_ptr<PlayerSettings> player2;
    static std::shared_ptr<PxSignal1> onAvatarAdd;
    static std::shared_ptr<PxSignal1> onAvatarRemove;
};
