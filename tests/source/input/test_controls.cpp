/*
 * Drives sets of player controls with injected key events and pad bindings, and checks what they
 * report and which inputs stay bound. The fixture builds a headless game and puts its own keyboard
 * into PxG::keys, so a key dispatched to the stage reaches the controls after the next keyboard
 * update. Most tests bind a scheme or a pad, change it, and read the result back through
 * getInputsFor, where the order of the inputs counts. Player settings, key binds and the gamepad
 * manager are static state, so setup and teardown reset around each ControlsTest case. The last
 * tests check key names and the making of enums and controls by name.
 */
#include "tests/source/GameTestSupport.h"

#include "tests/engine/GameLoopFixture.h"

#include "engine/input/actions/PxActionInput.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "source/input/Controls.h"
#include "source/input/InputFormatter.h"

#include <gtest/gtest.h>

namespace {

using Keys = std::vector<int32_t>;
using Gp = PxGamepadInputID;

// A headless game with a keyboard on the test's stage; key events are injected between frames.
struct ControlsTest : gameloop::GameFixture {
    // The keyboard is built on the game's stage, so makeGame has to run before it. PxG::keys is
    // set last, after the game exists, so that the controls read the keyboard the test feeds.
    void SetUp() override {
        GameFixture::SetUp();
        gametest::resetGameStatics();
        makeGame();
        keys = std::make_shared<PxKeyboard>(stage);
        PxG::keys = keys;
    }
    void TearDown() override {
        // The comma keeps both clears under the null check. Pads made by one test would otherwise
        // still be counted by PlayerSettings::init in the next.
        if (PxG::gamepads) PxG::gamepads->_gamepads.clear(), PxG::gamepads->_activeGamepads.clear();
        gametest::resetGameStatics();
        GameFixture::TearDown();
    }
    // One update step: the frame's key events, then the keyboard's update.
    void frame(std::initializer_list<int> pressed = {}, std::initializer_list<int> released = {}) {
        // The clock moves first, then presses go out before releases, and the keyboard update
        // comes last. A key stays held over later calls until one lists it as released, so a test
        // must release what it wants up.
        game->ticks += 16;
        for (int k : pressed) stage->dispatchKey(true, k, 0, {}, false, false, false, false);
        for (int k : released) stage->dispatchKey(false, k, 0, {}, false, false, false, false);
        keys->update();
    }
    static Keys keyInputs(const Controls& c, Control control) { return c.getInputsFor(control, Device::Keys()); }
    // An action that was never bound may have no input list at all; that counts as zero here.
    static std::size_t inputCount(const Controls::ActionPtr& a) { return a->inputs ? a->inputs->size() : 0; }
    std::shared_ptr<PxKeyboard> keys;
};

TEST_F(ControlsTest, ANewSetHasItsActionsAndNoInputs) {
    Controls c("test");
    EXPECT_EQ(c.digitalActions.size(), 28u);
    EXPECT_EQ(c.byName->size(), 28u);
    EXPECT_EQ(c.digitalActions.front()->name, "ui_up");
    EXPECT_EQ(c.digitalActions.back()->name, "reset");
    EXPECT_EQ(c.keyboardScheme, KeyboardScheme::None());
    EXPECT_TRUE(c.gamepadsAdded.empty());
    // The actions exist before anything is bound, so the getters below can be asked on an empty
    // set and answer false.
    for (const auto& a : c.digitalActions) EXPECT_EQ(inputCount(a), 0u) << a->name;
    frame();
    EXPECT_FALSE(c.get_ACCEPT());
    EXPECT_FALSE(c.get_NOTE_LEFT());
}

TEST_F(ControlsTest, SchemesBindTheirKeys) {
    struct Case {
        const char* what;
        KeyboardScheme scheme;
        Control control;
        Keys expected;
    };
    // The binds are changed before any set is built, since the Solo scheme takes its keys from
    // them at binding time. Reset keeps one real key and pause none, which the two NONE cases
    // below rely on.
    ClientPrefs::keyBinds->set("reset", rt::makeArray({PxKey::R, PxKey::NONE}));
    ClientPrefs::keyBinds->set("pause", rt::makeArray({PxKey::NONE, PxKey::NONE}));
    const Case cases[] = {
        {"solo accept", KeyboardScheme::Solo(), Control::ACCEPT, {PxKey::SPACE, PxKey::ENTER}},
        {"solo lane", KeyboardScheme::Solo(), Control::NOTE_LEFT, {PxKey::A, PxKey::LEFT}},
        {"solo skips NONE", KeyboardScheme::Solo(), Control::RESET, {PxKey::R}},
        {"solo all NONE", KeyboardScheme::Solo(), Control::PAUSE, {}},
        {"duo letters accept", KeyboardScheme::Duo(true), Control::ACCEPT, {PxKey::G, PxKey::Z}},
        {"duo letters back", KeyboardScheme::Duo(true), Control::BACK, {PxKey::H, PxKey::X}},
        {"duo letters up", KeyboardScheme::Duo(true), Control::UI_UP, {PxKey::W}},
        {"duo letters note up", KeyboardScheme::Duo(true), Control::NOTE_UP, {PxKey::W}},
        {"duo arrows pause", KeyboardScheme::Duo(false), Control::PAUSE, {PxKey::ENTER}},
        {"duo arrows reset", KeyboardScheme::Duo(false), Control::RESET, {PxKey::BACKSPACE}},
        {"duo arrows accept", KeyboardScheme::Duo(false), Control::ACCEPT, {PxKey::O}},
        {"none", KeyboardScheme::None(), Control::ACCEPT, {}},
        {"custom", KeyboardScheme::Custom(), Control::ACCEPT, {}},
    };
    // Each case builds its own set, so no binding carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Controls set("p", c.scheme);
        EXPECT_EQ(keyInputs(set, c.control), c.expected);
        EXPECT_EQ(set.keyboardScheme, c.scheme);
    }
}

TEST_F(ControlsTest, HoldPressAndReleaseFollowTheKey) {
    Controls c("p", KeyboardScheme::Solo());
    struct Step {
        std::initializer_list<int> down, up;
        bool hold, press, release, accept;
    };
    // The rows form one sequence and can't be reordered, because the key state carries over. LEFT
    // goes down in the first, is still held in the second, where hold stays true and press drops,
    // and comes up in the third. ENTER is pressed in the fifth and still held in the sixth, where
    // accept is already false: accept reports the press, not the hold.
    const Step steps[] = {
        {{PxKey::LEFT}, {}, true, true, false, false},
        {{}, {}, true, false, false, false},
        {{}, {PxKey::LEFT}, false, false, true, false},
        {{}, {}, false, false, false, false},
        {{PxKey::ENTER}, {}, false, false, false, true},
        {{}, {}, false, false, false, false},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        frame(s.down, s.up);
        EXPECT_EQ(c.get_NOTE_LEFT(), s.hold);
        EXPECT_EQ(c.get_NOTE_LEFT_P(), s.press);
        EXPECT_EQ(c.get_NOTE_LEFT_R(), s.release);
        // Solo binds LEFT to both the note lane and the menu direction, so one key moves both.
        EXPECT_EQ(c.get_UI_LEFT(), s.hold);
        EXPECT_EQ(c.get_ACCEPT(), s.accept);
        EXPECT_EQ(c.checkByName("note_left-press"), s.press);
        // The set lives on the stack, so the shared pointer gets a deleter that does nothing. With
        // the default one the temporary would free the local variable.
        EXPECT_EQ(rt::Dynamic(std::shared_ptr<Controls>(&c, [](Controls*) {})).field("NOTE_LEFT").asBool(), s.hold);
    }
    // An unknown name answers false here, whereas getDialogueNameFromToken throws for one.
    EXPECT_FALSE(c.checkByName("no such action"));
}

TEST_F(ControlsTest, RebindingResetsOrAppends) {
    Controls c("p", KeyboardScheme::Solo());
    // False keeps the existing bindings: SPACE and ENTER are already there and are added again, 2
    // + 2 = 4.
    c.setKeyboardScheme(KeyboardScheme::Solo(), false);
    EXPECT_EQ(inputCount(c._accept), 4u) << "without reset each key is bound again";
    frame({PxKey::SPACE});
    EXPECT_TRUE(c.get_ACCEPT());
    c.setKeyboardScheme(KeyboardScheme::Solo());
    EXPECT_EQ(inputCount(c._accept), 2u);

    // NONE is dropped, but a key listed twice is bound twice, so W, UP gains I, I. The release
    // action receives the same four inputs as the hold action.
    c.bindKeys(Control::NOTE_UP, {PxKey::I, PxKey::NONE, PxKey::I});
    EXPECT_EQ(keyInputs(c, Control::NOTE_UP), (Keys{PxKey::W, PxKey::UP, PxKey::I, PxKey::I}));
    EXPECT_EQ(inputCount(c._note_upR), 4u);
    // One unbind removes both copies of I.
    c.unbindKeys(Control::NOTE_UP, {PxKey::I});
    EXPECT_EQ(keyInputs(c, Control::NOTE_UP), (Keys{PxKey::W, PxKey::UP}));

    // The key to add comes before the key to remove. J takes the place of A but is appended, so
    // the order becomes LEFT, J. Replacing a key by itself changes nothing, and a missing new key
    // just removes the old one.
    c.replaceBinding(Control::NOTE_LEFT, Device::Keys(), PxKey::J, PxKey::A);
    EXPECT_EQ(keyInputs(c, Control::NOTE_LEFT), (Keys{PxKey::LEFT, PxKey::J}));
    c.replaceBinding(Control::NOTE_LEFT, Device::Keys(), PxKey::J, PxKey::J);
    EXPECT_EQ(keyInputs(c, Control::NOTE_LEFT), (Keys{PxKey::LEFT, PxKey::J}));
    c.replaceBinding(Control::NOTE_LEFT, Device::Keys(), std::nullopt, PxKey::LEFT);
    EXPECT_EQ(keyInputs(c, Control::NOTE_LEFT), Keys{PxKey::J});

    // Removing the keyboard clears the scheme too, so the set no longer claims Solo with nothing
    // bound.
    c.removeDevice(Device::Keys());
    EXPECT_EQ(c.keyboardScheme, KeyboardScheme::None());
    for (const auto& a : c.digitalActions) EXPECT_EQ(inputCount(a), 0u) << a->name;
}

TEST_F(ControlsTest, GamepadBindingsStayApartFromKeys) {
    Controls c("p", KeyboardScheme::Solo());
    c.addDefaultGamepad(0);
    EXPECT_EQ(c.getInputsFor(Control::NOTE_LEFT, Device::Gamepad(0)),
              (Keys{Gp::DPAD_LEFT, Gp::LEFT_STICK_DIGITAL_LEFT, Gp::RIGHT_STICK_DIGITAL_LEFT, Gp::X}));
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Gamepad(0)), (Keys{Gp::A, Gp::START}));
    // Adding the same pad again is not filtered: the id is recorded twice and the buttons are
    // bound twice, so BACK holds B two times.
    c.addDefaultGamepad(0);
    EXPECT_EQ(c.gamepadsAdded, (Keys{0, 0}));
    EXPECT_EQ(c.getInputsFor(Control::BACK, Device::Gamepad(0)).size(), 2u);

    // A key code equal to a button id is a different binding.
    c.bindKeys(Control::BACK, {Gp::DPAD_UP});
    // The id -1 reaches the bindings made for pad 0, and both copies of B go. The key bound just
    // above has a button's number but does not show up in the pad's list.
    c.unbindButtons(Control::BACK, -1, {Gp::B});
    EXPECT_TRUE(c.getInputsFor(Control::BACK, Device::Gamepad(0)).empty());
    // Unbinding a key with the number of DPAD_UP leaves the buttons alone: four remain, two from
    // each of the two adds.
    c.unbindKeys(Control::UI_UP, {Gp::DPAD_UP});
    EXPECT_EQ(c.getInputsFor(Control::UI_UP, Device::Gamepad(0)).size(), 4u);

    // Removal takes one of the two recorded ids but drops the pad's buttons altogether, so an id
    // in gamepadsAdded does not prove that buttons are bound. The keyboard bindings are untouched.
    c.removeGamepad(0);
    EXPECT_EQ(c.gamepadsAdded, Keys{0});
    EXPECT_TRUE(c.getInputsFor(Control::ACCEPT, Device::Gamepad(0)).empty());
    EXPECT_EQ(keyInputs(c, Control::ACCEPT), (Keys{PxKey::SPACE, PxKey::ENTER}));

    c.addGamepad(3, nullptr);
    EXPECT_EQ(c.gamepadsAdded, (Keys{0, 3})) << "a null map records the pad and binds nothing";
}

TEST_F(ControlsTest, CopyingSharesInputsAndMergesSchemes) {
    Controls from("a", KeyboardScheme::Solo());
    from.addDefaultGamepad(1);
    Controls to("b");
    to.copyFrom(from);
    EXPECT_EQ(to.keyboardScheme, KeyboardScheme::Solo());
    // The second copy adds no input that is already shared and no second pad id, but the scheme
    // still changes, because Solo merged into Solo counts as two schemes.
    to.copyFrom(from);
    EXPECT_EQ(to.keyboardScheme, KeyboardScheme::Custom()) << "a second scheme merged in makes a custom one";
    EXPECT_EQ(inputCount(to._accept), inputCount(from._accept)) << "each shared input once";
    EXPECT_EQ(to._accept->inputs->front(), from._accept->inputs->front());
    EXPECT_EQ(to.gamepadsAdded, Keys{1});
    // The input objects are shared while the lists are separate, so unbinding in the copy leaves
    // the source whole.
    to.unbindKeys(Control::ACCEPT, {PxKey::SPACE});
    EXPECT_EQ(keyInputs(from, Control::ACCEPT), (Keys{PxKey::SPACE, PxKey::ENTER}));

    Controls pads("c");
    // With a device given, only that device's inputs come over, so ACCEPT has no keys here. Unlike
    // the full copy, this one records the pad id on each call.
    pads.copyFrom(from, Device::Gamepad(1));
    pads.copyFrom(from, Device::Gamepad(1));
    EXPECT_EQ(pads.gamepadsAdded, (Keys{1, 1}));
    EXPECT_TRUE(keyInputs(pads, Control::ACCEPT).empty());

    struct Merge {
        KeyboardScheme from, merged, expected;
    };
    // None on either side gives way to the other scheme; two real schemes make Custom.
    for (const Merge& m : {Merge{KeyboardScheme::None(), KeyboardScheme::Solo(), KeyboardScheme::Solo()},
                           Merge{KeyboardScheme::Solo(), KeyboardScheme::Duo(true), KeyboardScheme::Custom()},
                           Merge{KeyboardScheme::Duo(false), KeyboardScheme::None(), KeyboardScheme::Duo(false)}}) {
        Controls s("m", m.from);
        s.mergeKeyboardScheme(m.merged);
        EXPECT_EQ(s.keyboardScheme, m.expected);
    }
}

TEST_F(ControlsTest, DialogueNamesNameTheFirstInput) {
    Controls c("p");
    EXPECT_EQ(c.getDialogueName(c._accept), "") << "an action without inputs has no name";
    EXPECT_EQ(c.getDialogueName(nullptr), "");
    c.bindKeys(Control::ACCEPT, {PxKey::A});
    // Keys are shown in square brackets and pad buttons in round ones.
    EXPECT_EQ(c.getDialogueName(c._accept), "[A]");
    c.bindButtons(Control::UI_UP, 0, {Gp::DPAD_UP});
    EXPECT_EQ(c.getDialogueNameFromToken("ui_up"), "(DPAD_UP)");
    EXPECT_THROW(c.getDialogueNameFromToken("jump"), rt::Error);
}

TEST_F(ControlsTest, PlayersGetKeysAndTheGamepadsThatAreThere) {
    auto& pads = *PxG::gamepads;
    pads._gamepads.clear();
    pads._activeGamepads.clear();
    PlayerSettings::init();
    // A second init with nothing new must not add another player, so the count stays at 1.
    PlayerSettings::init();
    ASSERT_TRUE(PlayerSettings::player1);
    EXPECT_EQ(PlayerSettings::numPlayers, 1);
    EXPECT_EQ(PlayerSettings::player1->controls->name, "player0");
    EXPECT_EQ(keyInputs(*PlayerSettings::player1->controls, Control::ACCEPT), (Keys{PxKey::SPACE, PxKey::ENTER}));
    EXPECT_TRUE(PlayerSettings::player1->controls->gamepadsAdded.empty());

    pads.createByID(0);
    pads.createByID(1);
    // With two pads present the same call now makes a second player. Pad 0 goes to the first
    // player beside the keys, pad 1 to the second, who gets no keyboard scheme.
    PlayerSettings::init();
    ASSERT_TRUE(PlayerSettings::player2);
    EXPECT_EQ(PlayerSettings::numPlayers, 2);
    EXPECT_EQ(PlayerSettings::player2->controls->keyboardScheme, KeyboardScheme::None());
    EXPECT_EQ(PlayerSettings::player2->controls->getInputsFor(Control::BACK, Device::Gamepad(1)), Keys{Gp::B});
    EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::BACK, Device::Gamepad(0)), Keys{Gp::B});

    // A pad counted but gone at lookup: skipped with a trace line, not fatal.
    gametest::ScratchDir dir;
    PlayerSettings::reset();
    // Clearing just the active list leaves both pads in _gamepads, so the count is still 2 while
    // each lookup by id finds nothing.
    pads._activeGamepads.clear();
    PlayerSettings::init();
    ASSERT_TRUE(PlayerSettings::player1);
    EXPECT_TRUE(PlayerSettings::player1->controls->gamepadsAdded.empty());
    EXPECT_TRUE(dir.traced({"Unexpected null gamepad. id:0"}));
    EXPECT_TRUE(dir.traced({"Unexpected null gamepad. id:1"}));
    EXPECT_EQ(PlayerSettings::numPlayers, 2);
}

TEST(InputFormatterTest, KeyNames) {
    struct Case {
        int32_t key;
        const char* name;
    };
    // NONE and a code without a name both read as dashes. Number pad keys carry a leading # so
    // that they differ from the main keys: 7 and #7.
    const Case cases[] = {{PxKey::NONE, "---"},  {1000, "---"},          {PxKey::MINUS, "Minus"},
                          {PxKey::NUMPADMINUS, "#-"}, {PxKey::SPACE, "Space"}, {PxKey::ESCAPE, "Escape"},
                          {PxKey::A, "A"},       {PxKey::F12, "F12"},     {PxKey::SEVEN, "7"},
                          {PxKey::NUMPADSEVEN, "#7"}, {PxKey::BACKSPACE, "BckSpc"}, {PxKey::PRINTSCREEN, "PrtScrn"},
                          {PxKey::LEFT, "Left"}, {PxKey::QUOTE, "'"}};
    for (const Case& c : cases) EXPECT_EQ(InputFormatter::getKeyName(c.key), c.name) << c.key;
}

}  // namespace

namespace {

TEST(SchemeEnums, MadeByNameWithTheirArguments) {
    const rt::EnumInfo* schemes = rt::resolveEnum("KeyboardScheme");
    const rt::EnumInfo* devices = rt::resolveEnum("Device");
    ASSERT_TRUE(schemes);
    ASSERT_TRUE(devices);
    const rt::Dynamic yes[] = {rt::Dynamic(true)};
    EXPECT_EQ(KeyboardScheme::fromValue(rt::Dynamic(schemes->create("Duo", yes))), KeyboardScheme::Duo(true));
    EXPECT_EQ(KeyboardScheme::fromValue(rt::Dynamic(schemes->create("Custom"))), KeyboardScheme::Custom());
    // Three ways to fail: a name that does not exist, an argument for Solo, which takes none, and
    // no argument for Duo, which needs one.
    EXPECT_THROW(schemes->create("Trio"), rt::Error);
    EXPECT_THROW(schemes->create("Solo", yes), rt::Error);
    EXPECT_THROW(schemes->create("Duo"), rt::Error);
    const rt::Dynamic two[] = {rt::Dynamic(2)};
    EXPECT_EQ(Device::fromValue(rt::Dynamic(devices->create("Gamepad", two))), Device::Gamepad(2));
    EXPECT_EQ(rt::enumText(rt::Dynamic(KeyboardScheme::Solo().toValue())), "KeyboardScheme.Solo");
    // A value of another enum gives an empty result instead of a wrong scheme.
    EXPECT_EQ(KeyboardScheme::fromValue(rt::Dynamic(Device::Keys().toValue())), std::nullopt);
    EXPECT_EQ(rt::enumOf<Control>()->indexOf("PAUSE"), 11);

    const rt::Dynamic args[] = {rt::Dynamic("named"), rt::Dynamic(KeyboardScheme::Solo().toValue())};
    auto made = std::dynamic_pointer_cast<Controls>(rt::createInstance(rt::resolveClass("Controls"), args));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "named");
    // This test runs without the ControlsTest fixture, so the pair expected here needs the static
    // pause binds to be ENTER and ESCAPE when it starts.
    EXPECT_EQ(made->getInputsFor(Control::PAUSE, Device::Keys()), (std::vector<int32_t>{PxKey::ENTER, PxKey::ESCAPE}));
    EXPECT_EQ(rt::enumText(rt::Dynamic(made).field("keyboardScheme")), "KeyboardScheme.Solo");
    // By name an absent reset counts as true: the old keys go before the scheme's are bound.
    const rt::Dynamic solo[] = {rt::Dynamic(KeyboardScheme::Solo().toValue())};
    rt::callMethod(rt::Dynamic(made), "setKeyboardScheme", solo);
    // Had the keys been appended, the list would hold four entries.
    EXPECT_EQ(made->getInputsFor(Control::PAUSE, Device::Keys()), (std::vector<int32_t>{PxKey::ENTER, PxKey::ESCAPE}));
}

}  // namespace
