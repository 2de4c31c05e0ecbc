// The console: its parser and interpreter over the runtime's reflection (field reads, writes
// through accessors, calls, literals and operators), bad lines giving an error line, hostile
// nesting refused; field lists for completion; the completion list's keys, filter and ranking;
// the watch following values; tracker profiles as text. No drawing.
#include "tests/engine/system/debug/DebuggerFixture.h"

#include "engine/math/PxPoint.h"
#include "engine/system/debug/completion/CompletionList.h"
#include "engine/system/debug/completion/CompletionListEntry.h"
#include "engine/system/debug/completion/CompletionListScrollBar.h"
#include "engine/system/debug/console/ConsoleUtil.h"
#include "engine/system/debug/console/Interp.h"
#include "engine/system/debug/console/ScriptError.h"
#include "engine/system/debug/console/ScriptParser.h"
#include "engine/system/debug/watch/TrackerProfile.h"
#include "engine/system/debug/watch/Watch.h"
#include "engine/system/frontEnds/ConsoleFrontEnd.h"
#include "platform/display/Bitmap.h"
#include "platform/text/TextField.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// A class whose reflected names show how field lists fold accessors.
class FieldsProbe : public rt::Object {
    RT_CLASS(FieldsProbe)

public:
    // Reflected both as a field and through get_x and set_x, so the three names must come out of a
    // field list as one "x".
    double x = 0;
    double _hidden = 0;
    double get_x() const { return x; }
    double set_x(double v) { return x = v; }
    void update() {}
    // Static accessors with no field behind them: the class's own list must still give "y", made
    // from the accessor names alone.
    static double get_y() { return 1; }
    static double set_y(double v) { return v; }
};

RT_REGISTER_CLASS(FieldsProbe)

void FieldsProbe::describe(rt::ClassBuilder<FieldsProbe>& c) {
    c.name("tests.FieldsProbe").parent<rt::Object>();
    c.constructor<>();
    // The order here is deliberately not the order expected from getFields, which sorts: "update",
    // "x", then "_hidden".
    c.field("x", &FieldsProbe::x);
    c.method("get_x", &FieldsProbe::get_x);
    c.method("set_x", &FieldsProbe::set_x);
    c.field("_hidden", &FieldsProbe::_hidden);
    c.method("update", &FieldsProbe::update);
    // Statics belong to the class value's list only; the list of an instance has no "y".
    c.staticFunction("get_y", &FieldsProbe::get_y);
    c.staticFunction("set_y", &FieldsProbe::set_y);
}

namespace {

using debugtest::DebuggerFixture;

// Runs command lines through ConsoleUtil, whose interpreter is static and so shared by all tests
// in the process. init is called on both sides of a test so that its registered objects and local
// variables do not reach the next one.
struct ConsoleTest : ::testing::Test {
    void SetUp() override { ConsoleUtil::init(); }
    void TearDown() override { ConsoleUtil::init(); }
    // Gives the value itself, unlike ConsoleFrontEnd::runLine, which turns it into text such as "=
    // 42".
    rt::Dynamic run(const std::string& line) { return ConsoleUtil::runCommand(line); }
};

TEST_F(ConsoleTest, FieldsAreReadWrittenAndCalledByName) {
    auto p = std::make_shared<PxPoint>(3, 4);
    // The console gets the same object that p points to, so a write made by a script can be
    // checked on p directly, and the other way round.
    ConsoleUtil::registerObject("p", rt::Dynamic(p));
    EXPECT_EQ(run("p.x").toNumber(), 3);
    EXPECT_EQ(run("p.x = 5").toNumber(), 5) << "an assignment gives the value assigned";
    EXPECT_EQ(p->x, 5);
    // x is 5 from the assignment and y is still 4: 5 * 2 + 4 = 14.
    EXPECT_EQ(run("p.x * 2 + p.y").toNumber(), 14);
    run("p.set(1, 2);");
    EXPECT_EQ(p->y, 2);
    // After set(1, 2) the distance to (4, 6) is the hypotenuse of a 3 by 4 triangle, 5.
    EXPECT_DOUBLE_EQ(run("p.distanceTo(new engine.math.PxPoint(4, 6))").toNumber(), 5);
    // Two statements on one line: the result is that of the last one, here y after 2 + 3.
    EXPECT_EQ(run("p.y += 3; p.y").toNumber(), 5);
    // Class statics by path.
    const int32_t oldWidth = PxG::width;
    // A class is reached by its full registered path, with no registerObject call before it.
    EXPECT_EQ(run("engine.PxG.width").toNumber(), PxG::width);
    run("engine.PxG.width = 99");
    EXPECT_EQ(PxG::width, 99);
    // PxG::width is a static that ConsoleUtil::init is not relied on to restore, so the test puts
    // it back itself.
    PxG::width = oldWidth;
}

TEST_F(ConsoleTest, LiteralsAndOperators) {
    // Results are compared as text, so one table can hold numbers, strings, booleans and null.
    struct Case {
        const char* line;
        std::string text;
    };
    // Some rows pin rules that are easy to break. Dividing two integers keeps the fraction (7 / 2
    // is 3.5), while integer addition wraps at 32 bits. Shifts group from the left: 1 << 4 is 16,
    // then >> 2 gives 4, where grouping from the right would give 2. Shifting -8 right keeps the
    // sign. Adding to a string joins text, so 'a' + 1 is "a1".
    const std::vector<Case> cases = {
        {"1 + 2 * 3", "7"},          {"(1 + 2) * 3", "9"},      {"7 / 2", "3.5"},
        {"7 % 3", "1"},              {"-2 - -3", "1"},          {"0x10 | 1", "17"},
        {"1 << 4 >> 2", "4"},        {"5 & 3 ^ 1", "0"},        {"~0", "-1"},
        {"2147483647 + 1", "-2147483648"}, {"-8 >> 1", "-4"},   {"'a' + 1 + \"b\"", "a1b"},
        {"1 < 2 && !(2 <= 1)", "true"}, {"null == null", "true"}, {"1 != 1 || false", "false"},
        {"true ? 'y' : 'n'", "y"},   {"[1, 2, 3][1]", "2"},     {"[1, 2].length", "2"},
        {"{a: 1, b: 'x'}.b", "x"},   {"var x:Int = 4; x++; x", "5"}, {"var s = 'abc'; s.length", "3"},
        {"1.5e2", "150"},            {"'tab\\tend'", "tab\tend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line).toString(), c.text);
    }
    // One final semicolon is dropped, only one.
    EXPECT_EQ(run("1 + 1;").toString(), "2");
    // The second semicolon is left for the parser, which accepts it as the end of a statement and
    // still gives the value before it.
    EXPECT_EQ(run("1 + 1;;").toString(), "2");
    // An empty line is not an error; it gives null.
    EXPECT_TRUE(run("").isNull());
}

TEST_F(ConsoleTest, BadLinesGiveAnErrorLine) {
    ConsoleFrontEnd console;
    // Three kinds of failure: input that stops too early ("1 +", "'open", "[1, 2"), names, classes
    // or members that do not exist, and well-formed lines that cannot be carried out, such as
    // reading through null, assigning to a literal or calling a number.
    const std::vector<std::string> bad = {
        "p.",          "1 +",          "nothing.x",   "null.x",   "null.x = 1",   "'open",  "f(",
        "[1, 2",       "1 = 2",        "3(4)",        "#",        "new NoSuchClass()", "engine.math.PxPoint.nope()",
    };
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        std::string out;
        EXPECT_NO_THROW(out = console.runLine(line));
        // rfind with position 0 can match only at the very start, so this is a "starts with"
        // check; the wording after the prefix is left free.
        EXPECT_EQ(out.rfind("Error: ", 0), 0u) << out;
    }
    EXPECT_EQ(console.runLine("null.x"), "Error: Invalid access to field x");
    EXPECT_EQ(console.runLine("40 + 2"), "= 42");
    // The history ends with the result line, not with the line that was typed.
    EXPECT_EQ(console.history.back(), "= 42");
    // Hostile nesting is refused, not followed into a stack overflow.
    const std::vector<std::string> deep = {std::string(100000, '(') + "1", std::string(100000, '[') + "1",
                                           std::string(50000, '-') + "1", "1" + std::string(200000, '+'),
                                           [] {
                                               // A chain of operators has no brackets, yet a tree
                                               // built from it can grow one level per operator, so
                                               // long chains must be refused just like deep
                                               // brackets.
                                               std::string s = "1";
                                               for (int i = 0; i < 20000; ++i) s += "+1";
                                               return s;
                                           }(),
                                           [] {
                                               std::string s = "a";
                                               for (int i = 0; i < 20000; ++i) s += ".b";
                                               return s;
                                           }()};
    for (const std::string& line : deep) EXPECT_EQ(console.runLine(line).rfind("Error: ", 0), 0u);
    // Moderate nesting is fine.
    EXPECT_EQ(console.runLine(std::string(40, '(') + "1" + std::string(40, ')')), "= 1");
}

TEST_F(ConsoleTest, RegistrationAndGlobals) {
    // registerObject does not take a plain number, and registerFunction does not take something
    // that cannot be called: neither name appears among the variables below. Null is accepted as
    // an object, so "none" does appear.
    ConsoleUtil::registerObject("n", rt::Dynamic(5));
    ConsoleUtil::registerFunction("f", rt::Dynamic(5));
    ConsoleUtil::registerObject("none", rt::Dynamic());
    ConsoleUtil::registerFunction("twice", rt::Dynamic(rt::func([](double v) { return v * 2; })));
    const auto& vars = ConsoleUtil::interp->variables;
    EXPECT_FALSE(vars.count("n"));
    EXPECT_FALSE(vars.count("f"));
    EXPECT_TRUE(vars.count("none"));
    EXPECT_EQ(run("twice(21)").toNumber(), 42);
    // A var statement leaves its variable in the interpreter after the line has run, so getGlobals
    // can list it.
    run("var local = 1");
    const auto globals = ConsoleUtil::interp->getGlobals();
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(globals.empty());
    EXPECT_EQ(globals.front(), "local") << "locals first";
    EXPECT_NE(std::find(globals.begin(), globals.end(), "twice"), globals.end());
}

TEST_F(ConsoleTest, FieldListsFoldAccessors) {
    auto probe = std::make_shared<FieldsProbe>();
    EXPECT_EQ(ConsoleUtil::getFields(rt::Dynamic(probe)), (std::vector<std::string>{"update", "x", "_hidden"}));
    // Passing the class instead of an instance lists its statics, with get_y and set_y folded into
    // "y".
    EXPECT_EQ(ConsoleUtil::getFields(rt::Dynamic(rt::classOf<FieldsProbe>())), (std::vector<std::string>{"y"}));
    EXPECT_TRUE(ConsoleUtil::getFields(rt::Dynamic(3)).empty());
    EXPECT_TRUE(ConsoleUtil::getFields(rt::Dynamic(true)).empty());
    EXPECT_TRUE(ConsoleUtil::getFields(rt::Dynamic()).empty());
    // The record is built with "b" first; its names come back sorted.
    EXPECT_EQ(ConsoleUtil::getFields(rt::Dynamic(rt::makeRecord({{"b", 1}, {"a", 2}}))),
              (std::vector<std::string>{"a", "b"}));
    // Names with a leading underscore go last. Plain character order would put '_' (95) between
    // 'A' (65) and 'b' (98).
    EXPECT_EQ(ConsoleUtil::sortFields({"b", "_a", "A", "c"}), (std::vector<std::string>{"A", "b", "c", "_a"}));
    // Completion of a typed line.
    ConsoleFrontEnd console;
    ConsoleUtil::registerObject("probe", rt::Dynamic(probe));
    std::string filter;
    // completionsFor does not narrow the list: it returns every field of the object before the
    // last dot and hands the unfinished word back in filter. Narrowing is the completion list's
    // work.
    EXPECT_EQ(console.completionsFor("probe.up", filter), (std::vector<std::string>{"update", "x", "_hidden"}));
    EXPECT_EQ(filter, "up");
    // With no dot the candidates are the global names, and only the word being typed, not the "1 +
    // " before it, becomes the filter.
    const auto names = console.completionsFor("1 + pro", filter);
    EXPECT_EQ(filter, "pro");
    EXPECT_NE(std::find(names.begin(), names.end(), "probe"), names.end());
}

// ---- completion list ----

struct CompletionTest : DebuggerFixture {
    // Every callback of the list writes here, so tests can check the order of events as well as
    // their values. A callback without a value is logged as "-".
    std::vector<std::string> log;
    std::shared_ptr<CompletionList> list(int rows) {
        auto l = std::make_shared<CompletionList>(rows);
        // The callbacks capture the fixture, so a list must not outlive the test that made it.
        l->completed = [this](const std::optional<std::string>& s) { log.push_back("completed " + s.value_or("-")); };
        l->selectionChanged = [this](const std::optional<std::string>& s) { log.push_back("selected " + s.value_or("-")); };
        l->closed = [this] { log.push_back("closed"); };
        return l;
    }
    void key(int code) { keyDown(code); }
    // Reads the text of the rows on show, which is a window onto the candidates and not the whole
    // of items.
    std::vector<std::string> labels(const CompletionList& l) {
        std::vector<std::string> out;
        for (const auto& e : l.entries) out.push_back(e->label->text());
        return out;
    }
};

TEST_F(CompletionTest, KeysMoveTheHighlightAndTheWindow) {
    auto l = list(6);
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) ten.push_back("item" + std::to_string(i));
    l->show(5, ten);
    EXPECT_TRUE(l->visible());
    EXPECT_EQ(l->x(), 5);
    // Highlight, first visible and last visible index, both ends inclusive: six rows start as 0 to
    // 5.
    const auto window = [&] { return std::vector<int>{l->selectedIndex, l->lowerVisibleIndex, l->upperVisibleIndex}; };
    EXPECT_EQ(window(), (std::vector<int>{0, 0, 5}));
    for (int i = 0; i < 6; ++i) key(40);
    // Five presses reach the last row, index 5; the sixth has to shift the window by one, to 1 to
    // 6.
    EXPECT_EQ(window(), (std::vector<int>{6, 1, 6}));
    for (int i = 0; i < 3; ++i) key(40);
    EXPECT_EQ(window(), (std::vector<int>{9, 4, 9}));
    key(40);
    // At the last candidate a further press does nothing; the highlight does not wrap round.
    EXPECT_EQ(window(), (std::vector<int>{9, 4, 9}));
    for (int i = 0; i < 5; ++i) key(38);
    // Going back up, the highlight first travels through the window from 9 to 4 and the window
    // stays put; only the next press, past its top, shifts it.
    EXPECT_EQ(window(), (std::vector<int>{4, 4, 9}));
    key(38);
    EXPECT_EQ(window(), (std::vector<int>{3, 3, 8}));
    // The row objects stay in place and are relabelled as the window moves, so candidate 3 is now
    // shown by row 0.
    EXPECT_TRUE(l->entries[0]->selected);
    EXPECT_EQ(labels(*l)[0], "item3");
    // Twelve candidates in six rows on a bar 120 high: a handle 60 long.
    l->close();
    std::vector<std::string> twelve = ten;
    twelve.push_back("item10");
    twelve.push_back("item11");
    l->show(0, twelve);
    // 120 * 6 / 12 = 60. The length is read from scaleY, so the handle's scale counts as pixels.
    EXPECT_DOUBLE_EQ(l->scrollBar->handle->scaleY(), 60);
    for (int i = 0; i < 11; ++i) key(40);
    // Eleven presses put the window on its last position, 6 to 11, and the handle ends exactly at
    // the foot of the bar: 60 + 60 = 120.
    EXPECT_DOUBLE_EQ(l->scrollBar->handle->y(), 60);
    // Enter reports the highlight, then closes.
    log.clear();
    key(13);
    EXPECT_FALSE(l->visible());
    // Only the first and last events are fixed; a selection event may come between them.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front(), "completed item11");
    EXPECT_EQ(log.back(), "closed");
    // Hidden, it hears no keys.
    log.clear();
    key(40);
    EXPECT_TRUE(log.empty());
}

TEST_F(CompletionTest, FewCandidatesAndRanking) {
    auto l = list(6);
    l->show(0, {"a1", "a2", "a3"});
    // Rows beyond the candidates stay in place with empty labels.
    EXPECT_EQ(labels(*l), (std::vector<std::string>{"a1", "a2", "a3", "", "", ""}));
    for (int i = 0; i < 5; ++i) key(40);
    EXPECT_EQ(l->selectedIndex, 2);
    EXPECT_DOUBLE_EQ(l->scrollBar->handle->scaleY(), 120) << "the handle fills the bar";
    l->close();
    l->show(0, {"abc", "Abc", "_Abx", "xab", "qq"});
    l->set_filter(std::string("Ab"));
    // Matching ignores case and position, so "xab" stays and "qq" goes. Names that begin with the
    // filter in its exact case, leading underscores aside, rank first, which puts "_Abx" ahead of
    // "abc".
    EXPECT_EQ(l->items, (std::vector<std::string>{"Abc", "_Abx", "abc", "xab"}));
    log.clear();
    l->set_filter(std::string("Ab"));
    EXPECT_TRUE(log.empty()) << "the same filter changes nothing";
    EXPECT_EQ(CompletionList::startsWithExt("__Abc", "Ab"), 1);
    EXPECT_EQ(CompletionList::startsWithExt("abc", "Ab"), 0);
    // A filter that matches nothing hides the list.
    log.clear();
    l->set_filter(std::string("zz"));
    EXPECT_FALSE(l->visible());
    // The closing selection event carries no value: nothing stays highlighted once the list is
    // empty.
    EXPECT_EQ(log, (std::vector<std::string>{"selected abc", "closed", "selected -"}));
    // The filter that emptied the list is kept even though the list has closed; a direct call to
    // close clears it, as the next test shows.
    EXPECT_EQ(l->filter, std::optional<std::string>("zz"));
    EXPECT_TRUE(l->items.empty());
}

TEST_F(CompletionTest, ClosingWithNoCandidatesEnds) {
    auto l = list(3);
    l->show(0, {});
    EXPECT_FALSE(l->visible()) << "an empty show closes at once";
    log.clear();
    l->set_filter(std::string("x"));
    l->close();
    EXPECT_FALSE(l->visible());
    EXPECT_TRUE(l->items.empty());
    EXPECT_FALSE(l->filter.has_value());
    // A filter without matches closes the list, and closing drops the filter, so each could set
    // off the other. One "closed" for each of the two calls shows that this comes to an end.
    EXPECT_EQ(std::count(log.begin(), log.end(), "closed"), 2);
    // A label wider than a row is cut, and keeps its width after.
    CompletionListEntry row;
    row.setItem(std::string(80, 'W'));
    EXPECT_DOUBLE_EQ(row.label->width(), 150);
    row.setItem("w");
    EXPECT_DOUBLE_EQ(row.label->width(), 150);
    // The list's key listener goes with it.
    const auto before = stage->listenerCount("keyDown");
    l->destroy();
    // The test still holds the list here, so it is destroy that removes the listener, not the end
    // of the object's life.
    EXPECT_EQ(stage->listenerCount("keyDown"), before - 1);
}

TEST_F(CompletionTest, ConsoleLinesCompleteThroughTheList) {
    // This fixture derives from DebuggerFixture, not ConsoleTest, so the console has to be reset
    // by hand at both ends of the test.
    ConsoleUtil::init();
    ConsoleFrontEnd console;
    ConsoleUtil::registerObject("probe", rt::Dynamic(std::make_shared<FieldsProbe>()));
    auto l = list(4);
    std::string filter;
    // Only the path at the end of the line counts: the earlier "probe.x = " is passed over and the
    // filter is "up".
    l->show(0, console.completionsFor("probe.x = probe.up", filter));
    l->set_filter(filter);
    EXPECT_EQ(l->items, (std::vector<std::string>{"update"}));
    log.clear();
    key(13);
    EXPECT_EQ(log.front(), "completed update");
    // The three statements run in order on the same probe: x becomes 4, and 4 + 1 is the line's
    // result.
    EXPECT_EQ(console.runLine("probe.x = 4; probe.update(); probe.x + 1"), "= 5");
    ConsoleUtil::init();
}

// ---- watch ----

TEST_F(DebuggerFixture, WatchEntriesFollowTheirValues) {
    auto p = std::make_shared<PxPoint>(1, 2);
    ConsoleUtil::init();
    ConsoleUtil::registerObject("p", rt::Dynamic(p));
    PxG::watch->add(rt::Dynamic(p), "x", std::string("px"));
    // The same object and field a second time adds no line, and the entry keeps the name it was
    // first given.
    PxG::watch->add(rt::Dynamic(p), "x");
    PxG::watch->addQuick("score", rt::Dynamic(10));
    PxG::watch->addExpression("p.y * 10");
    // An expression that fails must show its error as its own line and leave the other entries
    // working.
    PxG::watch->addExpression("p.nothing.x", std::string("broken"));
    // The entries were added before the debugger was opened; the window has to pick them up all
    // the same.
    open();
    step();
    Watch& w = *PxG::debugger->watchWindow;
    EXPECT_EQ(w.lines(), (std::vector<std::string>{"px: 1", "score: 10", "p.y * 10: 20",
                                                   "broken: error: Invalid access to field x"}));
    p->x = 7;
    p->y = 3;
    // A quick entry holds the value it was given, so it changes only when added again under its
    // name, and it then keeps its place in the list.
    PxG::watch->addQuick("score", rt::Dynamic(11));
    PxG::signals->postUpdate.dispatch();  // the engine's update drives the debugger
    EXPECT_EQ(w.lines()[0], "px: 7");
    EXPECT_EQ(w.lines()[1], "score: 11");
    EXPECT_EQ(w.lines()[2], "p.y * 10: 30");
    // Removal goes by object and field; the display name "px" plays no part.
    PxG::watch->remove(rt::Dynamic(p), "x");
    PxG::watch->removeQuick("score");
    step();
    // Of the four lines the two expressions are left, the failing one included.
    EXPECT_EQ(w.lines().size(), 2u);
    ConsoleUtil::init();
}

TEST(TrackerProfileTest, DescribesItselfAsText) {
    // The first argument does not show in the text, which covers only the variables and
    // extensions.
    TrackerProfile both(rt::Dynamic(), rt::Dynamic(rt::makeArray({"x", "y"})));
    EXPECT_EQ(both.toString(), "(variables: [x,y] | extensions: null)");
    TrackerProfile none;
    EXPECT_EQ(none.toString(), "(variables: null | extensions: null)");
    // Building the class by its registered name with no arguments must give the same defaults as
    // the C++ default constructor.
    auto made = rt::createInstance(rt::findClass("engine.system.debug.watch.TrackerProfile"), {});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->toString(), none.toString());
}

}  // namespace
