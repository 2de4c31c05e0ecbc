/*
 * Checks how start-up turns loosely typed configuration records into settings: window attributes
 * take the fields a record names, and library paths are built from its root path or a default. The
 * libraries live in static state, so the second test clears them before each case and at the end.
 */
#include "tests/source/GameTestSupport.h"

#include "platform/app/WindowAttributes.h"
#include "platform/utils/Assets.h"
#include "source/startup/ApplicationMain.h"
#include "source/startup/ManifestResources.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameTest;

TEST_F(GameTest, ConfigurationOverridesWindowAndContextFieldsByName) {
    platform::WindowAttributes a;
    // Only width and vsync are overridden; the unknown name is passed over and height keeps its
    // default of 720.
    ApplicationMain::applyConfig(rt::Dynamic(rt::makeRecord({{"width", 800}, {"vsync", true}, {"nonsense", 5}})), a);
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 720);
    EXPECT_TRUE(a.context.vsync);
    EXPECT_TRUE(a.resizable);
    EXPECT_FALSE(a.fullscreen);
    EXPECT_EQ(a.context.colorDepth, 32);
    EXPECT_TRUE(a.context.depth);
    EXPECT_TRUE(a.context.stencil);
    EXPECT_EQ(a.context.background, 0u);
}

TEST_F(GameTest, LibrariesAreMadeKnownUnderTheRootPath) {
    struct Case {
        rt::Dynamic config;
        std::string root;
    };
    for (const Case& c : {Case{{}, "./"}, Case{rt::Dynamic(rt::makeRecord({{"rootPath", "data/"}})), "data/"}}) {
        SCOPED_TRACE(c.root);
        platform::Assets::reset();
        ManifestResources::init(c.config);
        EXPECT_EQ(ManifestResources::rootPath, c.root);
        for (const char* name : {"videos", "songs", "shared", "default"})
            EXPECT_EQ(platform::Assets::libraryPaths()[name], c.root + "manifest/" + name + ".json");
        EXPECT_EQ(ManifestResources::preloadLibraryNames, (std::vector<std::string>{"videos", "songs", "shared", "default"}));
        // Five libraries against four names: the weeks are made at once as empty libraries, while
        // the named ones are known by manifest path.
        ASSERT_EQ(ManifestResources::preloadLibraries.size(), 5u);
        for (const char* week : {"week2", "week3", "week4", "week5", "week6"}) {
            auto lib = platform::Assets::getLibrary(week);
            ASSERT_TRUE(lib) << week;
            EXPECT_EQ(lib->size(), 0u);
            EXPECT_FALSE(platform::Assets::exists(std::string(week) + ":assets/" + week + "/images/a.png"));
        }
        EXPECT_EQ(ManifestResources::preloadLibraries.front(), platform::Assets::getLibrary("week2"));
    }
    platform::Assets::reset();
}

}  // namespace
