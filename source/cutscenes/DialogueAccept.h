#pragma once
// The press both dialogue boxes move on with: the first player's accept control this frame.

#include "source/input/Controls.h"
#include "source/input/PlayerSettings.h"

inline bool dialogueAcceptPressed() {
    const auto& player = PlayerSettings::player1;
    return player && player->controls && player->controls->get_ACCEPT();
}
