// Script texts made, styled, shown and removed by scripts, and the on-screen message lines.
#include <gmock/gmock.h>

#include "engine/group/PxTypedGroup.h"
#include "engine/math/PxPoint.h"
#include "source/scripting/DebugLuaText.h"
#include "source/scripting/ModchartText.h"
#include "source/play/PlayState.h"
#include "tests/source/scripting/LuaHostFixture.h"

namespace {

// Makes and changes script texts through Lua code and checks the ModchartText objects behind them.
// The fixture sets up a PlayState and a host that runs any text it is given; texts are stored by
// tag in modchartTexts and reach the stage, the PlayState's members, when addLuaText is called.
// Being stored and being on stage are separate states, and the add, remove and remake tests follow
// a text through both. The last test needs no script: it steps a message line in a group through
// its life.
struct LuaHostTexts : luahosttest::LuaHostTest {
    void SetUp() override {
        LuaHostTest::SetUp();
        play = std::make_shared<PlayState>();
        PlayState::instance = play.get();
        host = start("texts", "function run(code) local f = assert(loadstring(code)) return f() end");
    }
    rt::Dynamic run(const std::string& code) { return host->call("run", {code}); }
    // Takes the tag as stored, without dots: a text made as 'title.card' is found under
    // 'titlecard'.
    std::shared_ptr<ModchartText> text(const std::string& tag) const {
        return play->modchartTexts->get(tag).asObject<ModchartText>();
    }
    // Compares pointers, so an equal-looking text under the same tag does not count as this one.
    bool onStage(const std::shared_ptr<PxBasic>& member) const {
        for (const auto& m : *play->members)
            if (m == member) return true;
        return false;
    }
    std::shared_ptr<PlayState> play;
    std::shared_ptr<KelvorLua> host;
};

TEST_F(LuaHostTexts, MadeTextsStartWhiteOutlinedAndCentred) {
    // After the tag and the string come the width, x and y: 300 wide at 40, 60.
    run("makeLuaText('title.card', 'Hello', 300, 40, 60)");
    EXPECT_FALSE(play->modchartTexts->exists("title.card"));
    const auto t = text("titlecard");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->get_text(), "Hello");
    EXPECT_EQ(t->get_size(), 16);
    EXPECT_EQ(t->get_alignment(), "center");
    EXPECT_EQ(t->borderStyle, PxTextBorderStyle::OUTLINE);
    // Opaque black; the cast is needed because colours are held as signed 32-bit numbers.
    EXPECT_EQ(t->borderColor, int32_t(0xFF000000u));
    EXPECT_EQ(t->borderSize, 2);
    EXPECT_EQ(t->get_font(), "assets/fonts/vcr.ttf");
    EXPECT_DOUBLE_EQ(t->x, 40);
    EXPECT_DOUBLE_EQ(t->y, 60);
    EXPECT_DOUBLE_EQ(t->get_fieldWidth(), 300);
    EXPECT_DOUBLE_EQ(t->scrollFactor->x, 0);
    EXPECT_FALSE(t->wasAdded);
    EXPECT_FALSE(onStage(t)) << "not drawn before addLuaText";

    EXPECT_EQ(run("return getTextString('titlecard')"), rt::Dynamic("Hello"));
    EXPECT_EQ(run("return getTextSize('titlecard')"), rt::Dynamic(16));
    EXPECT_EQ(run("return getTextWidth('titlecard')"), rt::Dynamic(300));
    EXPECT_EQ(run("return getTextFont('titlecard')"), rt::Dynamic("assets/fonts/vcr.ttf"));
    // Unknown tags have their own answers: -1 for the size, nil for the string and the font, and 0
    // for the width.
    EXPECT_EQ(run("return getTextSize('nope')"), rt::Dynamic(-1));
    EXPECT_TRUE(run("return getTextString('nope')").isNull());
    EXPECT_TRUE(run("return getTextFont('nope')").isNull());
    EXPECT_EQ(run("return getTextWidth('nope')"), rt::Dynamic(0));
}

TEST_F(LuaHostTexts, StylingCallbacksChangeTheText) {
    run("makeLuaText('t', 'x', 0, 0, 0)");
    const auto t = text("t");
    struct Case {
        const char* code;
        std::function<bool()> holds;
    };
    // The cases run in order on one text, so each starts from what the last one left; the refused
    // font relies on this. Sizes drop their fraction (30.9 gives 30) while widths keep it. A
    // six-digit colour becomes opaque, one with 0x keeps its own alpha, '0xzz' gives 0 and nil
    // gives 0xFF. Alignments are trimmed and lowercased, and an unknown or absent one means left.
    const Case cases[] = {
        {"setTextString('t', 'changed')", [&] { return t->get_text() == "changed"; }},
        {"setTextSize('t', 30.9)", [&] { return t->get_size() == 30; }},
        {"setTextWidth('t', 120.5)", [&] { return t->get_fieldWidth() == 120.5; }},
        {"setTextBorder('t', 3, 'FF0000')",
         [&] { return t->borderSize == 3 && t->borderColor == int32_t(0xFFFF0000u) && t->borderStyle == PxTextBorderStyle::OUTLINE; }},
        {"setTextBorder('t', 1, '0x80112233')", [&] { return t->borderColor == int32_t(0x80112233u); }},
        {"setTextBorder('t', 1, '0xzz')", [&] { return t->borderColor == 0; }},
        {"setTextBorder('t', 1, nil)", [&] { return t->borderColor == 0xFF; }},
        {"setTextItalic('t', true)", [&] { return t->get_italic(); }},
        {"setTextAlignment('t', '  Right ')", [&] { return t->get_alignment() == "right"; }},
        {"setTextAlignment('t', 'justify')", [&] { return t->get_alignment() == "left"; }},
        {"setTextAlignment('t', 'CENTER')", [&] { return t->get_alignment() == "center"; }},
        {"setTextAlignment('t')", [&] { return t->get_alignment() == "left"; }},
        {"setTextFont('t', 'missing.ttf')", [&] { return t->get_font() == "assets/fonts/missing.ttf"; }},
        // A font name that climbs out of the fonts folders is refused: the text keeps its font.
        {"setTextFont('t', '../../secret.ttf')", [&] { return t->get_font() == "assets/fonts/missing.ttf"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        run(c.code);
        EXPECT_TRUE(c.holds());
    }
    // Once the file exists under mods/fonts, that path is used. The missing font above got an
    // assets path although the test wrote no such file.
    dir.write("mods/fonts/mine.ttf", "font");
    run("setTextFont('t', 'mine.ttf')");
    EXPECT_EQ(t->get_font(), "mods/fonts/mine.ttf");
}

TEST_F(LuaHostTexts, ThePlayStatesOwnTextsAnswerByFieldName) {
    // This text is a field of the PlayState and was never put in modchartTexts, so the callbacks
    // must find it by its field name.
    play->scoreTxt = std::make_shared<PxText>(0, 0, 0, std::string("score"), 12);
    run("setTextSize('scoreTxt', 30) setTextString('scoreTxt', 'Score: 5')");
    EXPECT_EQ(play->scoreTxt->get_size(), 30);
    EXPECT_EQ(run("return getTextString('scoreTxt')"), rt::Dynamic("Score: 5"));
    EXPECT_EQ(run("return getTextSize('songSpeed')"), rt::Dynamic(-1)) << "a field that is no text";
}

TEST_F(LuaHostTexts, AddRemoveAndRemake) {
    // The second addLuaText must not put the text on stage twice, which the count below checks.
    run("makeLuaText('t', 'x', 0, 0, 0) addLuaText('t') addLuaText('t')");
    auto first = text("t");
    EXPECT_TRUE(first->wasAdded);
    EXPECT_TRUE(onStage(first));
    EXPECT_EQ(std::count(play->members->begin(), play->members->end(), first), 1);

    // With false the text leaves the stage but stays stored and alive. Without the argument, as
    // further down, it is destroyed and its tag is dropped.
    run("removeLuaText('t', false)");
    EXPECT_FALSE(onStage(first));
    EXPECT_FALSE(first->wasAdded);
    EXPECT_TRUE(first->exists) << "kept for a later addLuaText";
    EXPECT_TRUE(play->modchartTexts->exists("t"));

    // The first text goes back on stage before the remake, so the remake has something to take
    // off.
    run("addLuaText('t') makeLuaText('t', 'y', 0, 0, 0)");
    EXPECT_FALSE(onStage(first)) << "a new text under the tag ends the old one";
    EXPECT_FALSE(first->exists);
    auto second = text("t");
    EXPECT_NE(second, first);
    EXPECT_EQ(second->get_text(), "y");

    run("addLuaText('t') removeLuaText('t')");
    EXPECT_FALSE(onStage(second));
    EXPECT_FALSE(second->exists);
    EXPECT_FALSE(play->modchartTexts->exists("t"));
    run("removeLuaText('t') addLuaText('t')");  // unknown tags do nothing
}

TEST_F(LuaHostTexts, ResetTextTagEndsATextOnStage) {
    run("makeLuaText('t', 'x', 0, 0, 0) addLuaText('t')");
    // Holding the pointer keeps the object readable after its tag is gone, so exists can still be
    // checked.
    auto t = text("t");
    KelvorLua::resetTextTag("t");
    EXPECT_FALSE(onStage(t));
    EXPECT_FALSE(t->exists);
    EXPECT_FALSE(play->modchartTexts->exists("t"));
    // A tag that is already gone must be accepted without effect.
    KelvorLua::resetTextTag("t");
}

TEST(DebugLuaTextLife, ShownFiveSecondsFadedOverTheSixthThenGone) {
    auto group = std::make_shared<PxTypedGroup<DebugLuaText>>();
    auto line = std::make_shared<DebugLuaText>("message", group);
    group->add(line);
    EXPECT_DOUBLE_EQ(line->x, 10);
    EXPECT_DOUBLE_EQ(line->y, 10);
    EXPECT_EQ(line->get_size(), 20);
    EXPECT_EQ(line->get_alignment(), "left");
    EXPECT_EQ(line->borderStyle, PxTextBorderStyle::OUTLINE);
    EXPECT_EQ(line->borderSize, 1);
    // The time left is read by field name, as a script would see it. It starts at 6 seconds, and
    // the alpha follows it once it drops below 1: after 5.5 seconds 0.5 is left, and the alpha is
    // 0.5.
    EXPECT_EQ(rt::Dynamic(std::static_pointer_cast<rt::Object>(line)).field("disableTime"), rt::Dynamic(6.0));
    struct Step {
        double seconds;  // total updates so far
        double alpha;
    };
    double done = 0;
    for (const Step s : {Step{1, 1}, Step{5, 1}, Step{5.5, 0.5}, Step{5.75, 0.25}}) {
        // The table holds totals while update takes a step, so the steps are 1, 4, 0.5 and 0.25
        // seconds.
        group->update(s.seconds - done);
        done = s.seconds;
        EXPECT_NEAR(line->alpha, s.alpha, 1e-9) << s.seconds;
        EXPECT_EQ(group->memberAt(0), line);
    }
    // This brings the total to 6 seconds, when the line removes itself from the group. The length
    // stays 1 because the slot is emptied and not cut out.
    group->update(0.25);
    EXPECT_EQ(group->memberAt(0), nullptr) << "its slot is left empty";
    EXPECT_EQ(group->length, 1);
    EXPECT_FALSE(line->exists);
}

}  // namespace
