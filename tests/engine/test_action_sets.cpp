// Action sets: filling, updating while active, the manifest reader and the set's own JSON form;
// the inert Steam layer and the Steam inputs a set attaches.

#include "engine/input/PxInput.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/actions/DigitalActionData.h"
#include "engine/input/actions/PxActionAnalog.h"
#include "engine/input/actions/PxActionDigital.h"
#include "engine/input/actions/PxActionInputAnalogSteam.h"
#include "engine/input/actions/PxActionInputDigitalSteam.h"
#include "engine/input/actions/PxActionSet.h"
#include "engine/input/actions/PxSteamController.h"
#include "engine/input/actions/PxSteamControllerMetadata.h"
#include "engine/input/actions/PxSteamUpdater.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using S = PxInputStatus;

// Records its updates, so set updates can be seen without a running game clock.
template <class Base>
class Logged : public Base {
public:
    // The log is borrowed, not owned, so the vector has to outlive the action. Base gets the name
    // alone, which leaves its other constructor arguments at their defaults.
    Logged(std::string name, std::vector<std::string>* log) : Base(std::move(name)), log_(log) {}
    // Base::update() is not called on purpose: no input is evaluated and no game tick is read, so
    // the log shows nothing but which action was reached and when.
    void update() override { log_->push_back(this->name); }

private:
    std::vector<std::string>* log_;
};

// Keeps the order of the list, so comparing the result also checks that the actions were stored in
// manifest order.
std::vector<std::string> names(const PxActionSet::DigitalList& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a->name);
    return out;
}

// Whether an action was destroyed is read from its inputs: destroy() leaves the optional without a
// value, while a live action with no inputs still holds an empty list.
TEST(ActionSets, AddRefusesDuplicatesAndRemoveDestroysOnlyWhenAsked) {
    PxActionSet set("player1");
    EXPECT_EQ(set.name, "player1");
    EXPECT_TRUE(set.active);
    auto accept = std::make_shared<PxActionDigital>("accept");
    auto move = std::make_shared<PxActionAnalog>("move");
    EXPECT_TRUE(set.add(accept));
    // The duplicate here is the same pointer added twice. The refusal must leave the list as it
    // was, which the size of 1 below confirms.
    EXPECT_FALSE(set.add(accept));
    EXPECT_TRUE(set.add(move));
    EXPECT_EQ(set.digitalActions.size(), 1u);
    EXPECT_EQ(set.analogActions.size(), 1u);

    auto stranger = std::make_shared<PxActionDigital>("other");
    // The return value and the destroy step go together: when the action is not found, remove()
    // gives false and must not touch it, although destroying is the default.
    EXPECT_FALSE(set.remove(stranger));
    EXPECT_TRUE(stranger->inputs.has_value()) << "an action not in the set is not destroyed";

    // Passing false takes the action out of the set but leaves it usable, for instance to move it
    // to another set. The call for accept below omits the argument and gets the destroying
    // default.
    EXPECT_TRUE(set.remove(move, false));
    EXPECT_TRUE(move->inputs.has_value());
    EXPECT_TRUE(set.remove(accept));
    EXPECT_FALSE(accept->inputs.has_value()) << "removed with destroy";
    EXPECT_FALSE(set.remove(accept));
}

TEST(ActionSets, UpdateRunsDigitalThenAnalogAndNothingWhileInactive) {
    std::vector<std::string> log;
    PxActionSet set("p");
    // The analog action is added first on purpose. If update() followed the order of adding, the
    // log would begin with a1; the expected d1, d2, a1 shows that the digital list runs first and
    // that each list keeps its own order.
    set.add(std::make_shared<Logged<PxActionAnalog>>("a1", &log));
    set.add(std::make_shared<Logged<PxActionDigital>>("d1", &log));
    set.add(std::make_shared<Logged<PxActionDigital>>("d2", &log));
    set.update();
    EXPECT_EQ(log, (std::vector<std::string>{"d1", "d2", "a1"}));

    // Without the clear, the three names of the first update would still be there and the empty
    // check could not tell that the inactive set stayed quiet.
    log.clear();
    set.active = false;
    set.update();
    EXPECT_TRUE(log.empty());
}

TEST(ActionSets, DestroyDestroysEveryActionAndBlanksTheLists) {
    auto set = std::make_shared<PxActionSet>("p");
    // The test keeps its own pointers to both actions, so they can still be inspected after the
    // set has let go of them.
    auto d = std::make_shared<PxActionDigital>("d");
    auto a = std::make_shared<PxActionAnalog>("a");
    set->add(d);
    set->add(a);
    set->destroy();
    EXPECT_FALSE(d->inputs.has_value());
    EXPECT_FALSE(a->inputs.has_value());
    // The lists are read by field name because a Dynamic can answer null, which is a different
    // state from an empty array.
    const rt::Dynamic value(set);
    EXPECT_TRUE(value.field("digitalActions").isNull());
    EXPECT_TRUE(value.field("analogActions").isNull());
    // A destroyed set stays closed: add() reports false and does not start a new list. A destroyed
    // PxActionDigital behaves differently, since adding a key to it makes a fresh input list.
    EXPECT_FALSE(set->add(std::make_shared<PxActionDigital>("late")));
}

TEST(ActionSets, FromJsonReadsSetObjectsOfTheManifest) {
    struct Case {
        const char* json;
        bool made;
        const char* name;
        std::vector<std::string> digital;
        size_t analog;
    };
    // A missing or null name yields no set at all, whereas a missing or misshapen list just yields
    // an empty one. Other scalars are turned into text, so the name 7 becomes "7", and a null
    // element becomes an action named "" instead of being skipped. Keys are case sensitive: "NAME"
    // does not override "name", and "Digitalactions" is ignored like the unknown "extra".
    const Case cases[] = {
        {R"({"name": "player1", "digitalActions": ["ui_up", "accept"]})", true, "player1", {"ui_up", "accept"}, 0},
        {R"({"digitalActions": ["ui_up"]})", false, "", {}, 0},
        {R"({"name": null, "digitalActions": ["ui_up"]})", false, "", {}, 0},
        {R"({"name": 7, "digitalActions": [5, null, 1.5, true], "analogActions": ["move"]})", true, "7",
         {"5", "", "1.5", "true"}, 1},
        {R"({"NAME": "x", "name": "p", "Digitalactions": ["no"], "extra": 1})", true, "p", {}, 0},
        // Malformed shapes: lists that are not lists, and documents that are not objects.
        {R"({"name": "p", "digitalActions": "ui_up", "analogActions": {"a": 1}})", true, "p", {}, 0},
        {R"(["name", "p"])", false, "", {}, 0},
        {R"("p")", false, "", {}, 0},
        {R"(12)", false, "", {}, 0},
        {R"(null)", false, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto set = PxActionSet::fromJson(rt::json::parse(c.json));
        // The assertion comes before any dereference. When no set is expected, the remaining
        // columns of the row are placeholders and the loop moves on.
        ASSERT_EQ(set != nullptr, c.made);
        if (!set) continue;
        EXPECT_EQ(set->name, c.name);
        EXPECT_EQ(names(set->digitalActions), c.digital);
        EXPECT_EQ(set->analogActions.size(), c.analog);
        EXPECT_TRUE(set->active);
    }

    // An object element is named by its printed form.
    auto set = PxActionSet::fromJson(rt::json::parse(R"({"name": "p", "digitalActions": [{"a": 1}]})"));
    ASSERT_TRUE(set);
    // The expected name is made by printing the same parsed object, so the test ties the name to
    // toString() without fixing how an object is printed.
    EXPECT_EQ(set->digitalActions[0]->name, rt::json::parse(R"({"a": 1})").toString());
}

TEST(ActionSets, FromJsonGivesEachActionTheCallbackAndNoInputs) {
    int digitalCalls = 0;
    rt::Function onDigital = rt::func([&](const std::shared_ptr<PxActionDigital>&) { ++digitalCalls; });
    rt::Function onAnalog = rt::func([](const std::shared_ptr<PxActionAnalog>&) {});
    auto set = PxActionSet::fromJson(rt::json::parse(R"({"name": "p", "digitalActions": ["a"], "analogActions": ["m"]})"),
                                     onDigital, onAnalog);
    ASSERT_TRUE(set);
    // The two callbacks go by list: the second argument reaches the digital actions and the third
    // the analog ones.
    EXPECT_EQ(set->digitalActions[0]->callback, onDigital);
    EXPECT_EQ(set->analogActions[0]->callback, onAnalog);
    // The manifest carries names only, so a new action has a list but nothing in it. It cannot
    // trigger until inputs are added or a Steam controller is attached.
    EXPECT_TRUE(set->digitalActions[0]->inputs->empty());
}

TEST(ActionSets, ToJsonWritesFieldsInOrderWithActionsAsObjects) {
    PxActionSet set("player1");
    // Fields come out as name, digitalActions, analogActions, active, indented with tabs. An empty
    // list stays on one line as [], while a filled one below is spread over several.
    EXPECT_EQ(set.toJson(), "{\n\t\"name\": \"player1\",\n\t\"digitalActions\": [],\n\t\"analogActions\": [],\n\t\"active\": true\n}");
    set.add(std::make_shared<PxActionDigital>("ui_up"));
    auto move = std::make_shared<PxActionAnalog>("move");
    // A handle other than the default makes the two action objects differ: ui_up is written with
    // -1, the value of an action that has no Steam handle, and move with 4.
    move->steamHandle = 4;
    set.add(move);
    set.active = false;
    // Each action is written as steamHandle, name and type, where type is 0 for digital and 1 for
    // analog. This is not the manifest form, which lists actions as plain names.
    EXPECT_EQ(set.toJson(),
              "{\n\t\"name\": \"player1\",\n"
              "\t\"digitalActions\": [\n\t\t{\n\t\t\t\"steamHandle\": -1,\n\t\t\t\"name\": \"ui_up\",\n\t\t\t\"type\": 0\n\t\t}\n\t],\n"
              "\t\"analogActions\": [\n\t\t{\n\t\t\t\"steamHandle\": 4,\n\t\t\t\"name\": \"move\",\n\t\t\t\"type\": 1\n\t\t}\n\t],\n"
              "\t\"active\": false\n}");
}

TEST(ActionSets, CreatedByNameWithItsArguments) {
    const rt::Dynamic args[] = {rt::Dynamic("byName")};
    // The class is looked up by its full path here and by its short name further down; both have
    // to resolve to the same set class.
    auto object = rt::createInstance(rt::resolveClass("engine.input.actions.PxActionSet"), args);
    auto set = std::dynamic_pointer_cast<PxActionSet>(object);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->name, "byName");
    EXPECT_TRUE(set->digitalActions.empty());
    auto fromJson = rt::Dynamic(rt::resolveClass("PxActionSet")).field("fromJson");
    ASSERT_TRUE(fromJson.isFunction());
    // A null argument must give null back instead of failing, and the two callbacks may be left
    // out of a call made by name.
    EXPECT_TRUE(fromJson.call(rt::Dynamic()).isNull());
}

// ---- Steam ----

TEST(SteamLayer, AnswersAsASystemWithoutControllers) {
    EXPECT_EQ(PxSteamController::getFirstActiveHandle(), -1);
    // Negative handles and plausible controller numbers get the same answers, so callers need no
    // special case before asking.
    for (int32_t handle : {-2, -1, 0, 7}) {
        EXPECT_EQ(PxSteamController::getCurrentActionSet(handle), -1);
        auto data = PxSteamController::getDigitalActionData(handle, 3);
        // The two kinds of data differ when there is nothing to report: digital data is a real
        // record with both flags false, while analog data is null and has to be tested before use.
        ASSERT_TRUE(data);
        EXPECT_FALSE(data->bActive);
        EXPECT_FALSE(data->bState);
        EXPECT_TRUE(PxSteamController::getAnalogActionData(handle, 3).isNull());
    }
    for (const char* name : {"", "menu", "accept"}) {
        EXPECT_EQ(PxSteamController::getActionSetHandle(name), -1);
        EXPECT_EQ(PxSteamController::getDigitalActionHandle(name), -1);
        EXPECT_EQ(PxSteamController::getAnalogActionHandle(name), -1);
    }
    // The statics are read through reflection, which also checks that they are registered under
    // these names and hold the expected kinds of number.
    const rt::Dynamic cls(rt::resolveClass("engine.input.actions.PxSteamController"));
    EXPECT_EQ(cls.field("MAX_CONTROLLERS"), rt::Dynamic(0));
    EXPECT_EQ(cls.field("MAX_ORIGINS"), rt::Dynamic(0));
    EXPECT_EQ(cls.field("CONTROLLER_CONNECT_POLL_TIME"), rt::Dynamic(0.25));
    EXPECT_EQ(cls.field("ORIGIN_DATA_POLL_TIME"), rt::Dynamic(1.0));

    auto first = cls.field("getConnectedControllers").call();
    ASSERT_TRUE(first.isArray());
    // Writing into the returned array must not show up in the next call. If one shared array were
    // handed out, the 1 pushed here would still be in it.
    first.asArray()->push_back(1);
    EXPECT_TRUE(cls.field("getConnectedControllers").call().asArray()->empty());

    PxSteamController::init();
    auto controllers = cls.field("controllers");
    ASSERT_TRUE(controllers.isArray());
    EXPECT_TRUE(controllers.asArray()->empty());
    PxSteamController::init();
    // Both lists are empty, so equal contents cannot tell them apart; the comparison has to be by
    // identity. Holding the first list in controllers also keeps its storage from being reused for
    // the second.
    EXPECT_FALSE(cls.field("controllers") == controllers) << "each init makes a new list";
}

TEST(SteamLayer, HelperRecordsStartEmptyAndByName) {
    PxSteamControllerMetadata meta;
    EXPECT_EQ(meta.handle, -1);
    EXPECT_EQ(meta.actionSet, -1);
    EXPECT_FALSE(meta.active);
    ASSERT_TRUE(meta.connected);
    // The connection tracker starts in RELEASED, so a new record reads as not connected until
    // something presses it.
    EXPECT_EQ(meta.connected->current, S::RELEASED);

    PxSteamUpdater updater;
    // Updating and destroying an updater that was never set up must work and leave both timers at
    // zero.
    updater.update();
    updater.destroy();
    EXPECT_EQ(updater.controllerTime, 0.0);
    EXPECT_EQ(updater.originTime, 0.0);

    for (const char* name : {"engine.input.actions._PxSteamController.DigitalActionData",
                             "engine.input.actions._PxSteamController.PxSteamControllerMetadata",
                             "engine.input.actions._PxSteamController.PxSteamUpdater"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(rt::createInstance(rt::findClass(name)));
    }
    // The two flags differ so that swapped constructor arguments would be noticed: the first is
    // bActive, the second bState.
    const rt::Dynamic args[] = {true, false};
    auto data = std::dynamic_pointer_cast<DigitalActionData>(rt::createInstance(rt::findClass(
        "engine.input.actions._PxSteamController.DigitalActionData"), args));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->bActive);
    EXPECT_FALSE(data->bState);
}

TEST(SteamInputs, NeverPassBecauseNoControllerIsDown) {
    // With the controller left out, a digital input listens to the first active one. The analog
    // input further down defaults to all controllers instead.
    PxActionInputDigitalSteam digital(5, S::JUST_PRESSED);
    EXPECT_EQ(digital.device, PxInputDevice::STEAM_CONTROLLER);
    EXPECT_EQ(digital.deviceID, PxInputDeviceID::FIRST_ACTIVE);
    EXPECT_EQ(digital.inputID, 5);
    for (int32_t handle : {PxInputDeviceID::FIRST_ACTIVE, PxInputDeviceID::ALL, 0, 3})
        EXPECT_FALSE(digital.getSteamControllerData(handle));

    struct Case {
        int32_t trigger;
        bool passes;
    };
    // RELEASED matches an idle tracker as on every other digital input.
    const Case cases[] = {{S::JUST_PRESSED, false}, {S::PRESSED, false}, {S::JUST_RELEASED, false},
                          {S::RELEASED, true}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        PxActionInputDigitalSteam input(5, c.trigger, 2);
        // Several frames are run because a tracker that moved on its own would show it only after
        // the first update. The order is update and then check, the same as an action uses for its
        // inputs.
        for (int frame = 0; frame < 3; ++frame) {
            input.update();
            EXPECT_EQ(input.steamInput->current, S::RELEASED);
            EXPECT_EQ(input.check(nullptr), c.passes);
        }
    }

    PxActionInputAnalogSteam analog(9, PxAnalogStatus::MOVING);
    EXPECT_EQ(analog.axis, PxAnalogAxisRule::ANY_AXIS);
    EXPECT_EQ(analog.deviceID, PxInputDeviceID::ALL);
    EXPECT_EQ(analog.device, PxInputDevice::STEAM_CONTROLLER);
    // MOVING needs a change on an axis. With no analog data, x and y stay at 0, so repeated
    // updates never produce one.
    for (int frame = 0; frame < 3; ++frame) {
        analog.update();
        EXPECT_FALSE(analog.check(nullptr));
    }
    EXPECT_EQ(analog.x, 0.0);
    EXPECT_EQ(analog.y, 0.0);
}

TEST(SteamInputs, AttachAddsOnceOnlyToActionsWithAHandleAndDetachKeepsTheInput) {
    PxActionSet set("p");
    auto plain = std::make_shared<PxActionDigital>("plain");
    auto steamDigital = std::make_shared<PxActionDigital>("jump");
    auto steamAnalog = std::make_shared<PxActionAnalog>("look");
    // Having a handle is what makes an action eligible. The plain action keeps the default and
    // must be passed over by the attach calls below.
    steamDigital->steamHandle = 11;
    steamAnalog->steamHandle = 12;
    set.add(plain);
    set.add(steamDigital);
    set.add(steamAnalog);

    set.attachSteamController(3);
    // The repeated call is the point: attaching the same controller twice must not double its
    // inputs.
    set.attachSteamController(3);
    EXPECT_TRUE(plain->inputs->empty());
    ASSERT_EQ(steamDigital->inputs->size(), 1u);
    ASSERT_EQ(steamAnalog->inputs->size(), 1u);
    auto digitalInput = std::dynamic_pointer_cast<PxActionInputDigitalSteam>(steamDigital->inputs->at(0));
    auto analogInput = std::dynamic_pointer_cast<PxActionInputAnalogSteam>(steamAnalog->inputs->at(0));
    ASSERT_TRUE(digitalInput);
    ASSERT_TRUE(analogInput);
    EXPECT_EQ(digitalInput->inputID, 11);
    // The handle of the action becomes the inputID, and the set chooses the trigger itself:
    // JUST_PRESSED for digital actions, MOVING on any axis for analog ones.
    EXPECT_EQ(digitalInput->trigger, S::JUST_PRESSED);
    EXPECT_EQ(digitalInput->deviceID, 3);
    EXPECT_EQ(analogInput->inputID, 12);
    EXPECT_EQ(analogInput->trigger, PxAnalogStatus::MOVING);
    EXPECT_EQ(analogInput->axis, PxAnalogAxisRule::ANY_AXIS);
    EXPECT_EQ(analogInput->deviceID, 3);

    set.attachSteamController(4);
    EXPECT_EQ(steamDigital->inputs->size(), 2u) << "another controller gets its own input";

    // Passing false detaches. Only the inputs of controller 3 go, so the one left at index 0 must
    // be the input made for controller 4.
    set.attachSteamController(3, false);
    ASSERT_EQ(steamDigital->inputs->size(), 1u);
    ASSERT_EQ(steamAnalog->inputs->size(), 1u);
    EXPECT_EQ(steamDigital->inputs->at(0)->deviceID, 4);
    EXPECT_EQ(steamAnalog->inputs->at(0)->deviceID, 4);
    EXPECT_FALSE(digitalInput->destroyed) << "detaching does not destroy";
    // Detaching a controller that is no longer attached changes nothing, and the input of
    // controller 4 survives again.
    set.attachSteamController(3, false);
    EXPECT_EQ(steamDigital->inputs->size(), 1u);
}

}  // namespace
