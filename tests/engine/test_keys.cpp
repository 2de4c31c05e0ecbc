/*
 * Checks how key events and update steps together decide the state a key reads as. A single
 * PxInput is first put through press, release and update by hand; then a PxKeyboard listening on a
 * Stage is fed events through the fixture's down and up, and its answers are compared after events
 * and after steps. Order matters: a fresh press or release has to survive one update so that a
 * step can see it, and falls to held or released on the next. The last tests check key names and
 * codes, directly and through reflection.
 */
#include "engine/input/PxInput.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include "tests/support/InputStatusShort.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testsupport::status;

// ---- one button's state machine ----

struct TransitionCase {
    // The pair before the operation. last holds the state left by the previous operation, and
    // update compares it with current to tell whether a step has already seen a fresh state.
    int32_t current, last;
    char op;  // 'p' press, 'r' release, 'u' update
    int32_t wantCurrent, wantLast;
};

// press and release leave the old current in last. press gives JP from R or JR and P from JP or P;
// release gives JR from JP or P and otherwise R. update turns JP into P, or JR into R, when last
// already equals current, and then makes last equal to current. So JP/R becomes JP/JP on one
// update and P/P on the next, which gives a step one full look at the press.
TEST(PxInputTest, TransitionTable) {
    const TransitionCase cases[] = {
        {R, P, 'p', JP, R},    {R, JR, 'r', R, R},      {R, JP, 'u', R, R},
        {JR, JR, 'p', JP, JR}, {JR, JR, 'r', R, JR},    {JR, JR, 'u', R, R},
        {JR, P, 'p', JP, JR},  {JR, P, 'r', R, JR},     {JR, P, 'u', JR, JR},
        {P, R, 'p', P, P},     {P, JP, 'r', JR, P},     {P, JR, 'u', P, P},
        {JP, JP, 'p', P, JP},  {JP, JP, 'r', JR, JP},   {JP, JP, 'u', P, P},
        {JP, R, 'p', P, JP},   {JP, R, 'r', JR, JP},    {JP, R, 'u', JP, JP},
    };
    // Setting both fields directly also reaches pairs that a normal run of calls would not leave
    // behind, such as R with last P, so the rule is checked apart from how a state came about.
    for (const auto& c : cases) {
        PxInput input(7);
        input.current = c.current;
        input.last = c.last;
        if (c.op == 'p') input.press();
        else if (c.op == 'r') input.release();
        else input.update();
        EXPECT_EQ(input.current, c.wantCurrent) << c.current << "/" << c.last << " " << c.op;
        EXPECT_EQ(input.last, c.wantLast) << c.current << "/" << c.last << " " << c.op;
    }
}

// A just-released button answers to both R and JR, because the broad state includes the fresh one.
// Numbers that are no state, here 3 and -2, give false instead of an error.
TEST(PxInputTest, HasStateAndReset) {
    PxInput input(1);
    input.press();
    input.release();  // just released
    EXPECT_TRUE(input.hasState(R));
    EXPECT_TRUE(input.hasState(JR));
    EXPECT_FALSE(input.hasState(P));
    EXPECT_FALSE(input.hasState(3));
    EXPECT_FALSE(input.hasState(-2));
    // The button goes from JR to JP, then JP/JP after one update and P/P after the second, so two
    // updates are needed before it counts as held.
    input.press();
    input.update();
    input.update();
    ASSERT_EQ(input.current, P);
    input.reset();  // held, but forgotten
    EXPECT_EQ(input.current, R);
    EXPECT_EQ(input.last, R);
    // A press after the reset must read as fresh; if the old P had survived, the result would be
    // P.
    input.press();
    EXPECT_EQ(input.current, JP);
}

// ---- the keyboard driven through the stage ----

class KeyboardTest : public ::testing::Test {
protected:
    // The keyboard puts its listeners on the stage when it is built, so they come before those a
    // test adds later. Tests rely on this: their listeners see the key state already changed by
    // the same event.
    void SetUp() override {
        stage = std::make_shared<platform::Stage>(1280, 720);
        keys = std::make_shared<PxKeyboard>(stage);
    }
    // The keyboard reads charCode together with keyCode, and 0 means no typed character. A letter
    // sent without its character can therefore land on another key: 65 with 0 is END, while 65
    // with 97 is A.
    void down(int keyCode, int charCode = 0) { stage->dispatchKey(true, keyCode, charCode, {}, false, false, false, false); }
    void up(int keyCode, int charCode = 0) { stage->dispatchKey(false, keyCode, charCode, {}, false, false, false, false); }
    // Printable keys carry their typed character, as the platform gives them.
    void downChar(int keyCode) { down(keyCode, keyCode + 32); }
    // The release has to carry the same character as the press, or the correction could lead it to
    // a different key. The offset of 32 turns a capital's code into its small letter, so it suits
    // letters alone.
    void upChar(int keyCode) { up(keyCode, keyCode + 32); }
    // getKey returns null for a code outside the tracked range, so pass the code of a real key
    // here.
    int32_t state(int code) { return keys->getKey(code)->current; }

    // Members are destroyed in reverse order, so the fixture lets go of the keyboard before the
    // stage it listens on.
    std::shared_ptr<platform::Stage> stage;
    std::shared_ptr<PxKeyboard> keys;
};

// Script of events and update steps with the state a step must see afterwards.
struct Step {
    const char* action;  // "down", "up", "update"
    int32_t want;
};

// Events act on the key at once, except a release that comes before any step has seen the press.
// That one is held back: down and up leave JP, the first update still shows JP, the second JR and
// the third R.
TEST_F(KeyboardTest, KeyStateAcrossSteps) {
    const std::vector<std::vector<Step>> scripts = {
        // a press seen as just pressed for one whole step, then held, then the same for a release
        {{"down", JP}, {"update", JP}, {"update", P}, {"up", JR}, {"update", JR}, {"update", R}},
        // a tap between two steps: one step sees it just pressed, the next just released
        {{"down", JP}, {"up", JP}, {"update", JP}, {"update", JR}, {"update", R}},
        // two taps between two steps: seen as one press and one release
        {{"down", JP}, {"up", JP}, {"down", JP}, {"up", JP}, {"update", JP}, {"update", JR}, {"update", R}},
        // taps one step apart: each press gets a step, the release between two of them gives way
        {{"down", JP}, {"up", JP}, {"update", JP}, {"down", JP}, {"up", JP}, {"update", JP}, {"update", JR},
         {"update", R}},
        // a press before a tap's held-back release: held from then on
        {{"down", JP}, {"up", JP}, {"update", JP}, {"down", JP}, {"update", JP}, {"update", P}},
        // a release of a held key and a new press in one step is the new press
        {{"down", JP}, {"update", JP}, {"update", P}, {"up", JR}, {"down", JP}, {"update", JP},
         {"update", P}},
        // key repeat faster than the step rate: straight to pressed
        {{"down", JP}, {"down", P}, {"update", P}, {"down", P}, {"update", P}},
        // a release of a key that is up makes no just-released
        {{"up", R}, {"update", R}},
    };
    for (std::size_t s = 0; s < scripts.size(); ++s) {
        // The reset forgets what the previous script left, and two updates are what a
        // just-released key needs to settle at R, so each script starts from a key that is up.
        keys->reset();
        keys->update();
        keys->update();
        for (const Step& step : scripts[s]) {
            const std::string a = step.action;
            if (a == "down") downChar(PxKey::A);
            else if (a == "up") upChar(PxKey::A);
            else keys->update();
            EXPECT_EQ(state(PxKey::A), step.want) << "script " << s << " at " << a;
        }
    }
}

// Six taps are each followed by one step. From the second tap on, a release is still waiting when
// the next press arrives, and it has to be applied first: a press on a key still at JP would give
// P, like a key repeat, and the listener would not count it.
TEST_F(KeyboardTest, QuickTapsReachKeyListenersAndResetDropsAHeldBackRelease) {
    // What the play state's key listener does: act on a fresh press at its event.
    int fresh = 0;
    stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, [&](platform::Event&) {
        fresh += keys->checkStatus(PxKey::A, JP) ? 1 : 0;
    });
    int seenPressed = 0;
    for (int i = 0; i < 6; ++i) {
        downChar(PxKey::A);
        upChar(PxKey::A);
        keys->update();
        seenPressed += state(PxKey::A) == JP;
    }
    EXPECT_EQ(fresh, 6) << "every tap is a fresh press to the listener";
    EXPECT_EQ(seenPressed, 6) << "and to a step";
    // The sixth release is still held back after the loop, so it takes one more update to show as
    // JR and another to reach R.
    keys->update();
    EXPECT_EQ(state(PxKey::A), JR);
    keys->update();
    EXPECT_EQ(state(PxKey::A), R);

    // A switch of screen (reset) or a focus loss forgets a release still waiting for its step.
    for (bool focus : {false, true}) {
        downChar(PxKey::A);
        upChar(PxKey::A);
        if (focus) keys->onFocusLost();
        else keys->reset();
        // Three steps outlast the JR, JR, R course of a normal release, so a press or release
        // still waiting would show up inside the loop.
        for (int i = 0; i < 3; ++i) {
            keys->update();
            EXPECT_FALSE(keys->getKey(PxKey::A)->get_pressed()) << "focus " << focus << " step " << i;
        }
        EXPECT_EQ(state(PxKey::A), R);
    }
}

// The pair of character and key code picks the key, and neither half is enough alone: 38 is ONE
// with character 49 but UP with 0. Some pairs, such as 0 with 69, change no key.
TEST_F(KeyboardTest, NativeCorrectionTable) {
    struct Case {
        int charCode, keyCode;
        int32_t pressedKey;  // PxKey::NONE: no key changes
    };
    const Case cases[] = {
        {0, 69, PxKey::NONE},   {0, 80, PxKey::F1},           {0, 90, PxKey::F11},
        {0, 65, PxKey::END},    {0, 64, PxKey::INSERT},       {0, 266, PxKey::DELETE},
        {123, 222, PxKey::LBRACKET}, {126, 233, PxKey::GRAVEACCENT}, {49, 38, PxKey::ONE},
        {48, 64, PxKey::NUMPADZERO}, {57, 73, PxKey::NUMPADNINE}, {47, 79, PxKey::SLASH},
        {97, 65, PxKey::A},     {101, 69, PxKey::E},          {0, 38, PxKey::UP},
        {0, 123, PxKey::F12},   {0, 91, PxKey::NONE},
    };
    for (const Case& c : cases) {
        keys->reset();
        keys->update();
        keys->update();
        down(c.keyCode, c.charCode);
        // With no fresh key firstJustPressed returns -1, the value of NONE, so one comparison
        // covers both kinds of row.
        EXPECT_EQ(keys->firstJustPressed(), c.pressedKey) << c.charCode << "_" << c.keyCode;
        // Without this step the release would be held back and the key would still read JP below.
        keys->update();
        up(c.keyCode, c.charCode);  // the release reaches the same corrected key
        if (c.pressedKey != PxKey::NONE) EXPECT_EQ(state(c.pressedKey), JR) << c.charCode << "_" << c.keyCode;
    }
}

// The codes lie below the special values -1 (NONE) and -2 (ANY) or above 301, the code of
// PRINTSCREEN, with the int limits as extremes. Events with them change nothing, queries answer
// false and getKey gives null. The two get_NONE checks show that no real key was touched instead.
TEST_F(KeyboardTest, OutOfRangeCodesAreIgnored) {
    for (int code : {-5, -3, 302, 1000, 100000, INT_MAX, INT_MIN}) {
        down(code);
        up(code);
        EXPECT_FALSE(keys->checkStatus(code, JP)) << code;
        EXPECT_FALSE(keys->checkStatusUnsafe(code, P)) << code;
        EXPECT_EQ(keys->getKey(code), nullptr) << code;
    }
    EXPECT_TRUE(keys->justPressed->get_NONE());
    EXPECT_TRUE(keys->justReleased->get_NONE());
}

// A key in preventDefaultKeys is still tracked by the keyboard, but its event stops there, so the
// listener added afterwards misses TAB while its state is JP. The entry 500 matches no key and
// must do no harm.
TEST_F(KeyboardTest, PreventDefaultKeysStopLaterListeners) {
    std::vector<int> seen;
    stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, [&](platform::Event& e) {
        // The cast relies on the stage sending KeyboardEvent objects for KEY_DOWN.
        auto& k = static_cast<platform::KeyboardEvent&>(e);
        // What the play state does: act only on a fresh press.
        if (keys->checkStatus(k.keyCode, JP)) seen.push_back(k.keyCode);
    });
    keys->preventDefaultKeys = {PxKey::TAB, 500};
    down(PxKey::TAB);
    down(PxKey::LEFT);
    keys->update();
    down(PxKey::LEFT);  // a repeat of a held key
    EXPECT_EQ(seen, std::vector<int>{PxKey::LEFT});
    EXPECT_EQ(state(PxKey::TAB), JP);
    keys->preventDefaultKeys.clear();
    keys->update();
    // TAB is held by now, so without this release the next key-down would count as a repeat, read
    // P and not be recorded.
    up(PxKey::TAB);
    down(PxKey::TAB);
    EXPECT_EQ(seen, (std::vector<int>{PxKey::LEFT, PxKey::TAB}));
}

// NONE is true when no key has the state, and ANY when at least one has it, so with nothing down
// NONE/P and ANY/R both hold. A null or empty array gives false, and an unknown code inside an
// array, here 999, is passed over without spoiling the others.
TEST_F(KeyboardTest, AnyNoneAndArrays) {
    const std::vector<int32_t> empty;
    const std::vector<int32_t> arrows = {PxKey::LEFT, 999, PxKey::RIGHT};
    EXPECT_TRUE(keys->checkStatus(PxKey::NONE, P));
    EXPECT_TRUE(keys->checkStatus(PxKey::ANY, R));
    EXPECT_FALSE(keys->checkStatus(PxKey::ANY, P));
    EXPECT_FALSE(keys->checkStatus(PxKey::ANY, 5));
    EXPECT_FALSE(keys->checkKeyArrayState(&empty, R));
    EXPECT_FALSE(keys->checkKeyArrayState(nullptr, R));
    EXPECT_FALSE(keys->anyPressed(&arrows));

    down(PxKey::RIGHT);
    EXPECT_TRUE(keys->anyPressed(&arrows));
    EXPECT_TRUE(keys->anyJustPressed(&arrows));
    EXPECT_TRUE(keys->checkStatus(PxKey::ANY, P));
    EXPECT_FALSE(keys->checkStatus(PxKey::NONE, P));
    // ANY keeps its meaning inside an array, not just as a single code.
    const std::vector<int32_t> any = {PxKey::ANY};
    EXPECT_TRUE(keys->anyJustPressed(&any));
    keys->update();
    up(PxKey::RIGHT);
    EXPECT_TRUE(keys->anyJustReleased(&arrows));
    EXPECT_FALSE(keys->anyPressed(&arrows));
}

// The order is not that of the numeric codes: SPACE is 32 and the letters start at 65, yet B is
// found first. When no key fits, the answer is -1.
TEST_F(KeyboardTest, FirstQueriesFollowKeyOrder) {
    EXPECT_EQ(keys->firstPressed(), -1);
    down(PxKey::SPACE);
    downChar(PxKey::B);
    // B comes before SPACE in the key order whatever the order of the presses.
    EXPECT_EQ(keys->firstPressed(), PxKey::B);
    EXPECT_EQ(keys->firstJustPressed(), PxKey::B);
    keys->update();
    keys->update();
    upChar(PxKey::B);
    EXPECT_EQ(keys->firstPressed(), PxKey::SPACE);
    EXPECT_EQ(keys->firstJustPressed(), -1);
    EXPECT_EQ(keys->firstJustReleased(), PxKey::B);
    ASSERT_EQ(keys->getIsDown().size(), 1u);
    EXPECT_EQ(keys->getIsDown()[0]->ID, PxKey::SPACE);
}

// Losing focus releases held keys the normal way, through JR, so code that waits for a release
// still gets one. Disabling the keyboard instead freezes the states, because events are not taken
// in.
TEST_F(KeyboardTest, ResetFocusLossAndDisabled) {
    down(PxKey::UP);
    keys->update();
    keys->update();
    keys->onFocusLost();
    EXPECT_EQ(state(PxKey::UP), JR);
    keys->update();
    EXPECT_EQ(state(PxKey::UP), JR);  // the first step after the loss sees the release
    keys->update();
    EXPECT_EQ(state(PxKey::UP), R);

    down(PxKey::UP);
    keys->update();
    keys->update();
    keys->enabled = false;
    up(PxKey::UP);
    keys->update();
    EXPECT_EQ(state(PxKey::UP), P);  // the key-up was not seen
    down(PxKey::DOWN);
    EXPECT_EQ(state(PxKey::DOWN), R);
    // Enabling does not catch up on the missed key-up; UP stays held until another key-up arrives.
    keys->enabled = true;
    up(PxKey::UP);
    EXPECT_EQ(state(PxKey::UP), JR);
}

// The lists are read through reflection by property name. A fresh press counts in both justPressed
// and pressed. released.ANY is true because other keys are up, and released.NONE is false for the
// same reason.
TEST_F(KeyboardTest, KeyListsByName) {
    const rt::Dynamic k(keys);
    down(PxKey::SPACE);
    EXPECT_TRUE(k.field("justPressed").field("SPACE").asBool());
    EXPECT_TRUE(k.field("pressed").field("SPACE").asBool());
    EXPECT_FALSE(k.field("justPressed").field("ENTER").asBool());
    EXPECT_TRUE(k.field("justPressed").field("ANY").asBool());
    EXPECT_FALSE(k.field("justPressed").field("NONE").asBool());
    EXPECT_TRUE(k.field("released").field("ANY").asBool());
    EXPECT_FALSE(k.field("released").field("NONE").asBool());
    EXPECT_TRUE(keys->pressed->get_SPACE());
    keys->update();
    keys->update();
    EXPECT_FALSE(k.field("justPressed").field("SPACE").asBool());
    EXPECT_TRUE(k.field("justPressed").field("NONE").asBool());
    up(PxKey::SPACE);
    EXPECT_TRUE(k.field("justReleased").field("SPACE").asBool());
    EXPECT_TRUE(k.field("released").field("SPACE").asBool());
}

// Each name is pressed alone after a reset, so a property wired to a wrong code would fail. ANY is
// passed over because it has no key of its own to press.
TEST_F(KeyboardTest, EveryNamedPropertyTestsItsOwnCode) {
    const rt::Dynamic list(keys->justPressed);
    for (const auto& [name, code] : PxKey::nameToCode()) {
        if (code == PxKey::ANY) continue;
        keys->reset();
        keys->update();
        keys->update();
        // Letters need their typed character: with 0, the codes of A, P and Z are corrected to
        // END, F1 and F11, and that of E to no key.
        const int typed = code >= PxKey::A && code <= PxKey::Z ? code + 32 : 0;
        down(code, typed);
        EXPECT_EQ(keys->firstJustPressed(), code) << name;
        EXPECT_TRUE(list.field(name).asBool()) << name;
        keys->update();
        keys->update();
        up(code, typed);
        EXPECT_FALSE(list.field(name).asBool()) << name;
    }
}

// destroy takes exactly one KEY_DOWN listener off the stage, and the keyboard object can still be
// asked afterwards, answering as if no key were down.
TEST_F(KeyboardTest, DestroyDetachesListeners) {
    const std::size_t before = stage->listenerCount(platform::KeyboardEvent::KEY_DOWN);
    keys->destroy();
    EXPECT_EQ(stage->listenerCount(platform::KeyboardEvent::KEY_DOWN), before - 1);
    down(PxKey::A);  // no crash, nothing tracked
    EXPECT_EQ(keys->firstPressed(), -1);
    EXPECT_FALSE(keys->checkStatus(PxKey::A, JP));
}

TEST_F(KeyboardTest, ListenersOfAFreedKeyboardAreSkipped) {
    const std::size_t before = stage->listenerCount(platform::KeyboardEvent::KEY_DOWN);
    // This empties the shared_ptr and is not the keyboard's own reset, so the keyboard goes away
    // without destroy. The next key event must then skip its listener, and the count drops by one.
    keys.reset();
    down(PxKey::A);
    EXPECT_EQ(stage->listenerCount(platform::KeyboardEvent::KEY_DOWN), before - 1);
}

// ---- names and codes ----

TEST(PxKeyTest, NamesAndCodes) {
    struct Case {
        const char* name;
        int32_t code;
    };
    const Case from[] = {{"space", 32}, {"Space", 32}, {"SPACE", 32}, {"f1", 112}, {"ANY", -2}, {"NONE", -1},
                         {"", -1},      {"printscreen", 301}, {"numpadnine", 105}, {"nosuchkey", -1}};
    for (const Case& c : from) EXPECT_EQ(PxKey::fromString(c.name), c.code) << c.name;
    EXPECT_FALSE(PxKey::toString(-1).has_value());
    EXPECT_EQ(PxKey::toString(-2).value_or(""), "ANY");
    EXPECT_EQ(PxKey::toString(192).value_or(""), "GRAVEACCENT");
    EXPECT_FALSE(PxKey::toString(44).has_value());
    // The count includes ANY but not NONE; adding or removing a name means changing it here.
    EXPECT_EQ(PxKey::nameToCode().size(), 94u);
}

// Scripts reach the same constants and functions by class name. The missing value that toString
// gives for -1 arrives there as null.
TEST(PxKeyTest, ReachableByName) {
    const rt::ClassInfo* key = rt::findClass("engine.input.keyboard.PxKey");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getStatic("SPACE").asInt(), 32);
    EXPECT_EQ(key->getStatic("NUMPADMULTIPLY").asInt(), 106);
    EXPECT_EQ(key->getStatic("fromString").call("left").asInt(), 37);
    EXPECT_TRUE(key->getStatic("toString").call(-1).isNull());
    const rt::ClassInfo* keyboard = rt::findClass("engine.input.keyboard.PxKeyboard");
    ASSERT_NE(keyboard, nullptr);
    EXPECT_NE(rt::findClass("engine.input.keyboard.PxKeyList"), nullptr);
    EXPECT_EQ(rt::findClass("engine.input.PxInputStatus")->getStatic("JUST_PRESSED").asInt(), 2);
}

}  // namespace
