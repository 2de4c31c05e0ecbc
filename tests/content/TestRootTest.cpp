// The tests see only the game's own content and a save of their own: a player's mods, mod list
// and settings, made where the modding guide says (in the build folder the game runs from, and
// in the user's data folder), never change what a test sees.
#include "ContentRoot.h"

#include "platform/net/SharedObject.h"
#include "platform/system/System.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;

TEST(TestRoot, TheTestsPlayOnARootOfTheirOwnWithTheBuiltContentAndNoMods) {
    const fs::path root = content::root();
    EXPECT_TRUE(fs::is_regular_file(root / "manifest/default.json"));
    EXPECT_TRUE(fs::is_directory(root / "assets/images"));
    // The game's own folder (its program and what a player adds beside it) is not the tests' root.
    EXPECT_FALSE(fs::exists(root / "kelvor")) << root << " is the folder the game is played from";
    EXPECT_FALSE(fs::exists(root / "mods")) << root;
    EXPECT_FALSE(fs::exists(root / "modsList.txt")) << root;
}

TEST(TestRoot, SavesGoToAScratchFolderOfTheTestRunAndNotToTheUsersData) {
    const std::string data = platform::System::userDataDirectory();
    EXPECT_EQ(data.rfind("/tmp/kelvor-test-data-", 0), 0u) << data;
    platform::SharedObject::setStorageRoot("");
    EXPECT_EQ(platform::SharedObject::storageDirectory().rfind(data + "/", 0), 0u)
        << platform::SharedObject::storageDirectory();
}

}  // namespace
