#pragma once
// A player's keys for a song on the driven clock: the presses the chart asks for, and a frame loop
// that lands each key edge at its song time within a frame.

#include "engine/PxG.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/app/Application.h"
#include "platform/app/Timer.h"
#include "platform/media/SoundChannel.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/PlayState.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace e2e {

// A key the player presses for a lane, down at one song time and up at a later one.
struct SongPress {
    int32_t lane;
    double down, up;
};

// Every key the chart asks of the player: down at a head note's time, up after its last piece.
inline std::vector<SongPress> pressesFor(const PlayState& play) {
    std::vector<SongPress> presses;
    std::map<int32_t, std::size_t> open;  // lane -> press still collecting pieces
    for (const auto& n : play.unspawnNotes) {
        if (!n->mustPress) continue;
        if (!n->isSustainNote) {
            open[n->noteData] = presses.size();
            presses.push_back({n->noteData, n->strumTime, n->strumTime + 40});
        } else if (open.count(n->noteData)) {
            presses[open[n->noteData]].up = n->strumTime + 40;
        }
    }
    // A key must come up before its lane's next note.
    for (std::size_t i = 0; i < presses.size(); ++i)
        for (std::size_t j = i + 1; j < presses.size(); ++j)
            if (presses[j].lane == presses[i].lane) {
                presses[i].up = std::min(presses[i].up, presses[j].down - 10);
                break;
            }
    return presses;
}

// The key a press uses: by default the arrow of its lane.
using PressKey = std::function<SDL_Keycode(const SongPress&)>;
inline SDL_Keycode arrowOf(const SongPress& press) {
    static const SDL_Keycode arrows[] = {SDLK_LEFT, SDLK_DOWN, SDLK_UP, SDLK_RIGHT};
    return arrows[press.lane & 3];
}

inline void laneKey(platform::Application& app, SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    app.handleEvent(e);
}

// Where the song is now: the music's play head once it plays, the count-in clock before.
inline double songTime() {
    const PxSoundPtr music = PxG::sound ? PxG::sound->music : nullptr;
    if (music && music->get_channel()) return music->get_channel()->get_position();
    return Conductor::songPosition;
}

// Runs frames until `done`, pressing and releasing keys at their song times within a frame.
inline void playUntil(platform::Application& app, const std::vector<SongPress>& presses,
                      const std::function<bool()>& done, int maxFrames, const PressKey& keyOf = arrowOf) {
    struct Edge {
        double at;
        SDL_Keycode key;
        bool down;
    };
    std::vector<Edge> edges;
    for (const SongPress& p : presses) {
        edges.push_back({p.down, keyOf(p), true});
        edges.push_back({p.up, keyOf(p), false});
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
    std::size_t next = 0;
    for (int i = 0; i < maxFrames && !done(); ++i) {
        const double frameMs = app.frameInterval();
        const auto play = std::dynamic_pointer_cast<PlayState>(PxG::get_state());
        while (play && !play->startingSong && next < edges.size() && edges[next].at < songTime() + frameMs) {
            const double wait = edges[next].at - songTime();
            if (wait > 0) platform::Clock::advance(wait);
            laneKey(app, edges[next].key, edges[next].down);
            ++next;
        }
        app.runFrames(1);
    }
}

}  // namespace e2e
