/*
 * Runs the title state's mod list reader over several modsList.txt contents and checks which
 * folder becomes current: the first one that is switched on and names a single folder.
 */
#include "tests/source/GameTestSupport.h"

#include "source/screens/TitleState.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameTest;

TEST_F(GameTest, TheModListNamesTheActiveModFolder) {
    struct Case {
        const char* modsList;
        const char* active;
    };
    const Case cases[] = {
        {"first|0\nsecond|1\nthird|1", "second"},
        {"  spaced|1  \r\n", "spaced"},
        {"nothing|0\nalone", ""},
        {"../escape|1\na/b|1\n..|1\nsafe|1", "safe"},  // names that are not one folder are skipped
        {"x|1|extra", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modsList);
        // Cleared so that a case with no active mod must find the name empty, not left over from
        // the case before.
        Paths::currentModDirectory.clear();
        dir.write("modsList.txt", c.modsList);
        TitleState::readModList();
        EXPECT_EQ(Paths::currentModDirectory, c.active);
    }
    EXPECT_TRUE(dir.traced({"../escape", "modsList.txt"}));
}

}  // namespace
