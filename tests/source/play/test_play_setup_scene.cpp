// The song's scene as the real game builds it: cameras, layers, the stage record, character
// placement, the HUD under each setting, scripts found at set-up, receptors and the count-in.
#include "tests/source/play/PlaySceneFixture.h"

#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxBar.h"
#include "platform/display/BitmapData.h"
#include "engine/util/PxTimer.h"
#include "source/screens/AttachedSprite.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/scripting/DebugLuaText.h"
#include "source/play/HealthIcon.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ModchartSprite.h"
#include "source/play/Note.h"
#include "source/play/NoteSplash.h"
#include "source/play/StrumNote.h"

#include <algorithm>

namespace {

// Builds a complete PlayState from chart text and inspects the result: cameras, drawing order,
// positions, HUD, scripts and the count-in. Settings, mod folders and scripts must be in place
// before play() is called, because the scene is laid out from them during set-up. at() turns a
// place in the members list into a drawing depth, run() moves time on where the count-in is
// tested, and restart() lets one test build several scenes in a row.
struct PlaySetupSceneTest : playscene::PlaySceneFixture {
    // Finds the object by pointer identity. Callers must rule out -1 before comparing depths,
    // because -1 is lower than any real index and would pass as drawn first.
    int32_t at(const std::shared_ptr<PlayState>& p, const PxBasicPtr& o) const {
        const auto it = std::find(p->members->begin(), p->members->end(), o);
        return it == p->members->end() ? -1 : static_cast<int32_t>(it - p->members->begin());
    }
    // The flag is static and is raised after leave(), so the next play() begins with it set.
    void restart() {
        leave();
        PxTransitionableState::skipNextTransOut = true;
    }
};

TEST_F(PlaySetupSceneTest, CamerasLayersAndTheDefaultStage) {
    auto p = play(playscene::simpleChart(150, 4, R"(,"stage":"nowhere")"));
    ASSERT_TRUE(p);
    EXPECT_EQ(PlayState::instance, p.get());
    EXPECT_EQ(PlayState::curStage, "nowhere");
    EXPECT_DOUBLE_EQ(p->defaultCamZoom, 0.9) << "no stage file: the default record";
    EXPECT_DOUBLE_EQ(PxG::camera->zoom, 0.9);
    ASSERT_EQ(PxG::cameras->list.size(), 3u);
    EXPECT_EQ(PxG::cameras->list[0], p->camGame);
    EXPECT_EQ(PxG::cameras->list[1], p->camHUD);
    EXPECT_EQ(PxG::cameras->list[2], p->camOther);
    // The top byte of the colour is its alpha. It has to be 0 on the two upper cameras, or their
    // background would cover the game camera beneath.
    EXPECT_EQ(p->camHUD->bgColor >> 24, 0u);
    EXPECT_EQ(p->camOther->bgColor >> 24, 0u);
    EXPECT_EQ(CustomFadeTransition::nextCamera, p->camOther);

    // Drawing order: the overlay under the characters, the HUD above them in its fixed order.
    ASSERT_TRUE(p->blammedLightsBlack);
    EXPECT_EQ(p->blammedLightsBlack->alpha, 0);
    EXPECT_TRUE(p->blammedLightsBlack->wasAdded);
    // Only the relative order counts, and other members may sit in between. Comparing each entry
    // with its predecessor is enough to prove the order of the whole list.
    const PxBasicPtr order[] = {p->blammedLightsBlack, p->gfGroup,   p->dadGroup,    p->boyfriendGroup,
                                p->timeBarBG,          p->timeBar,   p->timeTxt,     p->strumLineNotes,
                                p->grpNoteSplashes,    p->notes,     p->healthBarBG, p->healthBar,
                                p->iconP1,             p->iconP2,    p->scoreTxt,    p->infoTxt,
                                p->botplayTxt,         p->redVignette, p->micWarning};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(at(p, order[i]), -1);
        EXPECT_LT(at(p, order[i - 1]), at(p, order[i]));
    }
    EXPECT_EQ(p->scoreTxt->get_cameras()->size(), 1u);
    EXPECT_EQ(p->scoreTxt->get_cameras()->at(0), p->camHUD);
    EXPECT_EQ(p->luaDebugGroup->get_cameras()->at(0), p->camOther);
    EXPECT_EQ(p->grpNoteSplashes->length, 1) << "a hidden splash exists before the first hit";

    // Characters: their group's place plus their own offset; the girlfriend is not drawn.
    EXPECT_DOUBLE_EQ(p->boyfriendGroup->x, 770);
    EXPECT_DOUBLE_EQ(p->boyfriend->x, 770 + 80);
    EXPECT_DOUBLE_EQ(p->boyfriend->y, 100 + 220);
    // The opponent's offset is read from the character itself, so this checks the sum and not a
    // particular offset.
    EXPECT_DOUBLE_EQ(p->dad->x, 100 + p->dad->positionArray.at(0).toNumber());
    // The group is empty although gf exists: she is still built and placed, and the count-in can
    // make her dance.
    EXPECT_EQ(p->gfGroup->group->length, 0);
    EXPECT_DOUBLE_EQ(p->gf->scrollFactor->x, 0.95);
    EXPECT_DOUBLE_EQ(p->boyfriend->scrollFactor->x, 1);
    EXPECT_EQ(PlayState::SONG.field("gfVersion"), rt::Dynamic("gf"));

    EXPECT_TRUE(p->startingSong);
    EXPECT_TRUE(p->startedCountdown) << "free play counts in at once";
    EXPECT_FALSE(PxG::fixedTimestep);
    EXPECT_NEAR(Conductor::safeZoneOffset, 10.0 / 60 * 1000, 1e-9);
    EXPECT_EQ(p->keysArray.size(), 4u);
    EXPECT_EQ(p->keysPressed, std::vector<bool>(4, false));
    EXPECT_EQ(p->noteTypeMap, nullptr) << "the type and event maps are dropped after their scripts started";
}

// When the opponent is the girlfriend character, the opponent is moved to GF_X and GF_Y and the
// separate gf is hidden, so she is not seen twice on the same spot.
TEST_F(PlaySetupSceneTest, AGirlfriendOpponentTakesHerPlace) {
    auto p = play(R"({"song":"Scene Test","bpm":100,"speed":1,"needsVoices":false,"player1":"bf","player2":"gf",
                    "gfVersion":"","stage":"","notes":[]})");
    ASSERT_TRUE(p);
    EXPECT_EQ(PlayState::curStage, "stage") << "a song without a stage of its own";
    EXPECT_DOUBLE_EQ(p->dad->x, p->GF_X);
    EXPECT_DOUBLE_EQ(p->dad->y, p->GF_Y);
    EXPECT_FALSE(p->gf->visible);
    EXPECT_EQ(PlayState::SONG.field("gfVersion"), rt::Dynamic("gf")) << "the chosen girlfriend is written back";
}

TEST_F(PlaySetupSceneTest, TheHealthBarTakesTheCharactersColoursClamped) {
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->healthBar->_emptyBar) << "the fixture draws by blitting";
    // The expected pixel is packed as alpha, red, green, blue from the top byte down. The empty
    // part of the bar carries the opponent's colour and the filled part the player's.
    EXPECT_EQ(p->healthBar->_emptyBar->getPixel32(0, 0), 0xFF000000u | uint32_t(p->dad->healthColorArray[0]) << 16 |
                                                               uint32_t(p->dad->healthColorArray[1]) << 8 |
                                                               uint32_t(p->dad->healthColorArray[2]));
    // 300 becomes 255, -20 becomes 0 and 128 stays 0x80, which gives 0xFFFF0080. Unclamped, 300
    // shifted by 16 would spill into the alpha byte. The bar's pictures change only once
    // reloadHealthBarColors() has run.
    p->dad->healthColorArray = {300, -20, 128};
    p->boyfriend->healthColorArray = {};
    p->reloadHealthBarColors();
    EXPECT_EQ(p->healthBar->_emptyBar->getPixel32(0, 0), 0xFFFF0080u) << "each channel kept to 0..255";
    EXPECT_EQ(p->healthBar->_filledBar->getPixel32(0, 0), 0xFF000000u) << "missing channels count as 0";
}

TEST_F(PlaySetupSceneTest, WithoutAChartTheTutorialIsPlayed) {
    auto p = play("null");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->curSong, "Tutorial");
    // Notes waiting to spawn show that a real chart was loaded, not just a song name.
    EXPECT_FALSE(p->unspawnNotes.empty());
    EXPECT_DOUBLE_EQ(Conductor::bpm, 100);
}

TEST_F(PlaySetupSceneTest, ChartNamesThatLeaveTheirFolderAreRefused) {
    auto p = play(R"({"song":"Scene Test","bpm":100,"speed":1,"needsVoices":false,"player1":"../../bf",
                    "player2":"x/y","gfVersion":"..","stage":"../../../etc","notes":[]})");
    ASSERT_TRUE(p);
    // Each refused name falls back to the default of its own role: the stage to stage, the player
    // to bf, the opponent to dad. The opponent's x/y has no parent step, so a separator alone is
    // enough for refusal.
    EXPECT_EQ(PlayState::curStage, "stage");
    EXPECT_EQ(p->boyfriend->curCharacter, "bf");
    EXPECT_EQ(p->dad->curCharacter, "dad");
    EXPECT_TRUE(dir.traced({"../../../etc", "is not a plain name"}));
    EXPECT_TRUE(dir.traced({"../../bf", "is not a plain name"}));
}

TEST_F(PlaySetupSceneTest, TheHudFollowsTheSettings) {
    struct Case {
        const char* what;
        bool down, middle, hide, bot;
        const char* timeBar;
        double strumX, strumY, timeY, healthY;
        int timeSize;
    };
    // The two healthY values add up to 720, so down-scroll mirrors the health bar. Middle scroll
    // moves only the strum line, by 320 to the left: 42 - 320 = -278. The song name uses a smaller
    // text, 24 instead of 32, and sits three pixels lower, at 679 instead of 676.
    const Case cases[] = {
        {"defaults", false, false, false, false, "Time Left", 42, 50, 19, 640.8, 32},
        {"down-scroll", true, false, false, false, "Time Left", 42, 570, 676, 79.2, 32},
        {"down-scroll song name", true, false, false, false, "Song Name", 42, 570, 679, 79.2, 24},
        {"middle scroll", false, true, false, false, "Time Elapsed", -278, 50, 19, 640.8, 32},
        {"hidden hud", false, false, true, true, "Disabled", 42, 50, 19, 640.8, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientPrefs::downScroll = c.down;
        ClientPrefs::middleScroll = c.middle;
        ClientPrefs::hideHud = c.hide;
        ClientPrefs::timeBarType = c.timeBar;
        ClientPrefs::gameplaySettings->set("botplay", rt::Dynamic(c.bot));
        auto p = play(playscene::simpleChart());
        ASSERT_TRUE(p);
        const bool showTime = std::string(c.timeBar) != "Disabled";
        EXPECT_DOUBLE_EQ(p->strumLine->x, c.strumX);
        EXPECT_DOUBLE_EQ(p->strumLine->y, c.strumY);
        EXPECT_DOUBLE_EQ(p->timeTxt->x, 434) << "middle scroll leaves the time text";
        EXPECT_DOUBLE_EQ(p->timeTxt->y, c.timeY);
        EXPECT_EQ(p->timeTxt->get_size(), c.timeSize);
        EXPECT_EQ(p->timeTxt->visible, showTime);
        EXPECT_EQ(p->timeBar->visible, showTime);
        EXPECT_EQ(p->timeBarBG->visible, showTime);
        // visible and updateTime follow the setting, while alpha starts at 0 in each case, so both
        // have to be checked.
        EXPECT_EQ(p->updateTime, showTime);
        EXPECT_EQ(p->timeTxt->alpha, 0) << "the time display shows once the song starts";
        EXPECT_DOUBLE_EQ(p->timeBar->x, p->timeBarBG->x + 4);
        EXPECT_NEAR(p->healthBarBG->y, c.healthY, 1e-9);
        EXPECT_DOUBLE_EQ(p->healthBar->y, p->healthBarBG->y + 4);
        // In the default case the background is at 640.8, the bar at 644.8, the icon at 569.8 and
        // the score text at 676.8. All follow from healthBarBG, so moving it moves the rest.
        EXPECT_DOUBLE_EQ(p->iconP1->y, p->healthBar->y - 75);
        EXPECT_DOUBLE_EQ(p->scoreTxt->y, p->healthBarBG->y + 36);
        EXPECT_DOUBLE_EQ(p->infoTxt->x, -525);
        // The wrapping in PxBasicPtr gives the list a single element type. botplayTxt is left out
        // because it follows its own setting: the hidden HUD case turns both on and still expects
        // that text to show.
        for (const PxBasicPtr& hud : {PxBasicPtr(p->healthBar), PxBasicPtr(p->healthBarBG), PxBasicPtr(p->iconP1),
                                      PxBasicPtr(p->iconP2), PxBasicPtr(p->scoreTxt), PxBasicPtr(p->infoTxt)})
            EXPECT_EQ(hud->visible, !c.hide);
        EXPECT_EQ(p->botplayTxt->visible, c.bot);
        EXPECT_EQ(p->cpuControlled, c.bot);
        // The text keeps clear of the time bar on its inner side: above it when the bar is at the
        // bottom, below it when the bar is at the top.
        EXPECT_DOUBLE_EQ(p->botplayTxt->y, c.down ? p->timeBarBG->y - 78 : p->timeBarBG->y + 55);
        restart();
    }
}

TEST_F(PlaySetupSceneTest, ReceptorsSlideInAndTheCountInTicksOnTheBeat) {
    auto p = play(playscene::simpleChart(150));
    ASSERT_TRUE(p);
    // 60000 ms / 150 bpm = 400 ms a beat, and five beats make the 2000 ms lead.
    EXPECT_DOUBLE_EQ(Conductor::crochet, 400);
    EXPECT_DOUBLE_EQ(Conductor::songPosition, -2000) << "five beats before the song";
    ASSERT_EQ(p->strumLineNotes->length, 8);
    ASSERT_EQ(p->playerStrums->length, 4);
    ASSERT_EQ(p->opponentStrums->length, 4);
    for (int32_t i = 0; i < 4; ++i) {
        const auto strum = p->playerStrums->memberAt(i);
        EXPECT_EQ(strum->alpha, 0);
        EXPECT_DOUBLE_EQ(strum->y, 40) << "ten pixels above the line";
        // Lane 0 is at 42 + 50 + 640 = 732, and each further lane is one Note::swagWidth to the
        // right.
        EXPECT_DOUBLE_EQ(strum->x, 42 + 50 + 640 + Note::swagWidth * i);
    }
    // Lane 0 starts at 0.5 s and lane 3 at 1.1 s; each takes 1 s.
    const auto image = [&](const std::shared_ptr<PxSprite>& s) { return s && at(p, s) != -1; };
    // Ticks fall every 400 ms. The runs end at 760, 840, 1240, 1640 and 2640 ms, so the first
    // stops just short of the second tick at 800 and the next ones land just past the ticks at
    // 800, 1200 and 1600. The last passes the fifth tick at 2000 and the end of lane 3's slide at
    // 2100.
    run(760, 40);
    EXPECT_FALSE(p->countdownReady);
    run(80, 40);
    EXPECT_TRUE(image(p->countdownReady)) << "the second beat shows the first image";
    EXPECT_FALSE(p->countdownSet);
    run(400, 50);
    EXPECT_TRUE(image(p->countdownSet));
    EXPECT_FALSE(image(p->countdownReady)) << "faded out over a beat and removed";
    run(400, 50);
    EXPECT_TRUE(image(p->countdownGo));
    run(1000, 50);
    EXPECT_TRUE(p->startTimer->finished);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto strum = p->playerStrums->memberAt(i);
        EXPECT_DOUBLE_EQ(strum->alpha, 1);
        EXPECT_DOUBLE_EQ(strum->y, 50);
    }
}

TEST_F(PlaySetupSceneTest, TheGirlfriendDancesEveryGfSpeedBeatsOfTheCountIn) {
    auto p = play(playscene::simpleChart(150));
    ASSERT_TRUE(p);
    struct Case {
        int32_t gfSpeed, dances;
    };
    // With a speed of 2 she dances on loops 4, 2 and 0, hence three times. 0 and -3 must act like
    // 1: a remainder by 0 is undefined, and -3 used as it is would match only loops 3 and 0.
    for (const Case c : {Case{1, 5}, Case{2, 3}, Case{0, 5}, Case{-3, 5}}) {
        SCOPED_TRACE(c.gfSpeed);
        p->gfSpeed = c.gfSpeed;
        int dances = 0;
        for (int32_t loopsLeft = 4; loopsLeft >= 0; --loopsLeft) {
            // danced flips with each dance, so a change across one tick counts as one dance.
            const bool before = p->gf->danced;
            // The tick is called directly, without the timer: the first argument counts up from 0
            // to 4 while the second runs down from 4 to 0.
            p->countdownTick(4 - loopsLeft, loopsLeft);
            dances += p->gf->danced != before;
        }
        EXPECT_EQ(dances, c.dances);
    }
}

TEST_F(PlaySetupSceneTest, ScriptsStartOncePerNameAndCanHoldTheCountIn) {
    Paths::currentModDirectory = "mymod";
    dir.write("mods/mymod/scripts/same.lua", "function onStartCountdown() return Function_Stop end\n");
    // Same file name as the mod's script, which takes precedence. If this one ran as well, its
    // host would appear in the list below.
    dir.write("mods/scripts/same.lua", "error('hidden by the mod folder')\n");
    dir.write("mods/scripts/other.lua", "-- nothing\n");
    dir.write("mods/scripts/notes.txt", "not a script\n");
    dir.write("mods/data/scene-test/song.lua", "-- the song's own\n");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    std::vector<std::string> started;
    for (const auto& host : p->luaArray) started.push_back(host->scriptName);
    // Sorted because the test is about which scripts start, not in which order.
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"mods/data/scene-test/song.lua", "mods/mymod/scripts/same.lua",
                                                 "mods/scripts/other.lua"}));
    EXPECT_FALSE(p->startedCountdown) << "a script held the count-in";
    EXPECT_FALSE(p->inCutscene);
    // The receptors are made only once the scripts let the count-in go ahead.
    EXPECT_EQ(p->strumLineNotes->length, 0);
    // Dropping the hosts removes the script that answers Function_Stop. Otherwise the second
    // startCountdown() would be held just like the first.
    p->luaArray.clear();
    p->startCountdown();
    EXPECT_TRUE(p->startedCountdown) << "it can start later";
    EXPECT_EQ(p->strumLineNotes->length, 8);
}

}  // namespace
