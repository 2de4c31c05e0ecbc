// What scripts keep alive in a song: tweens, timers, sprites and texts made without end are
// bounded, each script's refusal said once, and a script stopped by its budget or a failed load
// takes its running tweens and timers with it.
#include "tests/source/play/PlaySceneFixture.h"

#include "engine/tweens/PxTweenManager.h"
#include "engine/util/PxTimerManager.h"
#include "llua/ScriptBudget.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ScriptKeeps.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using llua::ScriptBudget;
using Kind = ScriptKeeps::Kind;

struct PlayScriptKeepsTest : playscene::PlaySceneFixture {
    void SetUp() override {
        PlaySceneFixture::SetUp();
        oldAlert = KelvorLua::alert;
        KelvorLua::alert = [this](const std::string&, const std::string& text) { alerts.push_back(text); };
        // The budget runs on the game's clock: the flood's calls are quick, however busy the machine.
        ScriptBudget::setClock([this] { return clock.load(); });
        ScriptBudget::setTimeLimit(1000);
    }
    void TearDown() override {
        ScriptBudget::setClock(nullptr);
        ScriptBudget::setTimeLimit(ScriptBudget::kDefaultTimeMs);
        KelvorLua::alert = oldAlert;
        PlaySceneFixture::TearDown();
    }
    int linesWith(const std::string& piece) const {
        return int(std::count_if(dir.traces.begin(), dir.traces.end(),
                                 [&](const std::string& line) { return line.find(piece) != std::string::npos; }));
    }
    std::shared_ptr<KelvorLua> host(const PlayState& p, const std::string& script) const {
        for (const auto& h : p.luaArray)
            if (h->scriptName == script) return h;
        return nullptr;
    }
    std::atomic<int64_t> clock{0};
    std::vector<std::string> alerts;
    std::function<void(const std::string&, const std::string&)> oldAlert;
};

// Tweens and timers every frame, each of 1e6 s under a tag of its own, from the third frame on:
// 750 of each a frame from one script, or from each of three. What the scripts keep is bounded
// (each script, and the song's scripts together), each refusal is said once a script and kind,
// and no script is stopped. The frame stays within its budget: 17 ms of the game's own and the
// engine's update of every tween and timer it holds at 0.1 us each (the build machine measured
// 0.076 us), no more than at what the scripts may keep. A tag the script already uses still takes
// a new tween, and another script can still make its own.
TEST_F(PlayScriptKeepsTest, TweensAndTimersMadeWithoutEndAreBounded) {
    // Each script's tags are its own, or they would replace one another's.
    const std::string flood = R"(
        n = 0
        function onUpdate()
            n = n + 1
            if n < 3 then return end
            for i = 1, 750 do
                doTweenX(me .. 'x' .. n .. '.' .. i, 'boyfriend', 1000, 1e6, 'linear')
                runTimer(me .. 't' .. n .. '.' .. i, 1e6)
            end
        end
        function retween() doTweenX(me .. 'x3.1', 'dad', 500, 0.1, 'linear') end
    )";
    const int perScript[2] = {ScriptKeeps::kMaxPerScript[0], ScriptKeeps::kMaxPerScript[1]};
    const int perSong[2] = {ScriptKeeps::kMaxPerSong[0], ScriptKeeps::kMaxPerSong[1]};
    for (const int floods : {1, 3}) {
        SCOPED_TRACE(std::to_string(floods) + " flooding scripts");
        std::filesystem::remove_all(std::filesystem::path(dir.root()) / "mods/scripts");
        for (int s = 0; s < floods; ++s)
            dir.write("mods/scripts/flood" + std::to_string(s) + ".lua", "local me = 's" + std::to_string(s) + "'\n" + flood);
        dir.write("mods/scripts/polite.lua", "function fade() doTweenAlpha('fade', 'gf', 0.5, 0.1, 'linear') end");
        dir.clearTraces();
        auto p = play(playscene::simpleChart(150, 64));
        ASSERT_TRUE(p);
        const auto engineWork = [] {
            return PxTween::globalManager->tweens().size() + PxTimer::globalManager->timers().size();
        };
        const std::size_t ownWork = engineWork();
        const int kept[2] = {std::min(floods * perScript[0], perSong[0]), std::min(floods * perScript[1], perSong[1])};
        const auto frameUs = [&] { return 17000 + int64_t(engineWork()) / 10; };
        const int64_t budgetUs = 17000 + int64_t(ownWork + kept[0] + kept[1]) / 10;
        int64_t longest = 0;
        for (int f = 0; f < 12; ++f) {
            frame(17);
            longest = std::max(longest, frameUs());
            clock.fetch_add(frameUs() / 1000);
        }
        EXPECT_LE(longest, budgetUs) << "the frame's budget, in us";
        EXPECT_EQ(engineWork(), ownWork + std::size_t(kept[0] + kept[1]));
        int tweens = 0;
        for (int s = 0; s < floods; ++s) {
            const std::string script = "mods/scripts/flood" + std::to_string(s) + ".lua";
            SCOPED_TRACE(script);
            const auto h = host(*p, script);
            ASSERT_TRUE(h);
            EXPECT_FALSE(h->closed()) << "its calls are quick: no budget stops it";
            EXPECT_LE(h->keeps().live(Kind::Tween), perScript[0]);
            EXPECT_LE(h->keeps().live(Kind::Timer), perScript[1]);
            tweens += h->keeps().live(Kind::Tween);
            for (const char* what : {"doTweenX is refused: ", "runTimer is refused: "})
                EXPECT_EQ(linesWith("Script " + script + ": " + what), 1) << what;
        }
        EXPECT_EQ(tweens, kept[0]);
        EXPECT_EQ(ScriptKeeps::liveInSong(Kind::Tween), tweens);
        EXPECT_EQ(int(p->modchartTweens->size()), tweens);
        EXPECT_EQ(int(p->modchartTimers->size()), ScriptKeeps::liveInSong(Kind::Timer));
        if (floods == 1) {
            EXPECT_EQ(linesWith("this script keeps 4096 tweens alive, the most one script may; more are refused until some end"), 1);
            EXPECT_EQ(linesWith("this script keeps 4096 timers alive"), 1);
            // At its bound, the script's own tag takes a new tween, and another script makes its own.
            host(*p, "mods/scripts/flood0.lua")->call("retween");
            host(*p, "mods/scripts/polite.lua")->call("fade");
            run(200);
            EXPECT_EQ(p->dad->x, 500);
            EXPECT_EQ(p->gf->alpha, 0.5);
        } else {
            EXPECT_GE(linesWith("the song's scripts keep 8192 tweens alive, the most a song may"), 1);
        }
        EXPECT_TRUE(alerts.empty());
        EXPECT_TRUE(p->exists);
        leave();
    }
}

// Sprites and texts under tags of their own without end: past the bound none is made, said once;
// one made again under a tag in use, or after another is removed, is made.
TEST_F(PlayScriptKeepsTest, SpritesAndTextsMadeWithoutEndAreBounded) {
    const int sprites = ScriptKeeps::kMaxPerScript[2], texts = ScriptKeeps::kMaxPerScript[3];
    dir.write("mods/scripts/many.lua", R"(
        function onCreate()
            for i = 1, )" + std::to_string(sprites + 10) + R"( do makeLuaSprite('s' .. i, '', i, 0) end
            for i = 1, )" + std::to_string(texts + 10) + R"( do makeLuaText('t' .. i, 'text', 100, 0, i) end
        end
        function again()
            makeLuaSprite('s1', '', -1, 0)
            makeLuaText('t1', 'again', 100, 0, 0)
            removeLuaSprite('s2', true)
            makeLuaSprite('more', '', 0, 0)
        end
    )");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    const auto& h = p->luaArray.at(0);
    EXPECT_EQ(h->keeps().live(Kind::Sprite), sprites);
    EXPECT_EQ(h->keeps().live(Kind::Text), texts);
    EXPECT_TRUE(p->modchartSprites->exists("s" + std::to_string(sprites)));
    EXPECT_FALSE(p->modchartSprites->exists("s" + std::to_string(sprites + 1)));
    EXPECT_FALSE(p->modchartTexts->exists("t" + std::to_string(texts + 1)));
    EXPECT_EQ(linesWith("Script mods/scripts/many.lua: makeLuaSprite is refused: this script keeps 4096 sprites alive"), 1);
    EXPECT_EQ(linesWith("Script mods/scripts/many.lua: makeLuaText is refused: this script keeps 1024 texts alive"), 1);
    h->call("again");
    EXPECT_EQ(p->modchartSprites->get("s1").asObject<PxSprite>()->x, -1);
    EXPECT_EQ(KelvorLua::getTextObject("t1")->get_text(), "again");
    EXPECT_TRUE(p->modchartSprites->exists("more"));
    EXPECT_EQ(h->keeps().live(Kind::Sprite), sprites);
    EXPECT_FALSE(h->closed());
    run(100);
    EXPECT_TRUE(p->exists);
}

// A script stopped for going past its time or memory budget has its running tweens and timers
// cancelled (their tags freed); one that closes itself leaves them running. What another script
// made stays: its tween on the stopped script's sprite, and its tween under a tag the stopped
// script had used first.
TEST_F(PlayScriptKeepsTest, AStoppedScriptsTweensAndTimersGoWithIt) {
    struct Case {
        const char* name;
        const char* update;  // the stopping script's frame
        bool cancelled;
    };
    const Case cases[] = {{"time", "spend()", true},
                          {"memory", "local t = {} for i = 1, 1e7 do t[i] = string.rep('x', 1048576) .. i end", true},
                          {"close", "close()", false}};
    ScriptBudget::setMemoryLimit(ScriptBudget::memoryInUse() + (size_t{96} << 20));
    struct RestoreMemory {
        ~RestoreMemory() { ScriptBudget::setMemoryLimit(ScriptBudget::kDefaultMemory); }
    } restoreMemory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(std::filesystem::path(dir.root()) / "mods/scripts");
        // Scripts start in the order of their names: the other one first; characters are there
        // from onCreatePost on.
        dir.write("mods/scripts/a_other.lua", R"(
            function onCreatePost()
                doTweenY('onTheirs', 'own', 300, 1e6, 'linear')
                doTweenX('swap', 'dad', 300, 1e6, 'linear')
            end
        )");
        dir.write("mods/scripts/b_stopping.lua", std::string(R"(
            function onCreate()
                makeLuaSprite('own', '', 0, 0)
                doTweenX('swap', 'own', 1000, 1e6, 'linear')
                runTimer('mineT', 1e6, 0)
            end
            function onCreatePost() doTweenX('mine', 'boyfriend', 1000, 1e6, 'linear') end
            function onUpdate() )") + c.update + " end");
        alerts.clear();
        auto p = play(playscene::simpleChart());
        ASSERT_TRUE(p);
        ASSERT_EQ(p->luaArray.size(), 2u);
        const auto& stopping = p->luaArray[1];
        stopping->addCallback("spend", {}, [&] { clock.fetch_add(1100); });
        ASSERT_TRUE(p->modchartTweens->exists("mine") && p->modchartTimers->exists("mineT"));
        EXPECT_EQ(stopping->keeps().live(Kind::Tween), 1) << "its tween under the tag the other took is gone";
        for (int f = 0; f < 3; ++f) frame(17);
        EXPECT_TRUE(stopping->closed());
        EXPECT_EQ(alerts.size(), c.cancelled ? 1u : 0u);
        EXPECT_EQ(p->modchartTweens->exists("mine"), !c.cancelled);
        EXPECT_EQ(p->modchartTimers->exists("mineT"), !c.cancelled);
        EXPECT_EQ(stopping->keeps().live(Kind::Tween), c.cancelled ? 0 : 1);
        EXPECT_EQ(stopping->keeps().live(Kind::Timer), c.cancelled ? 0 : 1);
        // Gone from the engine too, not only from their tags.
        const auto& tweens = PxTween::globalManager->tweens();
        const rt::Dynamic player(p->boyfriend);
        EXPECT_EQ(std::any_of(tweens.begin(), tweens.end(), [&](const PxTweenPtr& t) { return t->isTweenOf(player, {}); }),
                  !c.cancelled);
        const auto& timers = PxTimer::globalManager->timers();
        EXPECT_EQ(std::any_of(timers.begin(), timers.end(), [](const PxTimerPtr& t) { return t->time == 1e6; }), !c.cancelled);
        // What the other script made runs on (its tween under the tag the stopped one used first
        // among them), and the stopped script's sprite stays.
        const auto other = host(*p, "mods/scripts/a_other.lua");
        ASSERT_TRUE(other);
        EXPECT_EQ(other->keeps().live(Kind::Tween), 2);
        EXPECT_TRUE(p->modchartTweens->exists("onTheirs"));
        EXPECT_TRUE(p->modchartTweens->exists("swap"));
        EXPECT_TRUE(p->modchartSprites->exists("own"));
        run(1000);
        EXPECT_GT(p->modchartSprites->get("own").asObject<PxSprite>()->y, 0) << "its tween by another script moves it";
        EXPECT_TRUE(p->exists);
        leave();
    }
}

}  // namespace
