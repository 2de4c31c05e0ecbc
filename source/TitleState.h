#pragma once
// The game's first screen. What runs so far is its start-up work: the active mod folder from the
// mod list, the title layout record, the focus-lost frame rate, the volume keys, the players, the
// game's save slot and the settings and key bindings, with the screen base's opening fade. It
// draws nothing else yet.

#include "source/MusicBeatState.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <vector>

class TitleState : public MusicBeatState {
    RT_CLASS(TitleState)

public:
    TitleState() = default;
    void create() override;

    // The active mod folder named by "modsList.txt": its first line "name|1" with a plain name.
    static void readModList();

    rt::Dynamic titleJSON;

    static std::vector<int32_t> muteKeys;
    static std::vector<int32_t> volumeDownKeys;
    static std::vector<int32_t> volumeUpKeys;
};
