/*
 * Exercises the small helpers behind the menus and loading: difficulty names and file suffixes,
 * text lists, number ranges, a picture's main colour, opening a web address, and the counter that
 * waits for several callbacks. The tests run on the GameTest fixture, whose scratch directory
 * supplies the files and also collects the trace lines they look for. Some set statics the helpers
 * read, such as the difficulty list and the process launcher, so the setting has to come before
 * the call. The launcher is swapped for a recording one, and no browser starts.
 */
#include "tests/source/GameTestSupport.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/system/Process.h"
#include "source/screens/MultiCallback.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameTest;
using Lines = std::vector<std::string>;

TEST_F(GameTest, DifficultySuffixes) {
    CoolUtil::difficulties = CoolUtil::defaultDifficulties;
    // Goes to index 3, after the three defaults. Its suffix is the name in lower case with the
    // space turned into a hyphen, "-very-hard".
    CoolUtil::difficulties.push_back("Very Hard");
    struct Case {
        int32_t index;
        const char* suffix;
    };
    // Index 1 is the default difficulty and has no suffix; index 9 is past the list and gives the
    // same empty string, so the suffix alone cannot tell them apart.
    for (const Case& c : {Case{0, "-easy"}, Case{1, ""}, Case{2, "-hard"}, Case{3, "-very-hard"}, Case{9, ""}})
        EXPECT_EQ(CoolUtil::getDifficultyFilePath(c.index), c.suffix) << c.index;
    // Without an argument the suffix comes from storyDifficulty.
    PlayState::storyDifficulty = 2;
    EXPECT_EQ(CoolUtil::getDifficultyFilePath(), "-hard");
    EXPECT_EQ(CoolUtil::difficultyString(), "HARD");
    PlayState::storyDifficulty = 7;
    EXPECT_EQ(CoolUtil::difficultyString(), "") << "an index outside the list names nothing";
}

TEST_F(GameTest, TextFilesGiveTrimmedLines) {
    dir.write("list.txt", "  first \r\nsecond\r\n\r\n");
    // Spaces and carriage returns go from each line, and the blank lines at the end add no
    // entries.
    EXPECT_EQ(CoolUtil::coolTextFile("list.txt"), (Lines{"first", "second"}));
    EXPECT_EQ(CoolUtil::coolTextFile("missing.txt"), Lines{});
    // An empty string is one empty line, unlike a missing file, which gives no lines. Blank lines
    // in the middle are kept.
    EXPECT_EQ(CoolUtil::listFromString(""), Lines{""});
    EXPECT_EQ(CoolUtil::listFromString("a\n\n b"), (Lines{"a", "", "b"}));
}

TEST_F(GameTest, RangesAndBounds) {
    EXPECT_EQ(CoolUtil::numberArray(5), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // The first argument is the end, which is left out, and the second is the start, so an end
    // below the start gives an empty list.
    EXPECT_TRUE(CoolUtil::numberArray(3, 5).empty());
    EXPECT_EQ(CoolUtil::numberArray(7, 5), (std::vector<int32_t>{5, 6}));
    // With the bounds crossed, the lower one wins: 5 between 10 and 0 gives 10.
    EXPECT_EQ(CoolUtil::boundTo(5, 10, 0), 10);
    EXPECT_EQ(CoolUtil::boundTo(-1, 0, 3), 0);
    EXPECT_EQ(CoolUtil::boundTo(2.5, 0, 3), 2.5);
}

TEST_F(GameTest, DominantColourIgnoresTransparentBlackAndOpaqueBlack) {
    struct Case {
        const char* what;
        std::vector<uint32_t> pixels;  // 3 x 2
        uint32_t expected;
    };
    // Three opaque black texels lose to a single half-transparent green one, because black is not
    // counted. When nothing countable is left, the answer is opaque black.
    const Case cases[] = {
        {"red wins", {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0, 0}, 0xFFFF0000},
        {"black never counts", {0xFF000000, 0xFF000000, 0xFF000000, 0x8000FF00, 0, 0}, 0x8000FF00},
        {"all black", {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 0xFF000000},
        {"empty", {0, 0, 0, 0, 0, 0}, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bitmap = platform::BitmapData::create(3, 2, true, 0);
        // Fills row by row: index 4 lands at column 1, row 1.
        for (int i = 0; i < 6; ++i) bitmap->setPixel32(i % 3, i / 3, c.pixels[i]);
        auto sprite = std::make_shared<PxSprite>();
        sprite->loadGraphic(bitmap, false, 0, 0, true);
        EXPECT_EQ(static_cast<uint32_t>(CoolUtil::dominantColor(sprite)), c.expected);
        sprite->destroy();
    }
    PxG::bitmap().reset();
}

// Records what would be started.
struct RecordingLauncher : platform::ProcessLauncher {
    std::vector<std::vector<std::string>> launched;
    // Only launch is recorded; a process asked for through start is reported as already finished.
    std::unique_ptr<platform::RunningProcess> start(const std::vector<std::string>&) override {
        return platform::Process::finished({});
    }
    bool launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    // Makes the result independent of whether xdg-open is installed on the machine.
    bool hasProgram(const std::string&) override { return true; }
};

TEST_F(GameTest, BrowserAddressesGoToTheOpenerAsOneArgument) {
    auto launcher = std::make_shared<RecordingLauncher>();
    platform::Process::setLauncher(launcher);
    struct Case {
        const char* site;
        const char* opened;
    };
    const Case cases[] = {
        {"example.org", "http://example.org"},
        {"https://example.org/a?b=1", "https://example.org/a?b=1"},
        {"HTTPS://example.org", "http://HTTPS://example.org"},
        {"x.org; rm -rf ~ `id` $(id)", "http://x.org; rm -rf ~ `id` $(id)"},
    };
    for (const Case& c : cases) CoolUtil::browserLoad(c.site);
    // An address with a line break is refused with a trace and never launched, which is why the
    // count below equals the table's size.
    CoolUtil::browserLoad("example.org\n--help");
    // Put back before the ASSERT, which would leave the test early and keep the recorder
    // installed.
    platform::Process::setLauncher(nullptr);
    EXPECT_TRUE(dir.traced({"Cannot open the browser"}));
    ASSERT_EQ(launcher->launched.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(launcher->launched[i], (std::vector<std::string>{"xdg-open", cases[i].opened}));
}

TEST_F(GameTest, MultiCallbackRunsTheFinalCallbackOncePerCompletion) {
    int finals = 0;
    auto mc = std::make_shared<MultiCallback>(rt::func([&] { ++finals; }), "load");
    EXPECT_EQ(mc->length, 0);
    EXPECT_TRUE(mc->getFired().empty());
    EXPECT_TRUE(mc->getUnfired().empty());
    auto a = mc->add("a");
    auto b = mc->add("b");
    auto x = mc->add(std::nullopt);
    // Each name starts with the order of adding, so callbacks with equal or absent names stay
    // distinct.
    EXPECT_EQ(mc->getUnfired(), (Lines{"0:a", "1:b", "2:untitled"}));
    b();
    x();
    EXPECT_EQ(mc->numRemaining, 1);
    EXPECT_EQ(finals, 0);
    a();
    // The repeat is traced and ignored: it neither lowers the count below 0 nor runs the final
    // callback again.
    a();
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(mc->numRemaining, 0);
    EXPECT_EQ(mc->getFired(), (Lines{"1:b", "2:untitled", "0:a"}));
    EXPECT_TRUE(dir.traced({"load: fired 1:b, 2 remaining"}));
    EXPECT_TRUE(dir.traced({"load: all callbacks fired"}));
    EXPECT_TRUE(dir.traced({"load: already fired 0:a"}));
    // Adding after completion opens a new round: the count goes back to 1, and firing this
    // callback runs the final one a second time.
    auto again = mc->add("late");
    EXPECT_EQ(mc->numRemaining, 1);
    again();
    EXPECT_EQ(finals, 2);

    dir.traces.clear();
    auto quiet = std::make_shared<MultiCallback>(rt::func([] {}));
    quiet->add("x")();
    EXPECT_TRUE(dir.traces.empty()) << "no log id, no lines";
}

}  // namespace
