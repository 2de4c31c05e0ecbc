/*
 * Checks where a text's glyphs stand and when they appear, both for text laid out at once and for
 * text typed glyph by glyph. The place helpers reduce a text to glyph positions relative to the
 * text itself, so the same expected lists hold wherever the text stands or moves. AlphabetTest
 * works without a running game: it sets the screen size itself and covers layout, wrapping, menu
 * rows and typing at speed zero. TypedAlphabetTest starts a game, because typing with a delay
 * needs frames to drive its timer and a sound list to play in. Both write the glyph atlas before
 * they make a text.
 */
#include "tests/source/AlphabetFixtures.h"

#include "tests/engine/GameLoopFixture.h"
#include "tests/support/DrawingOff.h"
#include "tests/support/OggWriter.h"

#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/util/PxTimer.h"
#include "source/screens/Alphabet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Place {
    double x, y;
};

// Each glyph's place relative to its text.
std::vector<Place> places(const Alphabet& text) {
    std::vector<Place> out;
    // Members that are not glyphs are passed over. Only x and y are read, so a test that cares
    // about a glyph's drawing offset has to look at it separately.
    for (const auto& member : *text.get_members())
        if (auto glyph = std::dynamic_pointer_cast<AlphaCharacter>(member)) out.push_back({glyph->x - text.x, glyph->y - text.y});
    return out;
}

std::string show(const std::vector<Place>& list) {
    std::string s;
    for (const Place& p : list) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

void expectPlaces(const Alphabet& text, const std::vector<Place>& expected) {
    const std::vector<Place> got = places(text);
    // The assertion leaves only this helper, which keeps the loop from reading past the shorter
    // list; the calling test carries on.
    ASSERT_EQ(got.size(), expected.size()) << show(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << "glyph " << i << " of " << show(got);
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << "glyph " << i << " of " << show(got);
    }
}

struct AlphabetTest : gametest::GameTest {
    // Read when the fixture is constructed, before SetUp overwrites the shared size, so that
    // TearDown can put it back for later tests.
    int32_t oldWidth = PxG::width, oldHeight = PxG::height;
    void SetUp() override {
        GameTest::SetUp();
        // Expected numbers below rest on this size: 65 % of 1280 puts the wrap limit at 832, and
        // the resting height of the selected menu row, 345.6, is 0.48 of 720.
        PxG::width = 1280;
        PxG::height = 720;
        alphatest::writeAlphabetAtlas(dir);
    }
    void TearDown() override {
        PxG::width = oldWidth;
        PxG::height = oldHeight;
        GameTest::TearDown();
    }
};

TEST_F(AlphabetTest, LaidOutAtOnceGlyphsFollowEachOtherWithWordGaps) {
    struct Case {
        const char* text;
        bool bold;
        double x, size;
        std::vector<Place> places;
    };
    // Bold A is 40 wide, B is 50 and a space adds 40, so "AB C" gives 0, 40 and 40 + 50 + 40 =
    // 130. At half size "A B" gives 20 + 20 = 40. Starting at x 100 changes nothing, because the
    // places are relative to the text.
    const Case cases[] = {
        {"AB C", true, 0, 1, {{0, 0}, {40, 0}, {130, 0}}},
        {"AB C", true, 100, 1, {{0, 0}, {40, 0}, {130, 0}}},
        {"A  B", true, 0, 1, {{0, 0}, {120, 0}}},                // two spaces, two gaps
        {"A_B", true, 0, 1, {{0, 0}, {80, 0}}},                  // bold: "_" is a space
        {"a_b", false, 0, 1, {{0, 80}, {20, 105}, {40, 66}}},    // normal: drawn, on the baseline
        {"A\\nB", true, 0, 1, {{0, 0}, {40, 0}, {86, 0}}},       // no line breaks: the n is a letter
        {"A\"\xC3\xA9" "B", true, 0, 1, {{0, 0}, {40, 0}}},      // characters without glyphs are skipped
        {"A-", true, 0, 1, {{0, 0}, {40, 20}}},
        {"A7", true, 0, 1, {{0, 0}, {40, 0}}},
        {"A(", true, 0, 1, {{0, 0}, {40 - 65, -5}}},
        {"A.", true, 0, 1, {{0, 0}, {45, 45}}},
        {"a'-7", false, 0, 1, {{0, 80}, {20, 110 - 14 - 20}, {28, 110 - 8 - 16}, {44, 110 - 48}}},
        {"AB", true, 0, 0.5, {{0, 0}, {20, 0}}},                  // everything at half size
        {"A B", true, 0, 0.5, {{0, 0}, {40, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Alphabet text(c.x, 0, c.text, c.bold, false, 0.05, c.size);
        EXPECT_DOUBLE_EQ(text.x, c.x);
        expectPlaces(text, c.places);
        EXPECT_EQ(text.lettersArray.size(), c.places.size());
        EXPECT_FALSE(text.finishedText) << "laid-out text never counts as finished";
    }
    Alphabet period(0, 0, "A.", true);
    EXPECT_DOUBLE_EQ(period.lettersArray[1]->offset->x, 3);
    Alphabet paren(0, 0, "(", true, false, 0.05, 2);
    EXPECT_DOUBLE_EQ(paren.lettersArray[0]->offset->x, -116);
}

TEST_F(AlphabetTest, EmptyOrNullTextIsFinishedWithoutGlyphsOrTimer) {
    for (bool typed : {false, true}) {
        Alphabet text(10, 10, "", true, typed);
        EXPECT_TRUE(text.finishedText);
        EXPECT_EQ(text.get_members()->size(), 0u);
        EXPECT_FALSE(text.typeTimer);
        EXPECT_FALSE(text.dialogueSound);
    }
    // Creation by name passes a null value as the text, which a C++ string argument cannot
    // express. Only the first four arguments are given, so the others take their defaults.
    auto byName = rt::resolveClass("Alphabet")->create(std::vector<rt::Dynamic>{1.0, 2.0, rt::Dynamic(), true});
    auto made = std::dynamic_pointer_cast<Alphabet>(byName);
    ASSERT_TRUE(made) << "made by name with a null text";
    EXPECT_TRUE(made->finishedText);
    EXPECT_TRUE(made->isBold);
    EXPECT_DOUBLE_EQ(made->y, 2);
}

TEST_F(AlphabetTest, TypedAtOnceBreaksLinesAndWraps) {
    struct Case {
        const char* text;
        bool bold;
        std::vector<Place> places;
        double moved;  // how far the whole text went up
    };
    // At 43 pixels a letter, 21 letters take 903 and ten take 430, one on either side of the 832
    // limit.
    const std::string longLine(21, 'A');
    const std::string shortLine(10, 'A');
    std::vector<Place> wrapped, unwrapped;
    // Typed glyphs start at 90, 55 and advance by their width plus 3, hence 43 for each A. A space
    // adds 20, so "AB C" puts C at 133 + 53 + 20 = 206. Each new line of bold text lies 55 lower.
    for (int i = 0; i < 21; ++i) wrapped.push_back({90.0 + 43 * i, 55});
    wrapped.push_back({90, 110});
    for (int i = 0; i < 10; ++i) unwrapped.push_back({90.0 + 43 * i, 55});
    unwrapped.push_back({90.0 + 43 * 10 + 20, 55});
    // These need names of their own: the cases keep the pointers from c_str(), so the strings must
    // live as long as the table.
    const std::string longText = longLine + " B", shortText = shortLine + " A";
    const Case cases[] = {
        {"AB C", true, {{90, 55}, {133, 55}, {206, 55}}, 0},
        {"A\\nB", true, {{90, 55}, {90, 110}}, 0},
        {"a\\nB", false, {{90, 80}, {90, 120}}, 0},  // normal glyphs go by their row
        {"A\\nB\\nC", true, {{90, 55}, {90, 110}, {90, 165}}, 24},
        {"A\\nB\\nC\\nD", true, {{90, 55}, {90, 110}, {90, 165}, {90, 220}}, 24},  // only once
        {longText.c_str(), true, wrapped, 0},   // the space past 65 % of the width breaks the line
        {shortText.c_str(), true, unwrapped, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Speed zero types everything inside the constructor, so no timer is left and no frames
        // are needed before the checks.
        Alphabet text(0, 300, c.text, c.bold, true, 0);
        EXPECT_TRUE(text.finishedText);
        EXPECT_FALSE(text.typeTimer);
        // The third line raises the whole text by 24, from 300 to 276; a fourth line does not
        // raise it again.
        EXPECT_DOUBLE_EQ(text.y, 300 - c.moved);
        expectPlaces(text, c.places);  // the glyphs moved with the text
        EXPECT_TRUE(text.lettersArray.empty()) << "typed glyphs are not listed";
    }
}

TEST_F(AlphabetTest, MenuRowsGlideToTheirRowAndSnapOnLongFrames) {
    struct Case {
        double targetY, elapsed, forceX;
        double x, y;
    };
    // Negative infinity leaves x to the row, while a finite value such as 300 overrides it.
    const double inf = -std::numeric_limits<double>::infinity();
    // A row aims for x = 90 + 20 * targetY and y = 345.6 + 156 * targetY, so row 1 rests at 110,
    // 501.6. Each update covers 9.6 * elapsed of the way, at most all of it: a sixtieth of a
    // second covers 0.16, while 0.2 s would give 1.92 and so lands exactly on the target.
    const Case cases[] = {
        {0, 1, inf, 90, 345.6},
        {1, 1, inf, 110, 501.6},
        {-1, 0.2, inf, 70, 189.6},
        {0, 1.0 / 60, inf, 90 * 0.16, 345.6 * 0.16},
        {2, 1, 300, 300, 657.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetY);
        Alphabet row(0, 0, "AB", true);
        row.isMenuItem = true;
        row.targetY = c.targetY;
        row.forceX = c.forceX;
        row.update(c.elapsed);
        EXPECT_NEAR(row.x, c.x, 1e-9);
        EXPECT_NEAR(row.y, c.y, 1e-9);
        expectPlaces(row, {{0, 0}, {40, 0}});
    }
    Alphabet still(5, 5, "AB", true);
    still.targetY = 3;
    still.update(1);
    EXPECT_DOUBLE_EQ(still.x, 5) << "not a menu row";
}

TEST_F(AlphabetTest, ChangedTextLaysOutFromTheTextsPlaceAndDropsTheOldGlyphs) {
    Alphabet text(100, 40, "AB", true);
    // The copy keeps the old glyphs alive after the text has dropped them, so their state can
    // still be read below.
    const std::vector<AlphaCharacterPtr> old = text.lettersArray;
    text.changeText("BA C");
    expectPlaces(text, {{0, 0}, {50, 0}, {130, 0}});
    EXPECT_DOUBLE_EQ(text.x, 100);
    EXPECT_EQ(text.text, "BA C");
    for (const auto& glyph : old) EXPECT_FALSE(glyph->animation) << "the removed glyphs are destroyed";
    text.changeText("");
    EXPECT_TRUE(text.finishedText);
    EXPECT_TRUE(places(text).empty());
}

// Typing on the engine's timers, with the "dialogue" sound, in a running game.
struct TypedAlphabetTest : gameloop::GameFixture {
    testsupport::DrawingOff drawingOff;
    gametest::ScratchDir dir;
    void SetUp() override {
        GameFixture::SetUp();
        gametest::resetGameStatics();
        alphatest::writeAlphabetAtlas(dir);
        const auto ogg = testsupport::encodeOgg(testsupport::sineWave(440, 0.5, 44100, 1), {});
        dir.write("mods/sounds/dialogue.ogg", std::string(ogg.begin(), ogg.end()));
        startGame(1280, 720);
    }
    void TearDown() override {
        gametest::resetGameStatics();
        GameFixture::TearDown();
    }
    // Counts over the engine's whole sound list, skipping empty slots, so a sound that an earlier
    // glyph left running would show up too.
    int playingSounds() const {
        int n = 0;
        PxG::sound->list->forEach([&n](const std::shared_ptr<PxSound>& sound) {
            if (sound && sound->get_playing()) ++n;
        });
        return n;
    }
};

TEST_F(TypedAlphabetTest, OneGlyphPerPeriodAfterTheStarterWithOneSoundEach) {
    auto text = std::make_shared<Alphabet>(0, 0, "AB C", true, true, 0.1);
    current()->add(text);
    ASSERT_TRUE(text->typeTimer);
    EXPECT_EQ(text->typeTimer->time, 0.1) << "the starter";
    std::vector<std::size_t> counts;
    std::shared_ptr<PxSound> lastSound;
    int newSounds = 0;
    for (int i = 0; i < 60; ++i) {
        // counts[i] is taken after i + 1 frames of 17 ms, so counts[15] stands for 272 ms and
        // counts[27] for 476 ms on the test's clock.
        frame(17);
        counts.push_back(places(*text).size());
        // A sound is new only when the pointer differs from the last one seen. An object reused
        // for the next glyph would not be counted, which is why the final check asks for just one
        // or more.
        if (text->dialogueSound && text->dialogueSound != lastSound) ++newSounds;
        if (text->dialogueSound) lastSound = text->dialogueSound;
        EXPECT_LE(playingSounds(), 1) << "the previous glyph's sound is stopped";
    }
    // 0.1 s starter, then a glyph (or the silent space) every 0.1 s: six or seven steps each.
    EXPECT_EQ(counts[10], 0u);
    EXPECT_EQ(counts[15], 1u);
    EXPECT_EQ(counts[22], 2u);
    EXPECT_EQ(counts[27], 2u) << "the space is a step without a glyph";
    EXPECT_EQ(counts[40], 3u);
    EXPECT_TRUE(text->finishedText);
    EXPECT_FALSE(text->typeTimer) << "the timer ends with the text";
    EXPECT_GE(newSounds, 1);
    expectPlaces(*text, {{90, 55}, {133, 55}, {206, 55}});
}

TEST_F(TypedAlphabetTest, RetypingStopsTheRunningTimerAndInstantTypingSoundsOnce) {
    auto text = std::make_shared<Alphabet>(0, 0, "ABCD", true, true, 0.05);
    current()->add(text);
    for (int i = 0; i < 12; ++i) frame(17);
    // Held separately because the text lets go of this timer when it is retyped, and its active
    // flag is read afterwards.
    auto running = text->typeTimer;
    ASSERT_TRUE(running);
    EXPECT_FALSE(text->finishedText);
    // changeText is called without a speed, so the new typing takes its period from this field.
    text->typingSpeed = 0.2;
    text->changeText("ABCDABCD");
    EXPECT_FALSE(running->active) << "the old typing stopped";
    const std::size_t before = places(*text).size();
    // One timer at 0.2 s: after the 0.1 s starter and 0.5 s more, two or three glyphs, not more.
    for (int i = 0; i < 36; ++i) frame(17);
    const std::size_t typedSince = places(*text).size() - before;
    EXPECT_GE(typedSince, 2u);
    // An old 0.05 s timer still running beside the new one would push the count past three.
    EXPECT_LE(typedSince, 3u);

    auto instant = std::make_shared<Alphabet>(0, 0, "AB", true, true, 0.05);
    current()->add(instant);
    // An explicit speed of zero drops the pending timer, types the whole text inside this call and
    // becomes the text's typing speed.
    instant->changeText("ABDC", 0);
    EXPECT_TRUE(instant->finishedText);
    EXPECT_FALSE(instant->typeTimer);
    ASSERT_TRUE(instant->dialogueSound);
    EXPECT_TRUE(instant->dialogueSound->get_playing());
    EXPECT_EQ(instant->typingSpeed, 0);
}

}  // namespace
