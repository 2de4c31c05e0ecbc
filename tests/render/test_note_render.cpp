// The player's strum line and notes of the four colours from the default content, drawn and read
// back; the colour swap and the wave shaders on plain pictures, against colours worked out by hand.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"
#include "platform/display/BitmapData.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "runtime/Json.h"
#include "source/input/ClientPrefs.h"
#include "source/play/ColorSwap.h"
#include "source/play/Note.h"
#include "source/play/NoteLanes.h"
#include "source/play/Conductor.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/play/StrumNote.h"
#include "source/play/WiggleEffect.h"

#include "tests/source/play/NoteTestSupport.h"
#include "tests/support/EngineRenderState.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 400;

class NoteRender : public testsupport::WindowSuite<NoteRender, kWidth, kHeight> {
protected:
    void SetUp() override {
        testsupport::resetDrawGlobals(kWidth, kHeight);
        camera = testsupport::addStageCamera(clearStage());
        mainCamera.use(camera);
        gametest::useDefaultContent();
        PlayState::SONG = rt::json::parse(R"({"song": "test", "arrowSkin": "", "splashSkin": "noteSplashes"})");
    }
    void TearDown() override {
        mainCamera.restore();
        window_->stage().removeChildren();
        if (camera) camera->destroy();
        PxG::bitmap().reset();
        platform::Assets::reset();
        Paths::reset();
        PlayState::SONG = rt::Dynamic();
    }

    std::shared_ptr<platform::BitmapData> render(const std::vector<PxSpritePtr>& sprites) {
        camera->clearDrawStack();
        camera->canvas->graphics().clear();
        for (const auto& s : sprites) s->draw();
        camera->render();
        return captureFrame();
    }

    PxCameraPtr camera;
    testsupport::MainCameraSwap mainCamera;
};

// The arrows are shaded top to bottom from the fill lightened by 35% to the fill at 70%: their
// centre shows the mean of the two.
uint32_t arrowCentre(uint32_t fill) {
    uint32_t out = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) {
        const double c = ((fill >> sh) & 0xFF) / 255.0;
        out |= static_cast<uint32_t>(std::lround((c * 0.675 + 0.175) * 255)) << sh;
    }
    return out;
}

TEST_F(NoteRender, PlayerReceptorsAndNotesOfTheFourColours) {
    const uint32_t laneFill[4] = {0xB54CE6, 0x2CC6F2, 0x3AD95A, 0xF03C55};
    std::vector<PxSpritePtr> sprites;
    std::vector<std::shared_ptr<StrumNote>> receptors;
    std::vector<std::shared_ptr<Note>> notes;
    for (int lane = 0; lane < 4; ++lane) {
        auto r = std::make_shared<StrumNote>(PlayState::STRUM_X, 40, lane, 1);
        r->postAddedToGroup();
        auto n = std::make_shared<Note>(0, lane);
        n->mustPress = true;
        // Where the play state puts a note of this lane 180 px below its receptor.
        n->x = r->x + n->offsetX;
        n->y = r->y + 180;
        receptors.push_back(r);
        notes.push_back(n);
        sprites.push_back(r);
        sprites.push_back(n);
    }
    const auto frame = render(sprites);
    for (int lane = 0; lane < 4; ++lane) {
        SCOPED_TRACE("lane " + std::to_string(lane));
        const auto& r = receptors[lane];
        const auto& n = notes[lane];
        EXPECT_DOUBLE_EQ(r->x, 732 + 112 * lane);
        EXPECT_TRUE(testsupport::pixelNear(frame->getPixel32(int(r->x + r->width / 2), int(r->y + r->height / 2)),
                                           arrowCentre(0x8FA3B8), 12))
            << "a grey receptor at rest";
        EXPECT_TRUE(testsupport::pixelNear(frame->getPixel32(int(n->x + n->width / 2), int(n->y + n->height / 2)),
                                           arrowCentre(laneFill[lane]), 12))
            << "the lane's colour";
    }
    // Nothing on the opponent's half, nor between the two rows.
    EXPECT_TRUE(testsupport::pixelNear(frame->getPixel32(300, 100), 0xFF000000u, 2));
    EXPECT_TRUE(testsupport::pixelNear(frame->getPixel32(900, 40 + 112 + 30), 0xFF000000u, 2));

    // A confirm pose in the player's lane colour: half a turn of hue on the green lane.
    ClientPrefs::arrowHSV = rt::makeArray({rt::makeArray({0, 0, 0}), rt::makeArray({0, 0, 0}),
                                           rt::makeArray({180, 0, 0}), rt::makeArray({0, 0, 0})});
    notes[2]->colorSwap->setLaneTint(2);
    const auto tinted = render({notes[2]});
    const uint32_t got = tinted->getPixel32(int(notes[2]->x + notes[2]->width / 2), int(notes[2]->y + notes[2]->height / 2));
    const uint32_t green = arrowCentre(laneFill[2]);
    EXPECT_LT((got >> 8) & 0xFF, (green >> 8) & 0xFF) << "green gives way";
    EXPECT_GT((got >> 16) & 0xFF, (green >> 16) & 0xFF) << "to its opposite, magenta";
    EXPECT_FALSE(notes[2]->colorSwap->shader->compileFailed()) << notes[2]->colorSwap->shader->compileLog();
    ClientPrefs::resetToDefaults();
}

// The default note colours shift nothing: a note with its colour swap draws the very pixels of
// the same note with no shader, with no pass of its own.
TEST_F(NoteRender, ANeutralColourSwapDrawsExactlyThePlainSprite) {
    std::vector<std::shared_ptr<Note>> notes;
    std::vector<PxSpritePtr> sprites;
    for (int lane = 0; lane < 4; ++lane) {
        auto n = std::make_shared<Note>(0, lane);
        n->x = 100 + 112 * lane;
        n->y = 60 + 37 * lane;  // off the pixel grid by a fraction through the scale
        n->angle = 15 * lane;
        notes.push_back(n);
        sprites.push_back(n);
    }
    const auto swapped = render(sprites);
    const int swappedCalls = drawCalls();
    for (auto& n : notes) n->shader = nullptr;
    const auto plain = render(sprites);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differing += swapped->getPixel32(x, y) != plain->getPixel32(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(swappedCalls, drawCalls()) << "the notes batch as plain sprites do";

    // A shift, however small, is drawn by the colour swap's own program.
    notes[1]->shader = notes[1]->colorSwap->shader;
    notes[1]->colorSwap->set_brightness(-0.5);
    const auto darker = render({notes[1]});
    const int cx = int(notes[1]->x + notes[1]->width / 2), cy = int(notes[1]->y + notes[1]->height / 2);
    EXPECT_LT(darker->getPixel32(cx, cy) & 0xFF, plain->getPixel32(cx, cy) & 0xFF);
}

// Notes of four lanes, each lane its own colour: every note has its own colour swap, and all of
// them share one program; the notes of a lane draw together.
TEST_F(NoteRender, ManyNotesOfFewColoursLinkOneProgramAndDrawALaneAtATime) {
    std::vector<std::shared_ptr<Note>> notes;
    std::vector<PxSpritePtr> sprites;
    for (int lane = 0; lane < 4; ++lane)
        for (int i = 0; i < 12; ++i) {
            auto n = std::make_shared<Note>(0, lane);
            n->x = 40 + 112 * lane;
            n->y = 10 + 30 * i;
            notes.push_back(n);
            sprites.push_back(n);
        }
    render(sprites);
    const int neutralCalls = drawCalls();
    const uint64_t before = window_->renderer().programsLinked();
    ClientPrefs::arrowHSV = rt::makeArray({rt::makeArray({30, 0, 0}), rt::makeArray({60, 0, 0}),
                                           rt::makeArray({90, 0, 0}), rt::makeArray({120, 0, 0})});
    for (auto& n : notes) n->colorSwap->setLaneTint(n->noteData);
    const auto frame = render(sprites);
    EXPECT_LE(window_->renderer().programsLinked() - before, 1u) << "one colour swap program for 48 notes";
    EXPECT_EQ(drawCalls(), neutralCalls + 3) << "a draw call per lane where one drew them all";
    EXPECT_GE(window_->renderer().programCount(), 1u);
    EXPECT_FALSE(notes[0]->colorSwap->shader->compileFailed()) << notes[0]->colorSwap->shader->compileLog();
    // Each lane keeps its own shift: the lane's last note, on top of the others, shows what it
    // shows drawn alone.
    const auto centre = [](const platform::BitmapData& f, const Note& n) {
        return f.getPixel32(int(n.x + n.width / 2), int(n.y + n.height / 2));
    };
    std::vector<uint32_t> seen;
    for (int lane = 0; lane < 4; ++lane) {
        const Note& last = *notes[lane * 12 + 11];
        const auto alone = render({notes[lane * 12 + 11]});
        EXPECT_EQ(centre(*frame, last), centre(*alone, last)) << lane;
        seen.push_back(centre(*frame, last));
    }
    ClientPrefs::resetToDefaults();
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[2], seen[3]);
}

TEST_F(NoteRender, ColourSwapShiftsHueSaturationAndBrightness) {
    struct Case {
        uint32_t colour;
        double hue, saturation, brightness;
        uint32_t want;
    };
    const Case cases[] = {
        {0xFFFF0000, 0, 0, 0, 0xFFFF0000},          {0xFFFF0000, 1.0 / 3, 0, 0, 0xFF00FF00},
        {0xFFFF0000, 0.5, 0, 0, 0xFF00FFFF},        {0xFFFF0000, 1, 0, 0, 0xFFFF0000},
        {0xFFFF0000, -1.0 / 3, 0, 0, 0xFF0000FF},   {0xFF804020, 0, -1, 0, 0xFF808080},
        {0xFF804020, 0, 1, 0, 0xFF802B00},          {0xFF804020, 0, 0, -1, 0xFF000000},
        {0xFF804020, 0, 0, 1, 0xFFFF8040},          {0xFF804020, 0, 0, 0, 0xFF804020},
    };
    for (const Case& c : cases) {
        auto sprite = std::make_shared<PxSprite>(20, 20);
        sprite->makeGraphic(40, 40, static_cast<int32_t>(c.colour));
        auto swap = std::make_shared<ColorSwap>();
        sprite->shader = swap->shader;
        swap->set_hue(c.hue);
        swap->set_saturation(c.saturation);
        swap->set_brightness(c.brightness);
        const auto frame = render({sprite});
        EXPECT_TRUE(testsupport::pixelNear(frame->getPixel32(40, 40), c.want, 3))
            << std::hex << c.colour << " shifted by " << c.hue << ", " << c.saturation << ", " << c.brightness;
        EXPECT_FALSE(swap->shader->compileFailed()) << swap->shader->compileLog();
    }
}

// With the outline on, clear texels up to three texels from an opaque one turn white.
TEST_F(NoteRender, ColourSwapOutline) {
    auto picture = platform::BitmapData::create(40, 40, true, 0x00000000u);
    picture->fillRect(platform::Rectangle(10, 10, 20, 20), 0xFFFF0000u);
    auto sprite = std::make_shared<PxSprite>(20, 20);
    sprite->loadGraphic(picture);
    auto swap = std::make_shared<ColorSwap>();
    sprite->shader = swap->shader;
    const auto plain = render({sprite});
    EXPECT_TRUE(testsupport::pixelNear(plain->getPixel32(20 + 8, 20 + 20), 0xFF000000u, 2));
    swap->shader->parameter("awesomeOutline")->setValue({1});
    const auto outlined = render({sprite});
    EXPECT_TRUE(testsupport::pixelNear(outlined->getPixel32(20 + 20, 20 + 20), 0xFFFF0000u, 3)) << "inside stays";
    EXPECT_TRUE(testsupport::pixelNear(outlined->getPixel32(20 + 8, 20 + 20), 0xFFFFFFFFu, 3)) << "two texels out";
    EXPECT_TRUE(testsupport::pixelNear(outlined->getPixel32(20 + 5, 20 + 20), 0xFF000000u, 2)) << "five texels out";
}

// A 40x40 picture: red left half, blue right half, so a sideways pull shows as a colour change.
std::shared_ptr<platform::BitmapData> redBlueHalves() {
    auto b = platform::BitmapData::create(40, 40, true, 0xFFFF0000u);
    b->fillRect(platform::Rectangle(20, 0, 20, 40), 0xFF0000FFu);
    return b;
}

TEST_F(NoteRender, WaveShaderPullsThePicture) {
    struct Case {
        const char* name;
        bool setType;
        std::optional<WiggleEffectType> type;
        double amplitude;
        double alpha;
        uint32_t at12;  // the pixel 12 px into the red half
    };
    // Frequency 0 and a phase of a quarter turn: the pull is the whole amplitude everywhere.
    const Case cases[] = {
        {"new effect", false, {}, 0, 1, 0xFFFF0000},
        {"dreamy rows slide", true, WiggleEffectType::DREAMY, 0.25, 1, 0xFF0000FF},
        {"unset type is dreamy", false, {}, 0.25, 1, 0xFF0000FF},
        {"horizontal heat", true, WiggleEffectType::HEAT_WAVE_HORIZONTAL, 0.25, 1, 0xFF0000FF},
        {"wavy moves columns only", true, WiggleEffectType::WAVY, 0.25, 1, 0xFFFF0000},
        {"null type stays still", true, std::nullopt, 0.25, 1, 0xFFFF0000},
        {"alpha does not reach it", true, WiggleEffectType::DREAMY, 0.25, 0.4, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        auto sprite = std::make_shared<PxSprite>(0, 0);
        sprite->loadGraphic(redBlueHalves());
        sprite->set_alpha(c.alpha);
        WiggleEffect effect;
        sprite->shader = effect.shader;
        if (c.amplitude != 0) {
            effect.set_waveAmplitude(c.amplitude);
            effect.set_waveFrequency(0);
            effect.set_waveSpeed(1);
            effect.setValue(M_PI / 2);
        }
        if (c.setType) effect.set_effectType(c.type);
        const auto frame = render({sprite});
        EXPECT_TRUE(testsupport::pixelNear(frame->getPixel32(12, 20), c.at12, 3)) << c.name;
        EXPECT_TRUE(testsupport::pixelNear(frame->getPixel32(60, 20), 0xFF000000u, 2)) << c.name;
        EXPECT_FALSE(effect.shader->compileFailed()) << effect.shader->compileLog();
    }
}

// A hold as the play state draws it: built from a chart entry, placed on its receptor at the
// song's scroll speed, drawn in the notes group's order (later pieces first, the head on top).
class HoldTrailRender : public testsupport::WindowSuite<HoldTrailRender, 1280, 720> {
protected:
    void SetUp() override {
        testsupport::resetDrawGlobals(1280, 720);
        camera = testsupport::addStageCamera(clearStage());
        mainCamera.use(camera);
        gametest::useDefaultContent();
    }
    void TearDown() override {
        mainCamera.restore();
        window_->stage().removeChildren();
        if (camera) camera->destroy();
        PxG::bitmap().reset();
        platform::Assets::reset();
        Paths::reset();
        PlayState::SONG = rt::Dynamic();
        PlayState::instance = nullptr;
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
        ClientPrefs::resetToDefaults();
    }
    PxCameraPtr camera;
    testsupport::MainCameraSwap mainCamera;
};

// Drawn at the trail's alpha, pieces that overlap show a lighter band and a gap a darker one: down
// the trail's middle and down its highlight, every row from the note to the end's tip is one colour.
TEST_F(HoldTrailRender, AHoldTrailIsOneEvenStrokeInBothScrollDirections) {
    struct Case {
        double bpm, speed;
    };
    // The default songs' tempos at their easy and hard scroll speeds.
    const Case cases[] = {{100, 1.0}, {100, 1.4}, {110, 1.5}, {110, 2.3}, {128, 1.7}, {128, 2.5}, {150, 1.8}, {150, 2.8}};
    for (const bool down : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(down ? "down" : "up") + "-scroll at " + std::to_string(int(c.bpm)) +
                                     " BPM, speed " + std::to_string(c.speed);
            SCOPED_TRACE(what);
            ClientPrefs::downScroll = down;
            Conductor::changeBPM(c.bpm);
            PlayState::SONG = rt::json::parse(R"({"song": "test", "bpm": )" + std::to_string(c.bpm) + "}");
            PlayState play;
            play.songSpeed = c.speed;
            PlayState::instance = &play;

            // A trail about 420 px long behind a note 60 px from its receptor.
            const double length = 420 / (0.45 * c.speed), at = 1000;
            const rt::Dynamic section = rt::json::parse(R"({"mustHitSection": true, "sectionNotes": [[)" +
                                                         std::to_string(at) + ", 1, " + std::to_string(length) + "]]}");
            std::vector<NotePtr> notes;
            NoteLanes::addSection(section, notes, c.speed, nullptr);
            ASSERT_GT(notes.size(), 3u);
            auto strum = std::make_shared<StrumNote>(PlayState::STRUM_X, down ? 720 - 150 : 50, 1, 1);
            strum->postAddedToGroup();
            Conductor::songPosition = at - 60 / (0.45 * c.speed);
            for (const NotePtr& n : notes) NoteLanes::place(*n, *strum, c.speed, 60000 / c.bpm, c.bpm);

            camera->clearDrawStack();
            camera->canvas->graphics().clear();
            for (auto n = notes.rbegin(); n != notes.rend(); ++n) (*n)->draw();
            camera->render();
            const auto frame = captureFrame();

            const Note& head = *notes.front();
            const Note& end = *notes.back();
            // From just past the note to the last row of the end before its tip rounds off.
            const int from = down ? int(std::floor(head.y)) - 1 : int(std::ceil(head.y + head.height)) + 1;
            const int to = down ? int(std::ceil(end.y + end.height - 40)) + 1 : int(std::floor(end.y + 40)) - 1;
            ASSERT_GT(std::abs(to - from), 200) << "a trail long enough to cross several pieces";
            const int middle = int(std::floor(end.x + end.width / 2));
            const int highlight = int(std::floor(end.x + 21 * end.scale->x));
            for (const int column : {middle, highlight}) {
                const uint32_t want = frame->getPixel32(column, from);
                EXPECT_NE(want & 0xFFFFFFu, 0u) << "the trail is drawn in column " << column;
                int odd = 0, first = -1;
                for (int row = std::min(from, to); row <= std::max(from, to); ++row)
                    if (!testsupport::pixelNear(frame->getPixel32(column, row), want, 4)) {
                        ++odd;
                        if (first < 0) first = row;
                    }
                EXPECT_EQ(odd, 0) << "rows of column " << column << " differ from the trail's colour "
                                  << std::hex << want << std::dec << ", the first at y " << first;
            }
            PlayState::instance = nullptr;
        }
    }
}

// A stack of a lane's notes where one lies: drawn as the notes in play are (covered ones found
// first), the three hundred give the very pixels of the bottom one alone, where each drawn over
// the others would thicken its soft edge. A note a little farther away, or faded, is its own.
TEST_F(NoteRender, AStackOfNotesInOnePlaceDrawsAsOne) {
    PxTypedGroup<Note> group;
    const auto note = [&](double x, double y) {
        auto n = std::make_shared<Note>(0, 1);
        n->mustPress = true;
        n->x = x;
        n->y = y;
        group.add(n);
        return n;
    };
    const auto bottom = note(300, 100);
    for (int i = 1; i < 300; ++i) note(300 + (i % 7) * 0.5, 100 + (i % 5) * 0.7);
    std::vector<PxSpritePtr> all;
    group.forEach([&](const std::shared_ptr<Note>& n) { all.push_back(n); });
    NoteLanes::coverStacked(group);
    const auto differing = [](const platform::BitmapData& a, const platform::BitmapData& b) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += a.getPixel32(x, y) != b.getPixel32(x, y);
        return n;
    };
    const auto alone = render({bottom});
    EXPECT_EQ(differing(*render(all), *alone), 0);

    struct Case {
        const char* what;
        std::function<void(Note&)> change;
    };
    const Case apart[] = {
        {"5 px lower", [](Note& n) { n.y += 5; }},
        {"faded", [](Note& n) { n.alpha = 0.5; }},
        {"the opponent's", [](Note& n) { n.mustPress = false; }},
    };
    for (const Case& c : apart) {
        SCOPED_TRACE(c.what);
        const auto own = note(300, 100);
        c.change(*own);
        all.push_back(own);
        NoteLanes::coverStacked(group);
        EXPECT_TRUE(own->coveredBy.expired());
        EXPECT_GT(differing(*render(all), *alone), 0) << "drawn over the stack";
        group.remove(own, true);
        all.pop_back();
    }
}

}  // namespace
