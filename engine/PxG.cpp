#include "engine/PxG.h"

#include "engine/PxObject.h"
#include "engine/system/PxQuadTree.h"
#include "runtime/Function.h"

#include <algorithm>

int32_t PxG::width = 0;
int32_t PxG::height = 0;
double PxG::elapsed = 0;
double PxG::timeScale = 1;
double PxG::maxElapsed = 0.1;
PxRectPtr PxG::worldBounds = PxRect::get(0, 0, 0, 0);
int32_t PxG::worldDivisions = 6;
std::shared_ptr<PxRandom> PxG::random = std::make_shared<PxRandom>();
PxCameraPtr PxG::camera;
bool PxG::renderBlit = false;
bool PxG::renderTile = false;

bool PxG::overlap(const PxBasicPtr& objectOrGroup1, const PxBasicPtr& objectOrGroup2,
                  const NotifyCallback& notifyCallback, const ProcessCallback& processCallback) {
    if (!objectOrGroup1 || !worldBounds) return false;
    // The same argument twice tests the first side against itself.
    const PxBasicPtr& second = objectOrGroup2 == objectOrGroup1 ? nullptr : objectOrGroup2;
    // A depth below 1 has no finite node size.
    PxQuadTree::divisions = std::max(1, worldDivisions);
    const PxRect& b = *worldBounds;
    PxQuadTreePtr tree = PxQuadTree::recycle(b.x, b.y, b.width, b.height);
    tree->load(objectOrGroup1, second, notifyCallback, processCallback);
    const bool result = tree->execute();
    tree->destroy();
    return result;
}

bool PxG::collide(const PxBasicPtr& objectOrGroup1, const PxBasicPtr& objectOrGroup2,
                  const NotifyCallback& notifyCallback) {
    return overlap(objectOrGroup1, objectOrGroup2, notifyCallback, &PxObject::separate);
}

namespace {

// Script callbacks as the test's callback shapes; a missing function stays missing.
PxG::NotifyCallback notifyFrom(const rt::Function& f) {
    if (!f) return {};
    return [f](const PxG::ObjectPtr& a, const PxG::ObjectPtr& b) { f(rt::Dynamic(a), rt::Dynamic(b)); };
}

PxG::ProcessCallback processFrom(const rt::Function& f) {
    if (!f) return {};
    return [f](const PxG::ObjectPtr& a, const PxG::ObjectPtr& b) {
        rt::Dynamic answer = f(rt::Dynamic(a), rt::Dynamic(b));
        return answer.isBool() && answer.asBool();
    };
}

}  // namespace

RT_REGISTER_CLASS(PxG)

void PxG::describe(rt::ClassBuilder<PxG>& c) {
    c.name("engine.PxG").parent<rt::Object>();
    describeInputs(c);
    c.staticField("width", &PxG::width);
    c.staticField("height", &PxG::height);
    c.staticField("elapsed", &PxG::elapsed);
    c.staticField("timeScale", &PxG::timeScale);
    c.staticField("maxElapsed", &PxG::maxElapsed);
    c.staticField("worldBounds", &PxG::worldBounds);
    c.staticField("worldDivisions", &PxG::worldDivisions);
    c.staticField("random", &PxG::random);
    c.staticField("renderBlit", &PxG::renderBlit);
    c.staticField("renderTile", &PxG::renderTile);
    c.staticFunction("overlap", [](PxBasicPtr a, PxBasicPtr b, rt::Function notify, rt::Function process) {
        return PxG::overlap(a, b, notifyFrom(notify), processFrom(process));
    });
    c.staticFunction("collide", [](PxBasicPtr a, PxBasicPtr b, rt::Function notify) {
        return PxG::collide(a, b, notifyFrom(notify));
    });
}

// ---- input: keyboard, mouse, touch, swipes ----

#include "engine/input/PxSwipe.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/touch/PxTouchManager.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "platform/display/Sprite.h"

std::shared_ptr<InputFrontEnd> PxG::inputs = std::make_shared<InputFrontEnd>();
std::shared_ptr<PxKeyboard> PxG::keys;
std::shared_ptr<PxMouse> PxG::mouse;
std::shared_ptr<PxTouchManager> PxG::touches;
std::vector<std::shared_ptr<PxSwipe>> PxG::swipes;

std::shared_ptr<PxMouse> PxG::set_mouse(std::shared_ptr<PxMouse> value) {
    if (!inputs) inputs = std::make_shared<InputFrontEnd>();
    if (!mouse) {
        inputs->add(value);
    } else if (mouse != value) {
        std::shared_ptr<PxMouse> old = mouse;
        if (inputs->replace(old, value)) old->destroy();
    }
    mouse = std::move(value);
    return mouse;
}

void PxG::initInputs(std::shared_ptr<platform::Sprite> cursorContainer,
                     const std::shared_ptr<platform::EventDispatcher>& stage) {
    inputs = std::make_shared<InputFrontEnd>();
    mouse = nullptr;
    const auto target = stage ? stage : InputFrontEnd::stage();
    keys = inputs->add(std::make_shared<PxKeyboard>(target));
    set_mouse(std::make_shared<PxMouse>(std::move(cursorContainer), target));
    touches = inputs->add(std::make_shared<PxTouchManager>(target));
}

void PxG::describeInputs(rt::ClassBuilder<PxG>& c) {
    c.staticField("inputs", &PxG::inputs);
    c.staticField("keys", &PxG::keys);
    c.staticProperty("mouse", [] { return PxG::mouse; },
                     [](std::shared_ptr<PxMouse> value) { return PxG::set_mouse(std::move(value)); });
    c.staticField("touches", &PxG::touches);
    c.staticProperty("swipes", [] { return PxG::swipes; });
}
