// Save slots: what reaches disk byte for byte, and the bind / flush / close / erase flows,
// including refused names, damaged files and failed writes.
#include "engine/util/PxSave.h"
#include "platform/net/SharedObject.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

using platform::FileSystem;
using platform::SharedObject;

namespace {

// Gives a test its own empty storage folder, so files left by one test cannot be found by the
// next.
struct PxSaveTest : ::testing::Test {
    std::string root;
    rt::TraceSink oldSink;

    void SetUp() override {
        char tmpl[] = "/tmp/kelvor-pxsave-XXXXXX";
        // mkdtemp fills in the X characters in place, so the template has to be a writable array
        // rather than a pointer to a literal.
        root = ::mkdtemp(tmpl);
        SharedObject::setStorageRoot(root);
        // Slots bound to the same name and path share data within a run, so state kept from an
        // earlier test could otherwise show up here.
        SharedObject::resetForTests();
        // Silences trace output during the test; the previous sink is kept so that TearDown can
        // put it back.
        oldSink = rt::setTraceSink([](const std::string&) {});
    }
    void TearDown() override {
        rt::setTraceSink(oldSink);
        SharedObject::resetForTests();
        SharedObject::setStorageRoot("");
        // The error_code overload reports a failed removal here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string at(const std::string& rel) const { return root + "/" + rel; }
    std::string content(const std::string& rel) const { return FileSystem::getContent(at(rel)); }
    // Creates the parent folder first, so rel may name a file in a subfolder that does not exist
    // yet.
    void write(const std::string& rel, const std::string& text) const {
        FileSystem::createDirectory(platform::Path::directory(at(rel)));
        FileSystem::saveContent(at(rel), text);
    }
};

// Records each completion call.
struct Completions {
    // One entry per call, in call order, so comparing the whole vector checks the number of calls
    // as well as their results.
    std::vector<bool> results;
    rt::Function callback() {
        // The lambda holds a pointer to this object, which must stay alive and in place for as
        // long as the callback can run.
        return rt::func([this](bool ok) { results.push_back(ok); });
    }
};

TEST_F(PxSaveTest, FilesAreWrittenByteForByte) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<std::pair<const char*, rt::Dynamic>> fields;
        const char* file;
    };
    // An object runs from o to g and an array from a to h. Strings are y, the length of the
    // encoded text, a colon and that text: "a b" becomes a%20b, so its length is 5. A repeated
    // string becomes R and its index: "s" is 0 and "a b" is 1, hence R1 twice. Zero is z, and
    // whole floats may be written as integers: 255.0 gives i255 but 256.0 gives d256. A lone null
    // is n, while two in a row inside an array become u2. NaN and the infinities are k, p and m.
    const std::vector<Case> cases = {
        {{{"volume", 0.5}, {"mute", false}}, "oy6:volumed0.5y4:mutefg"},
        {{{"volume", 1.0}, {"mute", true}}, "oy6:volumei1y4:mutetg"},
        {{{"a", 0.0}, {"b", 0.25}, {"c", 1000.0}, {"d", -1.5}, {"e", 255.0}, {"f", 256.0}, {"g", -1.0}},
         "oy1:azy1:bd0.25y1:cd1000y1:dd-1.5y1:ei255y1:fd256y1:gi-1g"},
        {{{"tiny", 1.5e-5}, {"big", 1e21}, {"n", nan}, {"p", inf}, {"m", -inf}, {"i", -7}},
         "oy4:tinyd1.5e-05y3:bigd1e+21y1:nky1:ppy1:mmy1:ii-7g"},
        {{{"s", "a b"}, {"a b", "a b"}}, "oy1:sy5:a%20bR1R1g"},
        {{{"row", rt::makeArray({1, rt::Dynamic(), rt::Dynamic(), 2, rt::Dynamic(), 3})}}, "oy3:rowai1u2i2ni3hg"},
        {{{"nested", rt::makeRecord({{"x", rt::makeArray({})}, {"y", rt::Dynamic()}})}}, "oy6:nestedoy1:xahy1:yngg"},
        {{{"name", "é"}}, "oy4:namey6:%C3%A9g"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name per case keeps the slots apart; a reused one would bring in the fields of the
        // case before.
        const std::string slotName = "slot" + std::to_string(n++);
        PxSave save;
        ASSERT_TRUE(save.bind(slotName));
        // Fields are set in table order and the expected text keeps that order, as with volume
        // before mute.
        for (const auto& [key, value] : c.fields) save.data.setField(key, value);
        EXPECT_TRUE(save.flush());
        EXPECT_EQ(content(slotName + ".sol"), c.file) << slotName;
    }
}

TEST_F(PxSaveTest, FileLocationsFollowNameAndPath) {
    struct Case {
        const char* name;
        std::optional<std::string> path;
        const char* file;
    };
    // The path becomes the leading folder. When the name has folders of its own, a # marks where
    // it begins: "week/scores" under "records" gives records/#week/scores.sol. Without a path
    // there is no #. Leading, doubled and trailing slashes in the name drop out, so "a//b/" ends
    // as a/b.
    const Case cases[] = {
        {"engine", std::nullopt, "engine.sol"},
        {"week/scores", "records", "records/#week/scores.sol"},
        {"a//b/", "p", "p/#a/b.sol"},
        {"/x", std::nullopt, "x.sol"},
    };
    for (const auto& c : cases) {
        PxSave save;
        ASSERT_TRUE(save.bind(c.name, c.path)) << c.name;
        save.data.setField("v", 1);
        ASSERT_TRUE(save.flush()) << c.name;
        EXPECT_EQ(content(c.file), "oy1:vi1g") << c.name;
    }
}

TEST_F(PxSaveTest, SavedValuesComeBackOnTheNextRun) {
    PxSave save;
    ASSERT_TRUE(save.bind("settings", std::string("kelvor")));
    save.data.setField("fps", 120);
    save.data.setField("volume", 0.7);
    save.data.setField("keys", rt::makeArray({37, "a b", 2.5}));
    ASSERT_TRUE(save.flush());

    // Without this the second slot would share the data object still held by the first, and the
    // test would pass without reading the file.
    SharedObject::resetForTests();  // a new run
    PxSave again;
    ASSERT_TRUE(again.bind("settings", std::string("kelvor")));
    EXPECT_EQ(again.data.field("fps"), rt::Dynamic(120));
    // The type is checked apart from the value, since a number could come back equal to the eye
    // but of another kind.
    EXPECT_TRUE(again.data.field("volume").isFloat());
    EXPECT_DOUBLE_EQ(again.data.field("volume").asFloat(), 0.7);
    // The space in this string is stored as %20, so reading it back also covers the decoding.
    EXPECT_EQ(again.data.field("keys").at(1), rt::Dynamic("a b"));
}

TEST_F(PxSaveTest, FlushReportsTheOutcomeToTheCallback) {
    // A plain file now occupies the name "blocker", so the folder blocker/sub needed by the second
    // case cannot be created.
    write("blocker", "a file where a folder should be");
    struct Case {
        const char* name;
        std::optional<std::string> path;
        bool written;
    };
    const Case cases[] = {
        {"ok", std::nullopt, true},
        {"x", std::string("blocker/sub"), false},  // folder cannot be made: pending, false
    };
    for (const auto& c : cases) {
        PxSave save;
        ASSERT_TRUE(save.bind(c.name, c.path));
        save.data.setField("a", 1);
        Completions done;
        EXPECT_EQ(save.flush(0, done.callback()), c.written) << c.name;
        // Comparing with a one-element vector also proves that the callback ran exactly once.
        EXPECT_EQ(done.results, std::vector<bool>{c.written}) << c.name;
        EXPECT_TRUE(save.checkBinding());  // a flush keeps the slot bound either way
        EXPECT_EQ(save.data.field("a"), rt::Dynamic(1));
        EXPECT_TRUE(save._onComplete);  // the callback stays stored
    }
}

TEST_F(PxSaveTest, UntouchedSlotCreatesNoFileButAnEmptiedSlotOverwritesIt) {
    PxSave fresh;
    ASSERT_TRUE(fresh.bind("fresh"));
    // Having nothing to write counts as success, so the result alone does not tell whether a file
    // exists.
    EXPECT_TRUE(fresh.flush());
    EXPECT_FALSE(FileSystem::exists(at("fresh.sol")));

    PxSave save;
    ASSERT_TRUE(save.bind("options"));
    save.data.setField("downscroll", true);
    ASSERT_TRUE(save.flush());
    // Removes the field from the live record, leaving an empty object whose file still holds the
    // old value.
    save.data.asRecord()->remove("downscroll");
    EXPECT_TRUE(save.flush());
    // An empty object is written as "og". Skipping the write because there are no fields would
    // bring downscroll back on the next run.
    EXPECT_EQ(content("options.sol"), "og");

    SharedObject::resetForTests();
    PxSave next;
    ASSERT_TRUE(next.bind("options"));
    EXPECT_TRUE(next.data.fieldNames().empty());  // the removed field stays removed
}

TEST_F(PxSaveTest, CloseCompletesThenClears) {
    PxSave save;
    ASSERT_TRUE(save.bind("scores", std::string("records")));
    save.data.setField("week1", 1200);
    // Starts false, so the check below also fails if the callback is not called at all.
    bool boundDuringCallback = false;
    // Joins two conditions in one flag: the write succeeded, and the slot was still bound when the
    // callback ran. Close therefore has to flush and report before it clears the binding.
    auto callback = rt::func([&](bool ok) { boundDuringCallback = ok && save.checkBinding(); });
    EXPECT_TRUE(save.close(0, callback));
    EXPECT_TRUE(boundDuringCallback);
    // The slot has been cleared by now, so the saved value is checked on disk.
    EXPECT_EQ(content("records/scores.sol"), "oy5:week1i1200g");
    EXPECT_FALSE(save.checkBinding());
    EXPECT_TRUE(save.data.isNull());
    EXPECT_FALSE(save.name.has_value());
    EXPECT_FALSE(save._onComplete);
    EXPECT_FALSE(save._closeRequested);
}

TEST_F(PxSaveTest, UnboundSlotDoesNothing) {
    PxSave save;
    Completions done;
    // With no binding, flush returns before it stores or calls the callback, which the next line
    // and the empty results below confirm.
    EXPECT_FALSE(save.flush(0, done.callback()));
    EXPECT_FALSE(save._onComplete);
    EXPECT_FALSE(save.erase());
    EXPECT_FALSE(save.close(0, done.callback()));
    EXPECT_TRUE(done.results.empty());
    EXPECT_TRUE(save._closeRequested);  // stays set until the next bind or destroy
    // None of the refused calls left a file or folder behind.
    EXPECT_TRUE(FileSystem::readDirectory(root).empty());
    ASSERT_TRUE(save.bind("later"));
    EXPECT_FALSE(save._closeRequested);
}

TEST_F(PxSaveTest, EraseDeletesTheFileAndGivesFreshData) {
    PxSave save;
    ASSERT_TRUE(save.bind("achievements"));
    save.data.setField("week1", true);
    ASSERT_TRUE(save.flush());
    // Keeps a handle on the data from before the erase, to compare with what replaces it.
    const rt::Dynamic oldData = save.data;
    EXPECT_TRUE(save.erase());
    EXPECT_FALSE(FileSystem::exists(at("achievements.sol")));
    EXPECT_NE(save.data, oldData);
    EXPECT_TRUE(save.data.fieldNames().empty());
    EXPECT_TRUE(save.checkBinding());
    // After an erase the slot acts like an untouched one: flushing succeeds and creates no file.
    // This differs from a slot emptied by hand, which writes "og".
    EXPECT_TRUE(save.flush());
    EXPECT_FALSE(FileSystem::exists(at("achievements.sol")));
    // Setting a field makes the fresh data worth writing again, and week1 must not reappear in the
    // file.
    save.data.setField("week2", true);
    EXPECT_TRUE(save.flush());
    EXPECT_EQ(content("achievements.sol"), "oy5:week2tg");
}

TEST_F(PxSaveTest, SlotsOnOnePairShareOneDataObject) {
    PxSave a, b, other;
    ASSERT_TRUE(a.bind("controls", std::string("p")));
    // This value is not flushed, so the second slot can see it only through the shared object in
    // memory.
    a.data.setField("left", 37);
    ASSERT_TRUE(b.bind("controls", std::string("p")));
    EXPECT_EQ(b.data, a.data);
    EXPECT_EQ(b.data.field("left"), rt::Dynamic(37));
    // The same name without a path is a different pair and gets separate data.
    ASSERT_TRUE(other.bind("controls"));
    EXPECT_NE(other.data, a.data);
    // Rebinding moves the slot to the new pair.
    ASSERT_TRUE(b.bind("controls"));
    EXPECT_EQ(b.data, other.data);
    EXPECT_EQ(*b.name, "controls");
    EXPECT_FALSE(b.path.has_value());
}

TEST_F(PxSaveTest, RefusedNamesAndPathsLeaveTheSlotUnbound) {
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> path;
    };
    // Covers a missing name, an empty one, and names or paths that would climb out of the storage
    // root or start at the file system root.
    std::vector<Case> cases = {
        {std::nullopt, std::nullopt}, {"", std::nullopt}, {"../outside", std::nullopt},
        {"ok", "../up"},              {"ok", "/etc"},     {"a/../../b", std::nullopt},
    };
    // Adds one case per forbidden character, placed between two valid letters, such as "a~b", so
    // that the character alone causes the refusal.
    for (char c : std::string(" ~%&\\;:\"',<>?#")) cases.push_back({std::string("a") + c + "b", std::nullopt});
    for (const auto& c : cases) {
        PxSave save;
        // Binding a good name first shows that a refused bind also drops the earlier binding and
        // its data, rather than leaving the slot on "good".
        ASSERT_TRUE(save.bind("good"));
        EXPECT_FALSE(save.bind(c.name, c.path)) << c.name.value_or("<none>") << " " << c.path.value_or("<none>");
        EXPECT_FALSE(save.checkBinding());
        EXPECT_TRUE(save.data.isNull());
        EXPECT_FALSE(save.name.has_value());
        EXPECT_FALSE(save.path.has_value());
        EXPECT_FALSE(save.flush());
    }
    // The "good" slot had no fields set and was not flushed while bound, so even it leaves nothing
    // on disk.
    EXPECT_TRUE(FileSystem::readDirectory(root).empty());
    EXPECT_FALSE(FileSystem::exists(root + "/../outside.sol"));
}

TEST_F(PxSaveTest, DamagedFilesGiveEmptyData) {
    // Among these are an object cut off after a key, a string length far beyond the text, a
    // reference to string 7 when none was read, a bare integer where an object is needed, a class
    // instance, an enum value and a huge run of nulls.
    const char* texts[] = {"garbage", "oy6:volumed0.5y4:mute", "oy999999:volumeg", "oR7i1g", "i5",
                           "cy5:Hackyg", "wy12:PxSaveStatusy7:SUCCESS:0", "", "au99999999h"};
    int n = 0;
    for (const char* text : texts) {
        const std::string slotName = "damaged" + std::to_string(n++);
        write(slotName + ".sol", text);
        PxSave save;
        ASSERT_TRUE(save.bind(slotName)) << text;
        // Checked before fieldNames, so that an integer or enum value read from the file cannot
        // pass as empty data.
        ASSERT_TRUE(save.data.isRecord()) << text;
        EXPECT_TRUE(save.data.fieldNames().empty()) << text;
        EXPECT_TRUE(save.flush()) << text;
        // Moved aside when it held anything, so real data written later cannot lose it.
        if (*text) EXPECT_EQ(content(slotName + ".sol.damaged"), text);
        else EXPECT_EQ(content(slotName + ".sol"), text);
    }
    // The object is complete at its closing g, so the text after it is ignored and the file does
    // not count as damaged.
    write("tail.sol", "oy1:ai1gtrailing");
    PxSave save;
    ASSERT_TRUE(save.bind("tail"));
    EXPECT_EQ(save.data.field("a"), rt::Dynamic(1));
}

TEST_F(PxSaveTest, ValueThatCannotBeWrittenReachesTheCaller) {
    PxSave save;
    ASSERT_TRUE(save.bind("fn"));
    save.data.setField("callback", rt::Dynamic(rt::func([] { return 1; })));
    try {
        // Unlike a failed disk write, which gives false, a value with no written form throws, and
        // the exception must pass through flush to the caller.
        save.flush();
        ADD_FAILURE() << "no error";
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot serialize function");
    }
    // The failed flush must not leave a partly written file under the slot's name.
    EXPECT_FALSE(FileSystem::exists(at("fn.sol")));
}

TEST_F(PxSaveTest, OnDoneMapsOutcomes) {
    const std::pair<PxSaveStatus, bool> cases[] = {
        {PxSaveStatus::SUCCESS, true}, {PxSaveStatus::PENDING, false}, {PxSaveStatus::ERROR, false}};
    for (const auto& [status, ok] : cases) {
        PxSave save;
        Completions done;
        // Stores the callback directly, since onDone works without a bound slot or a flush.
        save._onComplete = done.callback();
        EXPECT_EQ(save.onDone(status), ok);
        EXPECT_EQ(done.results, std::vector<bool>{ok});
    }
}

TEST_F(PxSaveTest, ReachableByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxSave");
    ASSERT_NE(cls, nullptr);
    rt::Dynamic save(rt::createInstance(cls));
    for (const char* f : {"data", "name", "path", "_sharedObject", "_onComplete", "_closeRequested"})
        EXPECT_TRUE(save.hasField(f)) << f;
    // The null second argument stands for no path, so the file lands directly under the root as
    // byname.sol.
    EXPECT_EQ(rt::callMethod(save, "bind", std::vector<rt::Dynamic>{"byname", rt::Dynamic()}), rt::Dynamic(true));
    save.field("data").setField("x", 2);
    EXPECT_EQ(rt::callMethod(save, "flush"), rt::Dynamic(true));
    EXPECT_EQ(content("byname.sol"), "oy1:xi2g");
    // A null name is refused through reflection just as a missing one is in C++.
    EXPECT_EQ(rt::callMethod(save, "bind", std::vector<rt::Dynamic>{rt::Dynamic(), rt::Dynamic()}), rt::Dynamic(false));
    save.setField("_closeRequested", true);
    EXPECT_EQ(save.field("_closeRequested"), rt::Dynamic(true));

    const rt::EnumInfo* status = rt::findEnum("engine.util.PxSaveStatus");
    ASSERT_NE(status, nullptr);
    const char* names[] = {"SUCCESS", "PENDING", "ERROR"};
    for (int i = 0; i < 3; ++i) {
        rt::Dynamic v(rt::createEnum(status, names[i]));
        // The names are listed in index order, so i is both the loop position and the expected
        // enum index.
        EXPECT_EQ(rt::enumIndex(v), i);
        EXPECT_EQ(rt::enumText(v), std::string("PxSaveStatus.") + names[i]);
        EXPECT_EQ(v, rt::Dynamic(rt::createEnum(status, names[i])));  // unique values
    }
    // The enum value has to be converted from its dynamic form for the call. The slot is unbound
    // by now, and SUCCESS still gives true.
    EXPECT_EQ(rt::callMethod(save, "onDone", std::vector<rt::Dynamic>{rt::Dynamic(rt::createEnum(status, "SUCCESS"))}),
              rt::Dynamic(true));
}

}  // namespace
