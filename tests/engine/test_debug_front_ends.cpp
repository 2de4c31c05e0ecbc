/*
 * Checks the debug front ends, the log styles they use and the replay records, through their C++
 * members as well as by class and field name. The by-name tests build objects with make, drive
 * them with call, then often look at the same object through asObject to see that both faces share
 * one state. Much of that state is global: the trace sink, the shared styles, the system cursor
 * hook, the current mouse and the debug precision. A test that changes one of these has to put it
 * back, or later tests in the same process would see the change.
 */
#include "engine/PxG.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/system/debug/log/LogStyle.h"
#include "engine/system/frontEnds/BitmapLogFrontEnd.h"
#include "engine/system/frontEnds/ConsoleFrontEnd.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/LogFrontEnd.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/system/frontEnds/WatchFrontEnd.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reports an unregistered class as a non-fatal failure and returns null, because a fatal gtest
// macro cannot be used in a function that returns a value.
rt::Dynamic make(const char* className, std::vector<rt::Dynamic> args = {}) {
    const rt::ClassInfo* info = rt::findClass(className);
    if (!info) ADD_FAILURE() << className << " is not registered";
    return info ? rt::Dynamic(info->create(args)) : rt::Dynamic();
}

rt::Dynamic call(const rt::Dynamic& target, const char* name, std::vector<rt::Dynamic> args = {}) {
    return rt::callMethod(target, name, args);
}

// ---- log styles ----

struct StyleRow {
    // Serves both as the name of the static field to look up and as the label in failure messages.
    const char* name;
    // Null in the row for a default-built style, where expectStyle is given the style separately.
    LogStylePtr style;
    const char* prefix;
    const char* color;
    // No value means the style plays no sound.
    std::optional<std::string> sound;
    bool openConsole;
};

// Size 12, no bold, italic or underline and no callback hold for all styles compared here, so they
// are checked directly and have no column in the row.
void expectStyle(const LogStyle& s, const StyleRow& want) {
    EXPECT_EQ(s.prefix, want.prefix) << want.name;
    EXPECT_EQ(s.color, want.color) << want.name;
    EXPECT_EQ(s.size, 12) << want.name;
    EXPECT_FALSE(s.bold || s.italic || s.underlined) << want.name;
    EXPECT_EQ(s.errorSound, want.sound) << want.name;
    EXPECT_EQ(s.openConsole, want.openConsole) << want.name;
    EXPECT_FALSE(s.callbackFunction) << want.name;
}

TEST(LogStyleTest, SharedStyles) {
    const std::string beep = "engine/sounds/beep";
    const StyleRow rows[] = {
        {"NORMAL", LogStyle::NORMAL, "", "FFFFFF", std::nullopt, false},
        {"WARNING", LogStyle::WARNING, "[WARNING] ", "D9F85C", beep, true},
        {"ERROR", LogStyle::ERROR, "[ERROR] ", "FF8888", beep, true},
        {"NOTICE", LogStyle::NOTICE, "[NOTICE] ", "5CF878", std::nullopt, false},
        {"CONSOLE", LogStyle::CONSOLE, "> ", "5A96FA", std::nullopt, false},
    };
    const rt::ClassInfo* info = rt::findClass("engine.system.debug.log.LogStyle");
    ASSERT_NE(info, nullptr);
    for (const StyleRow& row : rows) {
        // Fatal, because the next line dereferences the pointer.
        ASSERT_TRUE(row.style) << row.name;
        expectStyle(*row.style, row);
        // by name the static is the same shared object
        EXPECT_EQ(info->getStatic(row.name), rt::Dynamic(row.style)) << row.name;
    }
}

TEST(LogStyleTest, ConstructionDefaults) {
    const StyleRow normal{"default", nullptr, "", "FFFFFF", std::nullopt, false};
    expectStyle(LogStyle(), normal);
    // An absent prefix or colour selects the default, the same as leaving the argument out; by
    // name, null plays that part.
    expectStyle(LogStyle(std::nullopt, std::nullopt), normal);
    // by name: no arguments, and null prefix and colour
    expectStyle(*make("engine.system.debug.log.LogStyle").asObject<LogStyle>(), normal);
    expectStyle(*make("engine.system.debug.log.LogStyle", {rt::Dynamic(), rt::Dynamic()}).asObject<LogStyle>(), normal);
    rt::Dynamic custom = make("engine.system.debug.log.LogStyle",
                              {rt::Dynamic("! "), rt::Dynamic("123456"), rt::Dynamic(20), rt::Dynamic(true)});
    EXPECT_EQ(custom.field("prefix").asString(), "! ");
    EXPECT_EQ(custom.field("color").asString(), "123456");
    EXPECT_EQ(custom.field("size").asInt(), 20);
    EXPECT_TRUE(custom.field("bold").asBool());
    // Four arguments were given, so italic, the next flag, must fall back to its default.
    EXPECT_FALSE(custom.field("italic").asBool());
    custom.setField("errorSound", rt::Dynamic("x/y"));
    // Text written by name has to arrive in the C++ optional of the same object.
    EXPECT_EQ(custom.asObject<LogStyle>()->errorSound, std::optional<std::string>("x/y"));
}

TEST(LogStyleTest, ChangesToASharedStyleAreSeenByEveryone) {
    // NOTICE is one object for the whole process. Without putting the colour back, SharedStyles
    // would find 000000 in place of 5CF878 if it ran later.
    const std::string before = LogStyle::NOTICE->color;
    rt::Dynamic notice = rt::findClass("engine.system.debug.log.LogStyle")->getStatic("NOTICE");
    notice.setField("color", rt::Dynamic("000000"));
    EXPECT_EQ(LogStyle::NOTICE->color, "000000");
    LogStyle::NOTICE->color = before;
}

// ---- log front end ----

class TraceCapture {
public:
    // Installs a sink that appends each trace line to the given vector, and keeps the sink it
    // replaced. The sink holds a reference, so the vector must outlive this object; the tests
    // declare it first.
    explicit TraceCapture(std::vector<std::string>& into)
        : previous_(rt::setTraceSink([&into](const std::string& line) { into.push_back(line); })) {}
    // Runs on a failed fatal assertion too, so the next test gets back the sink that was there
    // before.
    ~TraceCapture() { rt::setTraceSink(previous_); }

private:
    rt::TraceSink previous_;
};

// Turning redirection on swaps the sink for one that drops lines and remembers the old one;
// turning it off installs the remembered sink, whatever is set at that moment. So "kept" reaches
// original and not other.
TEST(LogFrontEndTest, RedirectionDropsTracesAndRestoresTheOriginalOutput) {
    std::vector<std::string> original, other;
    TraceCapture capture(original);
    auto log = std::make_shared<LogFrontEnd>();
    EXPECT_FALSE(log->redirectTraces);
    // The setter returns the new value.
    EXPECT_TRUE(log->set_redirectTraces(true));
    RT_TRACE("dropped");
    EXPECT_TRUE(original.empty());
    // a function installed in between is not what comes back
    rt::setTraceSink([&other](const std::string& line) { other.push_back(line); });
    EXPECT_FALSE(log->set_redirectTraces(false));
    EXPECT_FALSE(log->redirectTraces);
    RT_TRACE("kept");
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(original.size(), 1u);
    // Searches for the text instead of comparing the whole line, so anything a trace adds around
    // the message does not matter.
    EXPECT_NE(original[0].find("kept"), std::string::npos);
    EXPECT_TRUE(other.empty());
}

TEST(LogFrontEndTest, ByNameAndEndOfLife) {
    std::vector<std::string> original;
    // Declared outside the inner block, so the capture is still in place when the front end is
    // destroyed and hands the output back.
    TraceCapture capture(original);
    {
        // The only owner of the front end; leaving the block destroys it while it is still
        // redirecting.
        rt::Dynamic log = make("engine.system.frontEnds.LogFrontEnd");
        log.setField("redirectTraces", rt::Dynamic(true));
        EXPECT_TRUE(log.field("redirectTraces").asBool());
        RT_TRACE("dropped");
        // entries of every kind, with any style, are accepted
        call(log, "add", {rt::Dynamic(1)});
        call(log, "warn", {rt::Dynamic("w")});
        call(log, "advanced", {rt::Dynamic("a"), rt::Dynamic(LogStyle::ERROR), rt::Dynamic(true)});
        call(log, "processTraceData", {rt::Dynamic("p")});
        // Neither the trace nor the log calls may leak a line to the original output while
        // redirection is on.
        EXPECT_TRUE(original.empty());
    }
    // the front end is gone while redirecting: traces reach the original output again
    RT_TRACE("after");
    ASSERT_EQ(original.size(), 1u);
    EXPECT_NE(original[0].find("after"), std::string::npos);
}

// ---- console, bitmap log, watch ----

TEST(ShellFrontEndsTest, SettingsAreStoredAndCallsAccepted) {
    rt::Dynamic console = make("engine.system.frontEnds.ConsoleFrontEnd");
    // Both settings start as true. One is then cleared by name, and the C++ side must see that
    // change and leave the other alone.
    EXPECT_TRUE(console.field("autoPause").asBool());
    EXPECT_TRUE(console.field("stepAfterCommand").asBool());
    console.setField("autoPause", rt::Dynamic(false));
    EXPECT_FALSE(console.asObject<ConsoleFrontEnd>()->autoPause);
    EXPECT_TRUE(console.asObject<ConsoleFrontEnd>()->stepAfterCommand);
    EXPECT_NO_THROW(call(console, "registerObject", {rt::Dynamic("me"), console}));
    // A plain number in place of a function is accepted without an exception.
    EXPECT_NO_THROW(call(console, "registerFunction", {rt::Dynamic("f"), rt::Dynamic(5)}));
    EXPECT_NO_THROW(call(console, "registerClass", {rt::Dynamic("x")}));

    rt::Dynamic bitmaps = make("engine.system.frontEnds.BitmapLogFrontEnd");
    EXPECT_NO_THROW(call(bitmaps, "add", {rt::Dynamic(), rt::Dynamic("name")}));
    // Nothing has been stored under this index, and clearing it must still be harmless.
    EXPECT_NO_THROW(call(bitmaps, "clearAt", {rt::Dynamic(3)}));

    // whatever the arguments, watch calls by name never throw; what names no field is ignored
    rt::Dynamic watch = make("engine.system.frontEnds.WatchFrontEnd");
    // Mixes usable calls with ones that match nothing: null objects, numbers as names, missing
    // arguments. The three adds that should last are the field autoPause shown as "pause", the
    // quick value "n" and the expression "1+1"; the removals name none of these.
    const std::vector<std::pair<const char*, std::vector<rt::Dynamic>>> calls = {
        {"add", {console, rt::Dynamic("autoPause"), rt::Dynamic("pause")}},
        {"add", {rt::Dynamic(), rt::Dynamic(7)}},
        {"remove", {rt::Dynamic(1.5), rt::Dynamic()}},
        {"addQuick", {rt::Dynamic("n"), rt::Dynamic(rt::makeArray({rt::Dynamic(1)}))}},
        {"removeQuick", {rt::Dynamic(false)}},
        {"addExpression", {rt::Dynamic("1+1")}},
        {"removeExpression", {}},
        {"addMouse", {}},
        {"removeMouse", {}},
    };
    for (const auto& [name, args] : calls) {
        // Together with the next line this makes every call twice, so the count of three below
        // also shows that repeating an add does not create a second entry.
        EXPECT_NO_THROW(call(watch, name, args)) << name;
        EXPECT_TRUE(call(watch, name, args).isNull()) << name;
    }
    const auto& entries = watch.asObject<WatchFrontEnd>()->entries();
    // Fatal, since the lines below index the entries.
    ASSERT_EQ(entries.size(), 3u) << "a field, a quick value and an expression, each once";
    // The watch reads the live field: autoPause was set to false above, and the label given to add
    // replaces the field name.
    EXPECT_EQ(entries[0].line(), "pause: false");
    EXPECT_EQ(entries[1].line(), "n: [1]");
    // The expression is evaluated and its result shown next to its text.
    EXPECT_EQ(entries[2].line(), "1+1: 2");
    EXPECT_TRUE(console.asObject<ConsoleFrontEnd>()->stepAfterCommand);
}

// ---- replay front end ----

class VCRTest : public ::testing::Test {
protected:
    // Clears the current mouse, so no mouse setting can influence the cursor, and replaces the
    // system cursor hook with one that records what is asked for.
    void SetUp() override {
        savedHook = PxMouse::systemCursor;
        savedShown = PxMouse::systemCursorShown;
        savedMouse = PxG::mouse;
        PxG::mouse = nullptr;
        // The hook captures this fixture, so it must not stay installed after the test; TearDown
        // puts the saved one back.
        PxMouse::systemCursor = [this](bool shown) { requests.push_back(shown); };
    }
    void TearDown() override {
        PxMouse::systemCursor = savedHook;
        PxMouse::systemCursorShown = savedShown;
        PxG::mouse = savedMouse;
    }

    // Cursor requests in order: true asks to show the cursor, false to hide it.
    std::vector<bool> requests;
    std::function<void(bool)> savedHook;
    bool savedShown = true;
    std::shared_ptr<PxMouse> savedMouse;
};

// Pausing shows the system cursor and resuming hides it, but only on a real change of state.
// Repeated calls must add no request, so two pauses and two resumes leave exactly {true, false}.
TEST_F(VCRTest, PauseAndResumeAreIdempotent) {
    VCRFrontEnd vcr;
    EXPECT_FALSE(vcr.paused);
    EXPECT_FALSE(vcr.stepRequested);
    vcr.resume();  // not paused: nothing
    EXPECT_TRUE(requests.empty());
    vcr.pause();
    vcr.pause();
    EXPECT_TRUE(vcr.paused);
    EXPECT_EQ(requests, std::vector<bool>{true});
    EXPECT_TRUE(PxMouse::systemCursorShown);
    vcr.resume();
    vcr.resume();
    EXPECT_FALSE(vcr.paused);
    EXPECT_EQ(requests, (std::vector<bool>{true, false}));
    EXPECT_FALSE(PxMouse::systemCursorShown);
}

TEST_F(VCRTest, SystemCursorMouseKeepsTheCursorAlone) {
    auto mouse = std::make_shared<PxMouse>(nullptr, nullptr);
    // With this flag the game already uses the system cursor, so hiding it on resume would leave
    // the player without one. The paused state must still change.
    mouse->useSystemCursor = true;
    PxG::mouse = mouse;
    // Drops anything recorded while the mouse was set up, so that only requests made by pause and
    // resume count.
    requests.clear();
    rt::Dynamic vcr = make("engine.system.frontEnds.VCRFrontEnd");
    call(vcr, "pause");
    EXPECT_TRUE(vcr.field("paused").asBool());
    call(vcr, "resume");
    EXPECT_FALSE(vcr.field("paused").asBool());
    EXPECT_TRUE(requests.empty());
    vcr.setField("stepRequested", rt::Dynamic(true));
    EXPECT_TRUE(vcr.asObject<VCRFrontEnd>()->stepRequested);
}

// ---- debugger front end ----

TEST(DebuggerFrontEndTest, PrecisionDrivesDebugTexts) {
    // The precision is a static of PxStringUtil, shared by all debug texts, so it is saved here
    // and put back on the last line.
    const int32_t saved = PxStringUtil::debugPrecision;
    // Builds the text anew on each call, so it shows the precision in force at that moment.
    auto text = [] { return PxStringUtil::getDebugString({LabelValuePair::weak("v", 1.2345)}); };
    struct Case {
        int32_t precision;
        const char* want;
    };
    DebuggerFrontEnd debugger;
    // A new debugger front end works with three digits, and 1.2345 is then printed as 1.235.
    EXPECT_EQ(debugger.get_precision(), 3);
    EXPECT_EQ(text(), "(v: 1.235)");
    // Digits are rounded and not cut off: 1.2345 gives 1.2 with one digit and 1.235 with three.
    // With 0 digits the decimal point disappears as well.
    const Case cases[] = {{1, "(v: 1.2)"}, {0, "(v: 1)"}, {4, "(v: 1.2345)"}, {3, "(v: 1.235)"}};
    for (const Case& c : cases) {
        debugger.set_precision(c.precision);
        EXPECT_EQ(text(), c.want) << c.precision;
    }
    // by name as well
    rt::Dynamic byName(std::shared_ptr<DebuggerFrontEnd>(std::make_shared<DebuggerFrontEnd>()));
    byName.setField("precision", rt::Dynamic(2));
    EXPECT_EQ(byName.field("precision").asInt(), 2);
    EXPECT_EQ(text(), "(v: 1.23)");
    PxStringUtil::debugPrecision = saved;
}

TEST(DebuggerFrontEndTest, VisibilitySignalsAndButtonsAreNull) {
    rt::Dynamic debugger = make("engine.system.frontEnds.DebuggerFrontEnd");
    // A borrowed pointer, valid because debugger holds the object until the end of the test.
    auto* d = debugger.asObject<DebuggerFrontEnd>().get();
    EXPECT_EQ(d->toggleKeys, (std::vector<int32_t>{113, 192, 220}));
    EXPECT_FALSE(d->visible);
    EXPECT_FALSE(d->drawDebug);
    int signals = 0;
    // One counter listens to both signals, so the totals below cover them together.
    const rt::Function count = rt::func([&signals] { ++signals; });
    d->visibilityChanged->add(count);
    d->drawDebugChanged->add(count);
    debugger.setField("visible", rt::Dynamic(true));
    debugger.setField("drawDebug", rt::Dynamic(true));
    EXPECT_TRUE(d->visible);
    EXPECT_TRUE(d->drawDebug);
    // The setter returns the new state and signals the change: showing was the first signal,
    // hiding is the second.
    EXPECT_FALSE(d->set_visible(false));
    EXPECT_FALSE(d->visible);
    EXPECT_EQ(signals, 2) << "each change of visibility, not of drawDebug";
    d->set_visible(false);
    EXPECT_EQ(signals, 2) << "no change, no signal";
    d->destroyOverlay();
    // The alignment goes through rt::Convert to become a value the by-name call can take. The
    // button has no graphic, which is allowed, and the result is null.
    EXPECT_TRUE(call(debugger, "addButton", {rt::Convert<PxHorizontalAlign>::to(PxHorizontalAlign::LEFT),
                                             rt::Dynamic(), count, rt::Dynamic(true)})
                    .isNull());
    EXPECT_NO_THROW(call(debugger, "removeButton", {rt::Dynamic()}));
    EXPECT_NO_THROW(call(debugger, "track", {debugger, rt::Dynamic("me")}));
}

// ---- replay records ----

TEST(ReplayRecordTest, FieldsByName) {
    struct Case {
        const char* className;
        std::vector<rt::Dynamic> args;
        // Pairs of field name and expected number, checked one by one after the record is built by
        // class name.
        std::vector<std::pair<const char*, int32_t>> want;
    };
    const Case cases[] = {
        {"engine.system.replay.CodeValuePair", {}, {{"code", 0}, {"value", 0}}},
        {"engine.system.replay.CodeValuePair", {rt::Dynamic(65), rt::Dynamic(2)}, {{"code", 65}, {"value", 2}}},
        {"engine.system.replay.MouseRecord", {}, {{"x", 0}, {"y", 0}, {"button", 0}, {"wheel", 0}}},
        {"engine.system.replay.MouseRecord",
         {rt::Dynamic(10), rt::Dynamic(-4), rt::Dynamic(1)},
         {{"x", 10}, {"y", -4}, {"button", 1}, {"wheel", 0}}},
    };
    for (const Case& c : cases) {
        // Arguments left out at the end become 0: a mouse record built from 10, -4 and 1 has wheel
        // 0, and one built from nothing has 0 in all four fields.
        rt::Dynamic record = make(c.className, c.args);
        for (const auto& [field, value] : c.want) EXPECT_EQ(record.field(field).asInt(), value) << c.className << "." << field;
    }
}

}  // namespace
