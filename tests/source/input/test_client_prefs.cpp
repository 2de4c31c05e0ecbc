/*
 * Checks how settings and key bindings are written to their two save slots and read back. The
 * settings are static fields, so a test puts values in the fields or straight into a slot, saves
 * or loads, and then looks at the fields, the files and the trace. Loading is selective: a stored
 * value of the wrong kind or outside its range leaves the default in force. It also reaches past
 * the fields, to the frame rate, the sound, the scripts' memory limit and the player's controls.
 * Tests that store bindings therefore set up the player settings before they load.
 */
#include "tests/source/GameSlotFixture.h"

#include "engine/graphics/PxGraphic.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "llua/ScriptBudget.h"
#include "source/content/Achievements.h"
#include "source/input/Controls.h"
#include "source/screens/TitleState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Besides the helpers below, tests use the base fixture's store to put one value in the game slot,
// restart to begin a new run and dir to look at the trace.
struct PrefsTest : gametest::GameSlotFixture {
    void TearDown() override {
        // Loading imagesPersist changes this static flag, and the round-trip test leaves it on. It
        // is put back here so the next test does not inherit it.
        PxGraphic::defaultPersist = false;
        GameSlotFixture::TearDown();
    }
    // Reads in binary mode so no line ending is translated and two saves can be compared byte for
    // byte. A file that cannot be opened gives an empty string, which is why callers check for
    // that first.
    static std::string bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string gameFile() const { return PxG::save->_sharedObject->filePath(); }
    static std::string controlsFile() { return ClientPrefs::bindControlsSlot()->_sharedObject->filePath(); }
};

TEST_F(PrefsTest, DefaultsBeforeAnythingIsLoaded) {
    EXPECT_FALSE(ClientPrefs::downScroll);
    EXPECT_TRUE(ClientPrefs::showFPS);
    EXPECT_EQ(ClientPrefs::framerate, 60);
    EXPECT_EQ(ClientPrefs::timeBarType, "Time Left");
    EXPECT_EQ(ClientPrefs::healthBarAlpha, 1.0);
    EXPECT_EQ(ClientPrefs::sickWindow, 45);
    EXPECT_EQ(ClientPrefs::goodWindow, 90);
    EXPECT_EQ(ClientPrefs::badWindow, 135);
    EXPECT_EQ(ClientPrefs::safeFrames, 10.0);
    EXPECT_EQ(rt::Dynamic(ClientPrefs::arrowHSV).toString(), "[[0,0,0],[0,0,0],[0,0,0],[0,0,0]]");
    EXPECT_EQ(rt::Dynamic(ClientPrefs::comboOffset).toString(), "[0,0,0,0]");
    EXPECT_EQ(ClientPrefs::keyBinds->size(), 17u);
    // keysOf gives the stored pair as it is, with NONE filling an unused place, as the reset
    // action shows. copyKey, checked at the end of this test, is the one that drops NONE.
    EXPECT_EQ(ClientPrefs::keysOf("volume_up"), (std::vector<int32_t>{PxKey::NUMPADPLUS, PxKey::PLUS}));
    EXPECT_EQ(ClientPrefs::keysOf("reset"), (std::vector<int32_t>{PxKey::R, PxKey::NONE}));
    // The default map does not exist until loadDefaultKeys takes it from the current bindings, so
    // it has to be taken before anything is rebound.
    EXPECT_EQ(ClientPrefs::defaultKeys, nullptr);
    ClientPrefs::loadDefaultKeys();
    ASSERT_TRUE(ClientPrefs::defaultKeys);
    EXPECT_EQ(rt::Dynamic(ClientPrefs::defaultKeys->get("accept")).toString(), ClientPrefs::keyBinds->get("accept").toString());
    // Same text but different array objects. If the lists were shared, rebinding a key in place
    // would change the default as well.
    EXPECT_NE(ClientPrefs::defaultKeys->get("accept").asArray(), ClientPrefs::keyBinds->get("accept").asArray())
        << "the default map holds copies of the key lists";

    EXPECT_EQ(ClientPrefs::getGameplaySetting("botplay", false), rt::Dynamic(false));
    // A set modifier wins over the fallback passed in. The fallback only comes back for a name the
    // map does not hold, like "nothing" below.
    ClientPrefs::gameplaySettings->set("botplay", true);
    EXPECT_EQ(ClientPrefs::getGameplaySetting("botplay", false), rt::Dynamic(true));
    EXPECT_EQ(ClientPrefs::getGameplaySetting("nothing", 3), rt::Dynamic(3));

    using V = std::vector<int32_t>;
    EXPECT_EQ(ClientPrefs::copyKey(rt::makeArray({PxKey::R, PxKey::NONE})), V{PxKey::R});
    EXPECT_EQ(ClientPrefs::copyKey(rt::makeArray({PxKey::NONE, PxKey::NONE})), V{});
    EXPECT_EQ(ClientPrefs::copyKey(rt::makeArray({PxKey::NUMPADPLUS, PxKey::PLUS})), (V{PxKey::NUMPADPLUS, PxKey::PLUS}));
}

TEST_F(PrefsTest, EmptySlotsKeepTheDefaultsAndRebindNothing) {
    // Emptied as a marker: reloading the controls would fill it again, so finding it still empty
    // after the load shows that no reload took place.
    TitleState::muteKeys = {};
    const int32_t rate = PxG::drawFramerate;
    ClientPrefs::loadPrefs();
    EXPECT_TRUE(ClientPrefs::showFPS);
    EXPECT_EQ(ClientPrefs::framerate, 60);
    EXPECT_EQ(PxG::drawFramerate, rate);
    EXPECT_TRUE(TitleState::muteKeys.empty()) << "no saved bindings: the controls are not reloaded";
    // The list is static and outlives the test, so it gets a usable value back.
    TitleState::muteKeys = {PxKey::ZERO};
}

TEST_F(PrefsTest, SettingsRoundTripByteExactlyUnderTheirNames) {
    // The values from here on are chosen to differ from the defaults, so a setting that is not
    // saved or not loaded shows up after the restart instead of passing by luck.
    ClientPrefs::downScroll = true;
    ClientPrefs::middleScroll = true;
    ClientPrefs::showFPS = false;
    ClientPrefs::flashing = false;
    ClientPrefs::globalAntialiasing = false;
    ClientPrefs::noteSplashes = false;
    ClientPrefs::lowQuality = true;
    ClientPrefs::framerate = 120;
    ClientPrefs::camZooms = false;
    ClientPrefs::hideHud = true;
    ClientPrefs::noteOffset = 25;
    ClientPrefs::arrowHSV = rt::makeArray({rt::makeArray({10, 20, 30}), rt::makeArray({0, 0, 0}),
                                           rt::makeArray({-5, 0, 0}), rt::makeArray({0, 0, 99})});
    ClientPrefs::imagesPersist = true;
    ClientPrefs::ghostTapping = false;
    ClientPrefs::timeBarType = "Song Name";
    ClientPrefs::scoreZoom = false;
    ClientPrefs::noReset = true;
    ClientPrefs::healthBarAlpha = 0.5;
    ClientPrefs::comboOffset = rt::makeArray({1, 2, 3, 4});
    ClientPrefs::ratingOffset = 7;
    ClientPrefs::sickWindow = 40;
    ClientPrefs::goodWindow = 80;
    ClientPrefs::badWindow = 120;
    ClientPrefs::safeFrames = 9.5;
    ClientPrefs::controllerMode = true;
    ClientPrefs::gameplaySettings->set("scrollspeed", 2.5);
    // This goes to the controls slot, not the game slot, which is why two files are compared
    // below.
    ClientPrefs::keyBinds->set("note_left", rt::makeArray({PxKey::J, PxKey::NONE}));
    // Not saved: these fall back to their defaults in the next run.
    ClientPrefs::cursing = false;
    ClientPrefs::violence = false;
    ClientPrefs::keSustains = true;
    ClientPrefs::saveSettings();

    // The order counts as well as the names, because the record's keys are compared as a sequence.
    // Adding a setting or moving one in the save routine means changing this list too.
    const std::vector<std::string> keys = {
        "downScroll", "middleScroll", "showFPS", "flashing", "globalAntialiasing", "noteSplashes", "lowQuality",
        "framerate", "camZooms", "noteOffset", "hideHud", "arrowHSV", "imagesPersist", "ghostTapping", "timeBarType",
        "scoreZoom", "noReset", "healthBarAlpha", "comboOffset", "achievementsMap", "henchmenDeath", "ratingOffset",
        "sickWindow", "goodWindow", "badWindow", "safeFrames", "gameplaySettings", "controllerMode"};
    std::vector<std::string> saved = PxG::save->data.asRecord()->keys();
    // Volume and mute can sit in the same slot without being part of this list, so they are taken
    // out whether or not they are there.
    saved.erase(std::remove_if(saved.begin(), saved.end(), [](const std::string& k) { return k == "volume" || k == "mute"; }),
                saved.end());
    EXPECT_EQ(saved, keys);
    // Read before the restart, so these are the bytes of the first save and can be held against
    // those of the second.
    const std::string gameBytes = bytes(gameFile());
    const std::string controlBytes = bytes(controlsFile());
    ASSERT_FALSE(gameBytes.empty());
    ASSERT_FALSE(controlBytes.empty());

    restart();
    // Has to come before loadPrefs: the slot now holds bindings, and loading them also updates the
    // player's controls.
    PlayerSettings::init();
    ClientPrefs::loadPrefs();
    EXPECT_TRUE(ClientPrefs::downScroll);
    EXPECT_FALSE(ClientPrefs::showFPS);
    EXPECT_EQ(ClientPrefs::framerate, 120);
    // Loading 120 has to change the running engine, not just the field, so both rates are read
    // from it.
    EXPECT_EQ(PxG::updateFramerate, 120);
    EXPECT_EQ(PxG::drawFramerate, 120);
    EXPECT_EQ(ClientPrefs::noteOffset, 25);
    EXPECT_EQ(rt::Dynamic(ClientPrefs::arrowHSV).toString(), "[[10,20,30],[0,0,0],[-5,0,0],[0,0,99]]");
    EXPECT_TRUE(ClientPrefs::imagesPersist);
    EXPECT_TRUE(PxGraphic::defaultPersist);
    EXPECT_EQ(ClientPrefs::timeBarType, "Song Name");
    EXPECT_EQ(ClientPrefs::healthBarAlpha, 0.5);
    EXPECT_EQ(rt::Dynamic(ClientPrefs::comboOffset).toString(), "[1,2,3,4]");
    EXPECT_EQ(ClientPrefs::safeFrames, 9.5);
    EXPECT_EQ(ClientPrefs::badWindow, 120);
    EXPECT_TRUE(ClientPrefs::controllerMode);
    EXPECT_EQ(ClientPrefs::getGameplaySetting("scrollspeed", 0), rt::Dynamic(2.5));
    EXPECT_EQ(ClientPrefs::keysOf("note_left"), (std::vector<int32_t>{PxKey::J, PxKey::NONE}));
    EXPECT_TRUE(ClientPrefs::cursing);
    EXPECT_TRUE(ClientPrefs::violence);
    EXPECT_FALSE(ClientPrefs::keSustains);

    // Saving what was just loaded has to give the same files again. A number that changed its type
    // on the way, or a map written in another order, would show here even if the values compare
    // equal.
    ClientPrefs::saveSettings();
    EXPECT_EQ(bytes(gameFile()), gameBytes);
    EXPECT_EQ(bytes(controlsFile()), controlBytes);
}

TEST_F(PrefsTest, StoredValuesConvertOrKeepTheField) {
    // Both rates start from a known positive value, so the check at the end of each case shows
    // that loading did not bring in a zero or negative one.
    PxG::set_drawFramerate(60);
    PxG::set_updateFramerate(60);
    struct Case {
        const char* key;
        rt::Dynamic value;
        // A function and not a value, because the setting has to be read after the load. Turning
        // it into text lets settings of all types share one table.
        std::function<std::string()> read;
        std::string expected;
    };
    // Numbers convert where that makes sense: 120.7 loads as 120, and 1 and 0.0 load as true and
    // false. Text is never read as a number, and a list is taken whole or not at all, so one bad
    // entry rejects the other three. A limit of 64 MB is 67108864 bytes, which shifted right by 20
    // is 64 again. The low bits of 4294967396 are 100, a believable rate and delay, so a careless
    // cast would go unnoticed. NaN compares false with everything and would slip past a test for
    // too low or too high.
    const Case cases[] = {
        {"framerate", 120.7, [] { return std::to_string(ClientPrefs::framerate); }, "120"},
        {"framerate", 0, [] { return std::to_string(ClientPrefs::framerate); }, "60"},
        {"framerate", -30, [] { return std::to_string(ClientPrefs::framerate); }, "60"},
        {"framerate", "fast", [] { return std::to_string(ClientPrefs::framerate); }, "60"},
        {"downScroll", 1, [] { return std::to_string(ClientPrefs::downScroll); }, "1"},
        {"downScroll", 0.0, [] { return std::to_string(ClientPrefs::downScroll); }, "0"},
        {"safeFrames", 7, [] { return rt::Dynamic(ClientPrefs::safeFrames).toString(); }, "7"},
        {"arrowHSV", rt::makeArray({rt::makeArray({1, 2, 3})}), [] { return rt::Dynamic(ClientPrefs::arrowHSV).toString(); },
         "[[0,0,0],[0,0,0],[0,0,0],[0,0,0]]"},
        {"arrowHSV", rt::makeArray({1, 2, 3, 4}), [] { return rt::Dynamic(ClientPrefs::arrowHSV).toString(); },
         "[[0,0,0],[0,0,0],[0,0,0],[0,0,0]]"},
        {"comboOffset", rt::makeArray({1, 2}), [] { return rt::Dynamic(ClientPrefs::comboOffset).toString(); }, "[0,0,0,0]"},
        {"comboOffset", rt::makeArray({1, 2, "x", 4}), [] { return rt::Dynamic(ClientPrefs::comboOffset).toString(); }, "[0,0,0,0]"},
        {"timeBarType", 5, [] { return ClientPrefs::timeBarType; }, "Time Left"},
        // The scripts' memory budget follows the setting; below its floor the default stays.
        {"scriptMemoryMB", 64, [] { return std::to_string(llua::ScriptBudget::memoryLimit() >> 20); }, "64"},
        {"scriptMemoryMB", 4, [] { return std::to_string(llua::ScriptBudget::memoryLimit() >> 20); }, "512"},
        {"scriptMemoryMB", "lots", [] { return std::to_string(llua::ScriptBudget::memoryLimit() >> 20); }, "512"},
        {"framerate", 30, [] { return std::to_string(ClientPrefs::framerate); }, "60"},
        {"framerate", 241, [] { return std::to_string(ClientPrefs::framerate); }, "60"},
        {"sickWindow", 100, [] { return std::to_string(ClientPrefs::sickWindow); }, "45"},
        {"goodWindow", 60, [] { return std::to_string(ClientPrefs::goodWindow); }, "60"},
        {"badWindow", "wide", [] { return std::to_string(ClientPrefs::badWindow); }, "135"},
        {"ratingOffset", -31, [] { return std::to_string(ClientPrefs::ratingOffset); }, "0"},
        {"healthBarAlpha", 1.5, [] { return rt::Dynamic(ClientPrefs::healthBarAlpha).toString(); }, "1"},
        {"healthBarAlpha", 0.25, [] { return rt::Dynamic(ClientPrefs::healthBarAlpha).toString(); }, "0.25"},
        {"safeFrames", 1.5, [] { return rt::Dynamic(ClientPrefs::safeFrames).toString(); }, "10"},
        // The calibration keeps the delay within 0..500 ms.
        {"noteOffset", 250, [] { return std::to_string(ClientPrefs::noteOffset); }, "250"},
        {"noteOffset", 501, [] { return std::to_string(ClientPrefs::noteOffset); }, "0"},
        {"noteOffset", -5, [] { return std::to_string(ClientPrefs::noteOffset); }, "0"},
        // Note colours: whole numbers, hue within 180, saturation and brightness within 100.
        {"arrowHSV", rt::makeArray({rt::makeArray({-180, 100, -100}), rt::makeArray({1, 2, 3}), rt::makeArray({0, 0, 0}), rt::makeArray({4.0, 5, 6})}),
         [] { return rt::Dynamic(ClientPrefs::arrowHSV).toString(); }, "[[-180,100,-100],[1,2,3],[0,0,0],[4,5,6]]"},
        {"arrowHSV", rt::makeArray({rt::makeArray({181, 0, 0}), rt::makeArray({0, 0, 0}), rt::makeArray({0, 0, 0}), rt::makeArray({0, 0, 0})}),
         [] { return rt::Dynamic(ClientPrefs::arrowHSV).toString(); }, "[[0,0,0],[0,0,0],[0,0,0],[0,0,0]]"},
        {"arrowHSV", rt::makeArray({rt::makeArray({0, 0, 0}), rt::makeArray({0, 101, 0}), rt::makeArray({0, 0, 0}), rt::makeArray({0, 0, 0})}),
         [] { return rt::Dynamic(ClientPrefs::arrowHSV).toString(); }, "[[0,0,0],[0,0,0],[0,0,0],[0,0,0]]"},
        {"arrowHSV", rt::makeArray({rt::makeArray({0, 0, 0}), rt::makeArray({0, 0, 0}), rt::makeArray({0, 0, 0.5}), rt::makeArray({0, 0, 0})}),
         [] { return rt::Dynamic(ClientPrefs::arrowHSV).toString(); }, "[[0,0,0],[0,0,0],[0,0,0],[0,0,0]]"},
        {"comboOffset", rt::makeArray({3, -4, 5, 6.0}), [] { return rt::Dynamic(ClientPrefs::comboOffset).toString(); }, "[3,-4,5,6]"},
        {"comboOffset", rt::makeArray({1, 2, 3, 4.5}), [] { return rt::Dynamic(ClientPrefs::comboOffset).toString(); }, "[0,0,0,0]"},
        {"comboOffset", rt::makeArray({1, 2, 3, 1e12}), [] { return rt::Dynamic(ClientPrefs::comboOffset).toString(); }, "[0,0,0,0]"},
        // A whole number past 32 bits is out of range, not its low bits (4294967396 is 2^32 + 100).
        {"framerate", 4294967396.0, [] { return std::to_string(ClientPrefs::framerate); }, "60"},
        {"framerate", -1, [] { return std::to_string(ClientPrefs::framerate); }, "60"},
        {"framerate", std::nan(""), [] { return std::to_string(ClientPrefs::framerate); }, "60"},
        {"noteOffset", 4294967396.0, [] { return std::to_string(ClientPrefs::noteOffset); }, "0"},
        {"healthBarAlpha", std::nan(""), [] { return rt::Dynamic(ClientPrefs::healthBarAlpha).toString(); }, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.toString());
        // The settings are static, so without this a rejected value would leave the previous
        // case's result in place instead of the default. After the 120 case, a stored 0 would then
        // read as 120.
        gametest::resetGameStatics();
        // Leaves the slot with just the key under test.
        PxG::save->data.asRecord()->clear();
        store(c.key, c.value);
        ClientPrefs::loadPrefs();
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_GE(PxG::updateFramerate, 1);
        EXPECT_GE(PxG::drawFramerate, 1);
    }
}

TEST_F(PrefsTest, ModifiersVolumeAndPartialBindingsMergeIntoTheDefaults) {
    auto stored = std::make_shared<rt::StringMap>();
    stored->set("scrollspeed", 2.5);
    // A name the test makes up, stored next to a known one to see how the two maps are merged.
    stored->set("newmodifier", true);
    store("gameplaySettings", rt::Dynamic(stored));
    store("volume", 1.5);
    store("mute", true);
    auto controls = ClientPrefs::bindControlsSlot();
    auto binds = std::make_shared<rt::StringMap>();
    binds->set("note_left", rt::makeArray({PxKey::J, PxKey::NONE}));
    // One broken entry must not spoil the others: volume_mute falls back to its default while
    // note_left from the same map is still used.
    binds->set("volume_mute", "not a list");
    controls->data.asRecord()->set("customControls", rt::Dynamic(binds));
    PlayerSettings::init();
    // Emptied so that finding the zero key here after the load shows the controls were reloaded.
    TitleState::muteKeys = {};

    ClientPrefs::loadPrefs();
    EXPECT_EQ(ClientPrefs::gameplaySettings->size(), 9u);
    EXPECT_EQ(ClientPrefs::getGameplaySetting("scrollspeed", 0), rt::Dynamic(2.5));
    // Not in the stored map, so its default has to survive. Replacing the whole map with the
    // stored one would lose it.
    EXPECT_EQ(ClientPrefs::getGameplaySetting("healthgain", 0), rt::Dynamic(1.0));
    // The stored 1.5 is past full volume and must not reach the sound system as it is.
    EXPECT_EQ(PxG::sound->volume, 1.0);
    EXPECT_TRUE(PxG::sound->muted);
    EXPECT_EQ(ClientPrefs::keysOf("note_left"), (std::vector<int32_t>{PxKey::J, PxKey::NONE}));
    EXPECT_EQ(ClientPrefs::keysOf("note_down"), (std::vector<int32_t>{PxKey::S, PxKey::DOWN}));
    EXPECT_EQ(ClientPrefs::keysOf("volume_mute"), (std::vector<int32_t>{PxKey::ZERO, PxKey::NONE}));
    // The bindings were reloaded: the player's keys and the volume keys follow them.
    EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::NOTE_LEFT, Device::Keys()), std::vector<int32_t>{PxKey::J});
    EXPECT_EQ(TitleState::muteKeys, std::vector<int32_t>{PxKey::ZERO});
    EXPECT_EQ(PxG::sound->muteKeys, std::optional(std::vector<int32_t>{PxKey::ZERO}));
    EXPECT_EQ(PxG::sound->volumeUpKeys, std::optional(std::vector<int32_t>{PxKey::NUMPADPLUS, PxKey::PLUS}));
}

// Gameplay modifiers a save holds past the modifiers page's ranges, of no finite number, or of
// another kind than the default's, load the defaults, each with a trace; ones within load.
TEST_F(PrefsTest, ModifiersOutOfRangeInASaveLoadTheDefaults) {
    struct Case {
        const char* key;
        rt::Dynamic value;
        rt::Dynamic loaded;
    };
    // The rows pair bad values with good ones at and inside the limits. A health gain of 5 or 0
    // loads while 1e308 does not, and botplay stored as the number 1 is refused because its
    // default is a boolean.
    const Case cases[] = {
        {"healthgain", 1e308, 1.0},          {"healthgain", 5, 5},          {"healthgain", 0.0, 0.0},
        {"healthloss", std::nan(""), 1.0},   {"healthloss", 0.25, 1.0},     {"scrollspeed", -1, 1.0},
        {"scrollspeed", 3.5, 1.0},           {"scrollspeed", "fast", 1.0},  {"songspeed", double(INFINITY), 1.0},
        {"botplay", 1, false},               {"practice", "yes", false},    {"instakill", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.toString());
        gametest::resetGameStatics();
        // Traces add up from case to case. Without this the message for a health gain of 1e308
        // would still be there when the valid 5 is checked, and that case would fail.
        dir.clearTraces();
        PxG::save->data.asRecord()->clear();
        auto stored = std::make_shared<rt::StringMap>();
        stored->set(c.key, c.value);
        store("gameplaySettings", rt::Dynamic(stored));
        ClientPrefs::loadPrefs();
        // No modifier loads as "none", so a name that had vanished from the map would fail here
        // and not pass as a default.
        EXPECT_EQ(ClientPrefs::getGameplaySetting(c.key, "none"), c.loaded);
        // True when the default was kept, which is when the loaded value differs from the stored
        // one. The trace must appear in just those cases, so an accepted value has to stay silent.
        const bool kept = !(c.loaded == c.value);
        EXPECT_EQ(dir.traced({std::string("Saved gameplay setting \"") + c.key + "\" is out of range or of the wrong kind"}), kept);
    }
}

TEST_F(PrefsTest, OnlyBindingsThePageCouldMakeAreReadBack) {
    auto controls = ClientPrefs::bindControlsSlot();
    auto binds = std::make_shared<rt::StringMap>();
    // A pair with NONE in front is still valid, since one real key is enough.
    binds->set("note_left", rt::makeArray({PxKey::NONE, PxKey::J}));
    // From here each entry breaks the pair in its own way: no key at all, a code of 9999, text in
    // place of a code, one entry where two are needed, and a fraction.
    binds->set("note_down", rt::makeArray({PxKey::NONE, PxKey::NONE}));
    binds->set("note_up", rt::makeArray({9999, PxKey::K}));
    binds->set("note_right", rt::makeArray({"K", PxKey::L}));
    binds->set("ui_left", rt::makeArray({PxKey::J}));
    binds->set("ui_down", rt::makeArray({PxKey::J, 2.5}));
    // The pair itself is fine but no such action exists, so it must not be added to the bindings.
    binds->set("made_up", rt::makeArray({PxKey::J, PxKey::K}));
    controls->data.asRecord()->set("customControls", rt::Dynamic(binds));
    PlayerSettings::init();
    ClientPrefs::loadPrefs();
    EXPECT_EQ(ClientPrefs::keysOf("note_left"), (std::vector<int32_t>{PxKey::NONE, PxKey::J}));
    // Every other one keeps the default, so no action is left without a key.
    EXPECT_EQ(ClientPrefs::keysOf("note_down"), (std::vector<int32_t>{PxKey::S, PxKey::DOWN}));
    EXPECT_EQ(ClientPrefs::keysOf("note_up"), (std::vector<int32_t>{PxKey::W, PxKey::UP}));
    EXPECT_EQ(ClientPrefs::keysOf("note_right"), (std::vector<int32_t>{PxKey::D, PxKey::RIGHT}));
    EXPECT_EQ(ClientPrefs::keysOf("ui_left"), (std::vector<int32_t>{PxKey::A, PxKey::LEFT}));
    EXPECT_EQ(ClientPrefs::keysOf("ui_down"), (std::vector<int32_t>{PxKey::S, PxKey::DOWN}));
    EXPECT_FALSE(ClientPrefs::keyBinds->exists("made_up"));
    for (const char* name : {"note_down", "note_up", "note_right", "ui_left", "ui_down"})
        EXPECT_TRUE(dir.traced({std::string("\"") + name + "\"", "not a pair of keys"})) << name;
    // An unknown action gets a message of its own, as there is no default for it to fall back to.
    EXPECT_TRUE(dir.traced({"\"made_up\"", "ignored"}));
}

TEST_F(PrefsTest, ResettingTheBindingsCopiesTheDefaultsEachTime) {
    ClientPrefs::loadDefaultKeys();
    // The second round is the real test. The first changes a key in place, and if the reset had
    // handed out the default arrays themselves, the defaults would now hold J and the next reset
    // would bring J back.
    for (int round = 0; round < 2; ++round) {
        ClientPrefs::resetKeyBinds();
        EXPECT_EQ(ClientPrefs::keyBinds->toString(), ClientPrefs::defaultKeys->toString());
        ClientPrefs::keyBinds->get("note_left").asArray()->at(0) = rt::Dynamic(int32_t(PxKey::J));
        EXPECT_EQ(ClientPrefs::defaultKeys->get("note_left").asArray()->at(0).asInt(), PxKey::A);
    }
    // Without taken defaults (before start-up finished) the compiled-in ones serve.
    ClientPrefs::defaultKeys = nullptr;
    ClientPrefs::resetKeyBinds();
    EXPECT_EQ(ClientPrefs::keysOf("note_left"), (std::vector<int32_t>{PxKey::A, PxKey::LEFT}));
}

TEST_F(PrefsTest, AnUnboundSlotIsAnEmptySlotThatIsNeverWritten) {
    // Replaces the global save with one that was never bound, so it has neither data nor a file.
    PxG::save = std::make_shared<PxSave>();  // as when binding failed
    ClientPrefs::downScroll = true;
    ClientPrefs::loadPrefs();
    EXPECT_TRUE(ClientPrefs::downScroll) << "nothing read, the value in memory stays";
    EXPECT_TRUE(dir.traced({"not bound", "stay"}));
    // Saving must notice this on its own: it leaves a trace and does not create data in the
    // unbound save, as the last check shows.
    ClientPrefs::saveSettings();
    EXPECT_TRUE(dir.traced({"not bound", "not saved"}));
    EXPECT_TRUE(PxG::save->data.isNull());
}

TEST_F(PrefsTest, AFailedWriteIsTracedNotTakenForSuccess) {
    // A folder cannot be made beneath a plain file, so with the storage root set under this one
    // every write fails, on any platform and whatever rights the user has.
    dir.write("blocker", "a file where the save folder should be");
    platform::SharedObject::resetForTests();
    platform::SharedObject::setStorageRoot(dir.root() + "/blocker/save");
    // The reset dropped the earlier slots, so the game slot is bound again, now under the root
    // that cannot be written.
    bindGameSlot();
    ClientPrefs::downScroll = true;
    ClientPrefs::saveSettings();
    EXPECT_TRUE(dir.traced({"Saving the settings failed"}));
    EXPECT_TRUE(dir.traced({"Saving the key bindings failed"}));
    // A failed save must not undo the setting in memory; the player keeps it for this run.
    EXPECT_TRUE(ClientPrefs::downScroll);
    // The helper also reports the failure to its caller through its result, besides the trace.
    EXPECT_FALSE(ClientPrefs::flushSlot(*PxG::save, "again"));
}

TEST_F(PrefsTest, AnOutOfRangeOrMistypedValueIsTracedByName) {
    store("sickWindow", 200);
    // Text is not converted to a boolean, although the number 1 is accepted for one. The setting
    // stays false and the trace names the kind as the problem, not the range.
    store("hideHud", "yes");
    ClientPrefs::loadPrefs();
    EXPECT_TRUE(dir.traced({"sickWindow", "out of range", "45"}));
    EXPECT_TRUE(dir.traced({"hideHud", "wrong type"}));
    EXPECT_FALSE(ClientPrefs::hideHud);
}

TEST_F(PrefsTest, RebindingInPlaceLeavesTheDefaultKeysAlone) {
    ClientPrefs::loadDefaultKeys();
    // Writes into the array that the map holds, without setting the entry again. This is the case
    // where sharing arrays with the default map would do harm.
    ClientPrefs::keyBinds->get("note_left").asArray()->at(0) = rt::Dynamic(int32_t(PxKey::J));
    EXPECT_EQ(ClientPrefs::defaultKeys->get("note_left").asArray()->at(0).asInt(), PxKey::A);
    EXPECT_EQ(ClientPrefs::keysOf("note_left").at(0), PxKey::J);
}

}  // namespace

#include "tests/fuzz/SaveFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

#include <random>

namespace {

TEST_F(PrefsTest, MutatedSaveSlotsNeverFault) {
    // A fixed seed makes the mutations repeat from run to run, so a reported fault can be
    // reproduced.
    std::mt19937 rng(20261217);
    for (const char* name : {"settings.sol", "odd-values.sol", "rating-not-a-number.sol"}) {
        const std::string seed = testsupport::fuzzSeed("fuzz_save_slot", name);
        // If the seed did not parse, its mutants would mostly stop at the parser and the loading
        // code behind it would hardly be tested.
        ASSERT_TRUE(rt::Unserializer::run(seed).isRecord()) << name;
        // The untouched seed goes through first, so a fault there is not mistaken for one caused
        // by a mutation.
        fuzz::saveSlot(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
        // Faults are added as non-fatal failures, so one run lists them all and still goes on to
        // the next seed.
        for (const std::string& fault : testsupport::mutantFaults(seed, rng, "oyabhgtfnzid0123456789:-.%", 6, 300, fuzz::saveSlot))
            ADD_FAILURE() << fault;
    }
    // The seed's values are read in: the reader is not left out by a seed it refuses.
    const std::string seed = testsupport::fuzzSeed("fuzz_save_slot", "settings.sol");
    // Puts the parsed record straight into the save, with no file involved. The 120 and 25 checked
    // below differ from the defaults of 60 and 0, so they can only have come from the seed.
    PxG::save->data = rt::Unserializer::run(seed);
    ClientPrefs::loadPrefs();
    EXPECT_EQ(ClientPrefs::framerate, 120);
    EXPECT_EQ(ClientPrefs::noteOffset, 25);
}

}  // namespace
