// What scripts write into a running song by name and through callbacks: a shown text of
// megabytes ends at the script-text cut whichever way it is set, a path that names nothing is
// said, and numbers that would leave a camera or the rating unusable are refused, each with a
// line naming the script.
#include "tests/source/play/PlaySceneFixture.h"

#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ScriptSandbox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct PlayScriptWritesTest : playscene::PlaySceneFixture {
    void SetUp() override {
        PlaySceneFixture::SetUp();
        oldAlert = KelvorLua::alert;
        KelvorLua::alert = [](const std::string&, const std::string&) {};
    }
    void TearDown() override {
        KelvorLua::alert = oldAlert;
        PlaySceneFixture::TearDown();
    }
    // Lines of the log holding every piece.
    int linesWith(std::initializer_list<std::string> pieces) const {
        return int(std::count_if(dir.traces.begin(), dir.traces.end(), [&](const std::string& line) {
            return std::all_of(pieces.begin(), pieces.end(),
                               [&](const std::string& piece) { return line.find(piece) != std::string::npos; });
        }));
    }
    std::function<void(const std::string&, const std::string&)> oldAlert;
};

// Each way a script sets a text the game lays out and draws, given 4 MB: the text shown is the
// first ScriptSandbox::kMaxText bytes, and the log says so once for the script, however often it
// sets it.
TEST_F(PlayScriptWritesTest, EveryPathThatSetsAShownTextEndsAtTheCut) {
    const std::size_t limit = ScriptSandbox::kMaxText;
    struct Case {
        const char* name;
        const char* call;  // Lua, with `big` the 4 MB text
        std::string (*shown)(PlayState&);
    };
    const Case cases[] = {
        {"scoreProperty", "setProperty('scoreTxt.text', big)", [](PlayState& p) { return p.scoreTxt->get_text(); }},
        {"ratingProperty", "setProperty('ratingName', big)", [](PlayState& p) { return p.ratingName; }},
        {"labelProperty", "setProperty('ratingFC', big)", [](PlayState& p) { return p.ratingFC.value_or(""); }},
        {"tagProperty", "setProperty('mine.text', big)",
         [](PlayState&) { return KelvorLua::getTextObject("mine") ? KelvorLua::getTextObject("mine")->get_text() : ""; }},
        {"fromClass", "setPropertyFromClass('PlayState', 'instance.timeTxt.text', big)",
         [](PlayState& p) { return p.timeTxt->get_text(); }},
        {"ratingFromClass", "setPropertyFromClass('PlayState', 'instance.ratingName', big)",
         [](PlayState& p) { return p.ratingName; }},
        {"groupMember", "debugPrint('x') setPropertyFromGroup('luaDebugGroup', 0, 'text', big)",
         [](PlayState& p) { return p.luaDebugGroup->memberAt(0) ? p.luaDebugGroup->memberAt(0)->get_text() : ""; }},
        {"textString", "setTextString('botplayTxt', big)", [](PlayState& p) { return p.botplayTxt->get_text(); }},
        {"ratingName", "setRatingName(big)", [](PlayState& p) { return p.ratingName; }},
        {"ratingFC", "setRatingFC(big)", [](PlayState& p) { return p.ratingFC.value_or(""); }},
        {"makeText", "makeLuaText('mine', big, 0, 0, 0)",
         [](PlayState&) { return KelvorLua::getTextObject("mine") ? KelvorLua::getTextObject("mine")->get_text() : ""; }},
    };
    for (const Case& c : cases)
        dir.write(std::string("mods/scripts/") + c.name + ".lua",
                  std::string("function onCreate() luaDebugMode = true makeLuaText('mine', 'short', 0, 0, 0) end\n"
                              "function go(size) local big = string.rep('t', size) ") +
                      c.call + " end");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), std::size(cases));
    frame(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "mods/scripts/" + std::string(c.name) + ".lua";
        const auto found = std::find_if(p->luaArray.begin(), p->luaArray.end(),
                                        [&](const auto& host) { return host->scriptName == path; });
        ASSERT_NE(found, p->luaArray.end());
        const auto& host = *found;
        const std::string script = "Script " + path + ": ";
        host->call("go", {4 << 20});
        EXPECT_EQ(c.shown(*p), std::string(limit, 't'));
        EXPECT_EQ(linesWith({script, "a text of 4194304 bytes is longer than 8192; the first 8192 are kept"}), 1);
        // Again, and with another length: cut the same, not said again.
        host->call("go", {(4 << 20) + 1});
        EXPECT_EQ(c.shown(*p), std::string(limit, 't'));
        EXPECT_EQ(linesWith({script, "bytes is longer than 8192"}), 1);
        EXPECT_FALSE(host->closed());
    }
    run(200);
    EXPECT_TRUE(p->exists);
}

// A write along a path one of whose parts names nothing writes nothing, as before, and says which
// part it could not find, once per script and path; what the script gets back is unchanged.
TEST_F(PlayScriptWritesTest, APathThatNamesNothingIsSaid) {
    dir.write("mods/scripts/paths.lua", R"(
        function write(name, a, b, c) local ok, err = pcall(_G[name], a, b, c) return ok and 'ok' or err end
    )");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), 1u);
    const auto& host = p->luaArray[0];
    const double bpm = Conductor::bpm;
    const std::string script = "Script mods/scripts/paths.lua: ";
    struct Case {
        std::vector<rt::Dynamic> call;
        const char* line;
    };
    const Case cases[] = {
        {{"setProperty", "Conductor.bpm", 5000},
         "Conductor.bpm is not written: \"Conductor\" names no script sprite, script text or field of the play state "
         "(Conductor is a class: setPropertyFromClass writes its fields)"},
        {{"setProperty", "noSuchTag.x", 1},
         "noSuchTag.x is not written: \"noSuchTag\" names no script sprite, script text or field of the play state"},
        {{"setProperty", "boyfriend.noSuch.x", 1}, "boyfriend.noSuch.x is not written: boyfriend has no field \"noSuch\""},
        {{"setProperty", "boyfriend.scale.noSuch.x", 1},
         "boyfriend.scale.noSuch.x is not written: boyfriend.scale has no field \"noSuch\""},
        {{"setPropertyFromClass", "Conductr", "bpm", 120}, "Conductr.bpm is not written: no class is named \"Conductr\""},
        {{"setPropertyFromClass", "PlayState", "instance.noSuch.x", 1},
         "PlayState.instance.noSuch.x is not written: PlayState.instance has no field \"noSuch\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(host->call("write", c.call).toString(), "ok");
        EXPECT_EQ(linesWith({script + c.line}), 1) << "said once for the script and path";
    }
    EXPECT_EQ(Conductor::bpm, bpm);
    // A path that reaches its object writes without a word; a missing last field is an error as before.
    dir.traces.clear();
    EXPECT_EQ(host->call("write", {"setProperty", "boyfriend.x", 300}).toString(), "ok");
    EXPECT_EQ(host->call("write", {"setPropertyFromClass", "Conductor", "songPosition", 0}).toString(), "ok");
    EXPECT_EQ(linesWith({"is not written"}), 0);
    EXPECT_EQ(p->boyfriend->x, 300);
    EXPECT_EQ(host->call("write", {"setProperty", "boyfriend.noSuchField", 1}).toString(), "Invalid field:noSuchField");
    EXPECT_FALSE(host->closed());
}

// Numbers that would leave a camera showing nothing, or the rating past what a song can score,
// are refused whichever way a script writes them, with a line naming the script and the field;
// numbers within the bounds are written.
TEST_F(PlayScriptWritesTest, CameraAndRatingNumbersPastTheirBoundsAreRefused) {
    dir.write("mods/scripts/numbers.lua", R"(
        function write(name, a, b, c, d, e) local ok, err = pcall(_G[name], a, b, c, d, e) return ok and 'ok' or err end
    )");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), 1u);
    const auto& host = p->luaArray[0];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Field {
        const char* name;
        double (*read)(PlayState&);
    };
    const Field zoom{"camGame.zoom", [](PlayState& s) { return s.camGame->zoom; }};
    const Field hudAngle{"camHUD.angle", [](PlayState& s) { return s.camHUD->angle; }};
    const Field followX{"camFollowPos.x", [](PlayState& s) { return s.camFollowPos->x; }};
    const Field followY{"camFollow.y", [](PlayState& s) { return s.camFollow->y; }};
    const Field alpha{"camOther.alpha", [](PlayState& s) { return s.camOther->alpha; }};
    const Field percent{"ratingPercent", [](PlayState& s) { return s.ratingPercent; }};
    const Field hits{"totalNotesHit", [](PlayState& s) { return s.totalNotesHit; }};
    const Field defaultZoom{"defaultCamZoom", [](PlayState& s) { return s.defaultCamZoom; }};
    struct Case {
        const Field& field;
        std::vector<rt::Dynamic> call;
        const char* line;  // "" when written
        double written;
    };
    const Case cases[] = {
        {zoom, {"setProperty", "camGame.zoom", nan}, "camGame.zoom takes -100 to 100; NaN is not written", 0},
        {zoom, {"setProperty", "camGame.zoom", 1e308}, "camGame.zoom takes -100 to 100; 1e+308 is not written", 0},
        {zoom, {"setPropertyFromClass", "PlayState", "instance.camGame.zoom", -inf},
         "camGame.zoom takes -100 to 100; -Infinity is not written", 0},
        {zoom, {"doTweenZoom", "z", "camGame", inf, 1, "linear"}, "camGame.zoom takes -100 to 100; Infinity is not written", 0},
        {hudAngle, {"setProperty", "camHUD.angle", inf}, "camHUD.angle takes -16777216 to 16777216; Infinity is not written", 0},
        {hudAngle, {"doTweenAngle", "a", "camHUD", nan, 1, "linear"}, "camHUD.angle takes -16777216 to 16777216; NaN", 0},
        {followX, {"setProperty", "camFollowPos.x", 1e308}, "camFollowPos.x takes -16777216 to 16777216; 1e+308", 0},
        {followY, {"setProperty", "camFollow.y", nan}, "camFollow.y takes -16777216 to 16777216; NaN", 0},
        {followX, {"doTweenX", "x", "camFollowPos", -inf, 1, "linear"}, "camFollowPos.x takes -16777216 to 16777216", 0},
        {alpha, {"setProperty", "camOther.alpha", nan}, "camOther.alpha takes -100 to 100; NaN is not written", 0},
        {alpha, {"doTweenAlpha", "f", "camOther", 1e308, 1, "linear"}, "camOther.alpha takes -100 to 100; 1e+308", 0},
        {percent, {"setProperty", "ratingPercent", nan}, "ratingPercent takes 0 to 1; NaN is not written", 0},
        {percent, {"setProperty", "ratingPercent", "nan"}, "ratingPercent takes 0 to 1; nan is not written", 0},
        {percent, {"setRatingPercent", nan}, "setRatingPercent takes 0 to 1; NaN is not written", 0},
        {hits, {"setProperty", "totalNotesHit", inf}, "totalNotesHit takes -2147483648 to 2147483647; Infinity", 0},
        {defaultZoom, {"setProperty", "defaultCamZoom", nan}, "defaultCamZoom takes -100 to 100; NaN is not written", 0},
        // Within the bounds: written.
        {zoom, {"setProperty", "camGame.zoom", 1.5}, "", 1.5},
        {hudAngle, {"setProperty", "camHUD.angle", 720}, "", 720},
        {followX, {"setProperty", "camFollowPos.x", -2500}, "", -2500},
        {followY, {"setProperty", "camFollow.y", 4000}, "", 4000},
        {alpha, {"setProperty", "camOther.alpha", 0.25}, "", 0.25},
        {percent, {"setRatingPercent", 0.5}, "", 0.5},
        {hits, {"setProperty", "totalNotesHit", 12.5}, "", 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call[0].toString() + " " + c.call[1].toString());
        dir.traces.clear();
        const double before = c.field.read(*p);
        EXPECT_EQ(host->call("write", c.call).toString(), "ok");
        if (*c.line) {
            EXPECT_EQ(c.field.read(*p), before) << "the field keeps its value";
            EXPECT_EQ(linesWith({"Script mods/scripts/numbers.lua: ", c.line}), 1);
        } else {
            EXPECT_EQ(c.field.read(*p), c.written);
            EXPECT_EQ(linesWith({"Script mods/scripts/numbers.lua: "}), 0);
        }
    }
    // A refused tween end starts no tween: the cameras stay usable in the frames after.
    for (const char* tag : {"z", "a", "f", "x"}) EXPECT_FALSE(p->modchartTweens->exists(tag)) << tag;
    run(100);
    EXPECT_TRUE(std::isfinite(p->camGame->zoom) && std::isfinite(p->camHUD->angle) && std::isfinite(p->camOther->alpha));
    EXPECT_TRUE(std::isfinite(p->camGame->scroll->x) && std::isfinite(p->camGame->scroll->y));
    EXPECT_FALSE(host->closed());
    EXPECT_TRUE(p->exists);
}

}  // namespace

// A script whose onCreatePost writes NaN to the song position, and NaN or infinities to other
// number fields along every path a write by name takes: each is refused with the line naming the
// script and the field, the field keeps its value, finite writes still go in, and the song plays
// on: notes come and go by, beats are hit, the song position moves.
TEST_F(PlayScriptWritesTest, NonNumbersWrittenToNumberFieldsAreRefusedAndTheSongPlaysOn) {
    dir.write("mods/scripts/nan.lua", R"(
        function onCreatePost()
            makeLuaSprite('logo', '', 10, 20)
            setPropertyFromClass('Conductor', 'songPosition', 0/0)
            print('songPosition now ' .. getPropertyFromClass('Conductor', 'songPosition'))
            setProperty('songSpeed', 0/0)
            setProperty('boyfriend.x', math.huge)
            setProperty('logo.y', -math.huge)
            setPropertyFromGroup('unspawnNotes', 1, 'strumTime', 0/0)
            setPropertyFromClass('PlayState', 'SONG.speed', 0/0)
            setPropertyLuaSprite('logo', 'x', 0/0)
            doTweenX('away', 'logo', 0/0, 1, 'linear')
            setProperty('gf.y', 123.5)
            setPropertyFromClass('PlayState', 'SONG.bpm', 151)
        end
        function onBeatHit() beat() end
        function noteMiss() missed() end
    )");
    auto p = play(playscene::simpleChart(150, 16));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), 1u);
    const auto& host = p->luaArray[0];
    int beats = 0, misses = 0;
    host->addCallback("beat", {}, [&] { ++beats; });
    host->addCallback("missed", {}, [&] { ++misses; });
    const std::string finite = " takes -1.79769313486232e+308 to 1.79769313486232e+308; ";
    for (const char* line : {"songPosition", "songSpeed", "boyfriend.x", "logo.y", "strumTime", "SONG.speed", "x"}) {
        SCOPED_TRACE(line);
        const bool infinite = std::string_view(line) == "boyfriend.x" || std::string_view(line) == "logo.y";
        EXPECT_EQ(linesWith({"Script mods/scripts/nan.lua: " + std::string(line) + finite,
                             infinite ? "Infinity is not written" : "NaN is not written"}),
                  1);
    }
    EXPECT_EQ(linesWith({"Script mods/scripts/nan.lua: logo.x" + finite + "NaN is not written"}), 1) << "the tween's end";
    EXPECT_FALSE(p->modchartTweens->exists("away"));
    EXPECT_EQ(linesWith({"songPosition now nan"}), 0);
    EXPECT_EQ(p->songSpeed, 1);
    EXPECT_TRUE(std::isfinite(p->boyfriend->x));
    EXPECT_TRUE(std::isfinite(p->unspawnNotes[1]->strumTime));
    EXPECT_EQ(PlayState::SONG.field("speed").toNumber(), 1);
    const auto logo = p->modchartSprites->get("logo").asObject<PxSprite>();
    EXPECT_EQ(logo->x, 10);
    EXPECT_EQ(logo->y, 20);
    EXPECT_EQ(p->gf->y, 123.5) << "finite numbers are written";
    EXPECT_EQ(PlayState::SONG.field("bpm").toNumber(), 151);

    run(4000);
    EXPECT_TRUE(std::isfinite(Conductor::songPosition));
    EXPECT_GT(Conductor::songPosition, 2000) << "the song moves on";
    EXPECT_GE(beats, 4) << "beats are hit";
    EXPECT_GE(misses, 3) << "notes came and went by";
    EXPECT_FALSE(host->closed());
    EXPECT_TRUE(p->exists);
}
