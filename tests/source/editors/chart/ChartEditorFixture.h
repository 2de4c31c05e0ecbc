#pragma once
// The chart editor on a headless game with drawing off: a small chart in PlayState::SONG at 100
// BPM (a step is 150 ms, a 16-step section 2400 ms), the note skins of the built content, and the
// mouse moved and clicked on the stage at world positions (the camera follows the strum line).

#include "tests/source/MenusBFixture.h"
#include "tests/source/play/NoteTestSupport.h"

#include "engine/PxCamera.h"
#include "engine/PxSprite.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/math/PxPoint.h"
#include "runtime/Json.h"
#include "source/editors/chart/ChartingState.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/play/Note.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace charttest {

// Sections of 16 steps; `extra` is spliced into the chart record's text.
inline rt::Dynamic chart(const std::string& sections, const std::string& song = "Tested Song", const std::string& extra = "") {
    return rt::json::parse(R"({"song":")" + song + R"(","bpm":100,"speed":1,"player1":"bf","player2":"dad","needsVoices":false,)" +
                           extra + R"("events":[],"notes":[)" + sections + "]}");
}
inline std::string section(const std::string& notes = "", const std::string& extra = "") {
    return R"({"lengthInSteps":16,"mustHitSection":true,"bpm":100,"changeBPM":false,)" + extra + R"("sectionNotes":[)" + notes + "]}";
}

struct ChartEditorFixture : menustest::MenusFixture {
    std::shared_ptr<ChartingState> editor;

    void SetUp() override {
        MenusFixture::SetUp();
        gametest::useDefaultContent();
        resetEditorStatics();
    }
    void TearDown() override {
        resetEditorStatics();
        MenusFixture::TearDown();
    }
    static void resetEditorStatics() {
        ChartingState::curSection = 0;
        ChartingState::lastSong.clear();
        ChartingState::vortex = false;
        ChartingState::curQuant = 0;
    }
    // Opens the editor on `song` (none: the editor makes its default chart) over a paused 40 s
    // track, which the driven clock never moves: only the editor sets its time.
    void open(const rt::Dynamic& song, double musicAt = 0) {
        PlayState::SONG = song;
        PxTransitionableState::skipNextTransIn = true;
        if (!trackWritten) {
            testsupport::OggOptions options;
            options.rate = 8000;
            options.channels = 1;
            const auto ogg = testsupport::encodeOgg(testsupport::sineWave(220, 40, 8000, 1), options);
            dir.write("mods/music/editorTrack.ogg", std::string(ogg.begin(), ogg.end()));
            trackWritten = true;
        }
        start<ChartingState>();
        PxG::sound->playMusic(Paths::music("editorTrack"));
        PxG::sound->music->pause();
        PxG::sound->music->set_time(musicAt);
        frames(2);
        // A keyboard on the test's stage in the game's own keyboard's place, once the game has made its inputs.
        auto keys = std::make_shared<PxKeyboard>(stage);
        if (PxG::keys && PxG::inputs->replace(PxG::keys, keys)) PxG::keys->destroy();
        else PxG::inputs->add(keys);
        PxG::keys = keys;
        editor = current<ChartingState>();
        ASSERT_TRUE(editor);
    }
    bool trackWritten = false;
    // The stage point over a world point, with the camera where it is now.
    std::pair<double, double> screenOf(double wx, double wy) const {
        // Rounded up: the pointer's world position is the floor of stage plus scroll.
        return {std::ceil(wx - PxG::camera->scroll->x), std::ceil(wy - PxG::camera->scroll->y)};
    }
    void moveTo(double wx, double wy) {
        const auto [sx, sy] = screenOf(wx, wy);
        stage->dispatchMouseMove(sx, sy, false);
        frame(17);
    }
    void clickAt(double wx, double wy) {
        moveTo(wx, wy);
        const auto [sx, sy] = screenOf(wx, wy);
        stage->dispatchMouseButton(true, 0, sx, sy, 1);
        frame(17);
        stage->dispatchMouseButton(false, 0, sx, sy, 1);
        frame(17);
    }
    // Letters carry their character, as the window's events do: without one a letter's code
    // reads as a function or navigation key.
    static int charOf(int key) { return key >= 'A' && key <= 'Z' ? key + 32 : 0; }
    void keyDown(int key) { stage->dispatchKey(true, key, charOf(key), {}, false, false, false, false); }
    void keyUp(int key) { stage->dispatchKey(false, key, charOf(key), {}, false, false, false, false); }
    void press(int key) {
        keyDown(key);
        frame(17);
        keyUp(key);
        frame(17);
    }
    void pressTogether(std::initializer_list<int> keys) {
        for (int k : keys) keyDown(k);
        frame(17);
        for (int k : keys) keyUp(k);
        frame(17);
    }
    // The world point at the centre of grid cell (column, row) at zoom 1; column 0 is the events.
    static std::pair<double, double> cell(int column, int row) {
        return {column * ChartingState::GRID_SIZE + 20.0, row * ChartingState::GRID_SIZE + 20.0};
    }
    rt::Array notesOf(int sec) const { return PlayState::SONG.field("notes").at(sec).field("sectionNotes").asArray(); }
    rt::Array chartEvents() const { return PlayState::SONG.field("events").asArray(); }
    static std::string text(const rt::Dynamic& v) { return rt::json::stringify(v); }
};

}  // namespace charttest
