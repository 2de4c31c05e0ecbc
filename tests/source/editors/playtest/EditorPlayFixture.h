#pragma once
// A headless game running the chart play-test on the built content and the manual clock: the
// chart is the test's own (no instrumental, so the song clock is the frame clock), the arrow keys
// play the lanes, and the way back to the editor leads to a stand-in screen the test can see.

#include "tests/source/screens/MenuScreenFixture.h"

#include "engine/PxG.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/math/PxRandom.h"
#include "platform/display/Stage.h"
#include "source/editors/playtest/EditorLua.h"
#include "source/editors/playtest/EditorPlayState.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/PlayState.h"
#include "source/play/StrumNote.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace editortest {

inline constexpr int32_t kArrows[4] = {37, 40, 38, 39};

// The screen the play-test goes back to.
struct EditorStandIn : PxState {};

// One chart entry: time, lane number (0-3 the section's side, 4-7 the other), sustain, type.
inline rt::Dynamic entry(double time, int32_t lane, double sustain = 0, rt::Dynamic type = rt::Dynamic("")) {
    return rt::Dynamic(rt::makeArray({rt::Dynamic(time), rt::Dynamic(lane), rt::Dynamic(sustain), type}));
}

inline rt::Dynamic section(std::vector<rt::Dynamic> notes, bool mustHit = true) {
    auto list = rt::makeArray();
    for (auto& n : notes) list->push_back(n);
    return rt::Dynamic(rt::makeRecord({{"sectionNotes", rt::Dynamic(list)}, {"mustHitSection", mustHit}}));
}

inline rt::Dynamic chart(std::vector<rt::Dynamic> sections, rt::Dynamic bpm = rt::Dynamic(120),
                         rt::Dynamic speed = rt::Dynamic(1.0)) {
    auto list = rt::makeArray();
    for (auto& s : sections) list->push_back(s);
    return rt::Dynamic(rt::makeRecord({{"song", "Brass Test"}, {"bpm", bpm}, {"speed", speed},
                                       {"needsVoices", false}, {"notes", rt::Dynamic(list)}}));
}

struct EditorPlayTest : menutest::MenuScreenTest {
    int editorsMade = 0;
    std::shared_ptr<EditorStandIn> editor;
    std::function<PxStatePtr()> oldEditor = EditorPlayState::editorScreen;
    std::function<void(const std::string&, const std::string&)> oldAlert = EditorLua::alert;
    std::vector<std::string> alerts;

    void SetUp() override {
        MenuScreenTest::SetUp();
        EditorPlayState::editorScreen = [this]() -> PxStatePtr {
            ++editorsMade;
            editor = std::make_shared<EditorStandIn>();
            return editor;
        };
        EditorLua::alert = [this](const std::string& title, const std::string& text) {
            alerts.push_back(title + "|" + text);
        };
        Conductor::changeBPM(120);
    }
    void TearDown() override {
        MenuScreenTest::TearDown();
        EditorPlayState::editorScreen = oldEditor;
        EditorLua::alert = oldAlert;
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
    }

    // The game with the play-test of `song` from `startPos` as its screen, the opening fade skipped.
    std::shared_ptr<EditorPlayState> play(const rt::Dynamic& song, double startPos) {
        PlayState::SONG = song;
        PxTransitionableState::skipNextTransOut = true;
        game = std::make_shared<PxGame>(1280, 720, [startPos] { return PxStatePtr(std::make_shared<EditorPlayState>(startPos)); },
                                        1, 60, 60, true);
        game->getTimer = [this] { return now; };
        PlayerSettings::init();
        ClientPrefs::loadPrefs();
        ClientPrefs::ghostTapping = false;
        Paths::setCurrentLevel("shared");
        stage->addChild(game);
        PxG::random = std::make_shared<PxRandom>(1717);
        return std::dynamic_pointer_cast<EditorPlayState>(PxG::get_state());
    }

    // Frames (one update step of 1/60 s each), at least one, until the song clock reaches `position`.
    void runTo(double position) {
        int i = 0;
        do frame(17);
        while (++i < 2000 && Conductor::songPosition < position);
    }
    void key(int32_t lane, bool down) {
        stage->dispatchKey(down, kArrows[lane], 0, {}, false, false, false, false);
    }
    // A tap: down between two frames, up after the next one.
    void tap(int32_t lane) {
        key(lane, true);
        frame(17);
        key(lane, false);
        frame(17);
    }
    static int count(const std::vector<std::shared_ptr<Note>>& notes, double time) {
        int n = 0;
        for (const auto& note : notes) n += note->strumTime == time;
        return n;
    }
};

}  // namespace editortest
