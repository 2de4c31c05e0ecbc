// The script-host fuzz target over its checked-in seeds and over generated scripts of writes by
// name, in the normal suite: scripts that null the game's tables or grow coroutines past the
// memory budget leave the game's readers working and give their memory back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "llua/ScriptBudget.h"
#include "source/content/Highscore.h"
#include "source/input/ClientPrefs.h"
#include "source/play/PlayState.h"
#include "tests/fuzz/LuaHostFuzzTargets.h"
#include "tests/source/scripting/LuaHostFixture.h"
#include "tests/support/FuzzMutate.h"

namespace {

using llua::ScriptBudget;

struct LuaHostFuzzCorpus : luahosttest::LuaHostTest {
    void SetUp() override {
        LuaHostTest::SetUp();
        // A still clock: these scripts end or run out of memory, whatever the machine's speed.
        ScriptBudget::setClock([] { return int64_t{0}; });
        ScriptBudget::setTimeLimit(fuzz::luahost::kTimeBudgetMs);
        ScriptBudget::setMemoryLimit(ScriptBudget::memoryInUse() + fuzz::luahost::kMemoryBudget);
    }
    void TearDown() override {
        ScriptBudget::setClock(nullptr);
        ScriptBudget::setTimeLimit(ScriptBudget::kDefaultTimeMs);
        ScriptBudget::setMemoryLimit(ScriptBudget::kDefaultMemory);
        LuaHostTest::TearDown();
    }
    static void run(const std::string& input) {
        fuzz::luahost::runScript(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
};

TEST_F(LuaHostFuzzCorpus, SeedsThatBreakTablesOrGrowCoroutinesLeaveTheGameWorking) {
    const auto scores = Highscore::songScores;
    const auto binds = ClientPrefs::keyBinds;
    for (const char* name : {"nulled_tables", "growing_coroutines"}) {
        SCOPED_TRACE(name);
        const std::string seed = testsupport::fuzzSeed("fuzz_lua_host", name);
        ASSERT_FALSE(seed.empty());
        EXPECT_NO_THROW(run(seed));
    }
    EXPECT_EQ(Highscore::songScores, scores);
    EXPECT_EQ(ClientPrefs::keyBinds, binds);
    EXPECT_EQ(traced("Invalid field type for Highscore.songScores: expected StringMap, got String"), 1)
        << "the write in a hook is refused by name";
    EXPECT_EQ(traced("hook \"onCreate\" went past the script memory budget"), 1);
}

// Numbers past the whole-number fields and the settings' ranges, and health of nil, NaN and
// infinities: the writes are refused by name and the fields keep their values.
TEST_F(LuaHostFuzzCorpus, SeedsOfNumbersPastTheirFieldsAreRefused) {
    for (const char* name : {"wrapped_fields", "nil_health"}) {
        SCOPED_TRACE(name);
        const std::string seed = testsupport::fuzzSeed("fuzz_lua_host", name);
        ASSERT_FALSE(seed.empty());
        EXPECT_NO_THROW(run(seed));
    }
    EXPECT_EQ(PlayState::deathCounter, 0);
    EXPECT_EQ(ClientPrefs::framerate, 60);
    // The target sends onCreate again among its hooks.
    EXPECT_EQ(traced("deathCounter holds whole numbers from -2147483648 to 2147483647"), 2 * 3);
    EXPECT_EQ(traced("ClientPrefs.framerate takes 60 to 240"), 2 * 2);
    EXPECT_EQ(traced("ClientPrefs.gameplaySettings.healthgain takes 0 to 5; NaN is not written"), 2);
}

// Generated scripts of writes by name into every class and field the registry has, with values of
// every kind: the game's readers run after each, and every static is put back.
TEST_F(LuaHostFuzzCorpus, GeneratedWritesByNameNeverFault) {
    ASSERT_GT(fuzz::luahost::fieldPaths().size(), 200u) << "the registry's statics and the fields they hold";
    std::mt19937 rng(20261218);
    int faults = 0;
    for (int i = 0; i < 150 && faults < 5; ++i) {
        // An even first byte picks the generated mode; kinds 8 and 9 are the writes by name.
        std::string input(1, '\0');
        for (int s = 0; s < 12; ++s) {
            input += char(8 + rng() % 2);
            for (int b = 0; b < 6; ++b) input += char(rng() % 256);
        }
        try {
            run(input);
        } catch (const std::exception& e) {
            ++faults;
            ADD_FAILURE() << e.what() << " on: " << fuzz::luahost::script(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        }
    }
}

}  // namespace
