/*
 * Supplies what the per-model mappings share: construction order, defaults that translate nothing,
 * table searches, stick directions and common labels. A model's constructor starts from the
 * Deferred one and calls construct, which stores the attachment and then lets the model fill in
 * its sticks and flags. Its getID and getRawID can then combine a table search with the stick
 * helpers. getInputLabel calls the virtual getRawID, so a model's override also decides which
 * inputs get a common label.
 */
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"

#include <array>
#include <utility>

using ID = PxGamepadInputID;

RT_REGISTER_CLASS(PxGamepadMapping)

void PxGamepadMapping::describe(rt::ClassBuilder<PxGamepadMapping>& c) {
    c.name("engine.input.gamepad.mappings.PxGamepadMapping").parent<rt::Object>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
    c.field("supportsMotion", &PxGamepadMapping::supportsMotion);
    c.field("supportsPointer", &PxGamepadMapping::supportsPointer);
    c.field("leftStick", &PxGamepadMapping::leftStick);
    c.field("rightStick", &PxGamepadMapping::rightStick);
    // Writes through this property go to set_attachment, so a model that picks its sticks there
    // gets the chance to do so; a plain field would change the value alone.
    c.property("attachment", &PxGamepadMapping::attachment, &PxGamepadMapping::set_attachment);
    c.field("manufacturer", &PxGamepadMapping::manufacturer);
    c.method("initValues", &PxGamepadMapping::initValues);
    c.method("getID", &PxGamepadMapping::getID);
    c.method("getRawID", &PxGamepadMapping::getRawID);
    c.method("isAxisFlipped", &PxGamepadMapping::isAxisFlipped);
    c.method("isAxisForMotion", &PxGamepadMapping::isAxisForMotion);
    c.method("set_attachment", &PxGamepadMapping::set_attachment);
    c.method("getInputLabel", &PxGamepadMapping::getInputLabel);
    c.method("getAnalogStick", &PxGamepadMapping::getAnalogStick);
}

PxGamepadMapping::PxGamepadMapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

// NONE is the value that stays when construct is given no attachment.
PxGamepadMapping::PxGamepadMapping(Deferred) : attachment(PxGamepadAttachment::NONE) {}

void PxGamepadMapping::construct(std::optional<PxGamepadAttachment> attachment) {
    // An empty attachment skips the call, so a model's override does not run at all. initValues
    // comes second, and whatever it assigns replaces what set_attachment chose.
    if (attachment) set_attachment(*attachment);
    initValues();
}

void PxGamepadMapping::initValues() {}

int32_t PxGamepadMapping::getID(int32_t) { return ID::NONE; }

// -1 stands for no such control; getInputLabel and the models' fallbacks test for it.
int32_t PxGamepadMapping::getRawID(int32_t) { return -1; }

bool PxGamepadMapping::isAxisFlipped(int32_t) { return false; }

bool PxGamepadMapping::isAxisForMotion(int32_t) { return false; }

PxGamepadAttachment PxGamepadMapping::set_attachment(PxGamepadAttachment value) {
    attachment = value;
    return value;
}

std::optional<std::string> PxGamepadMapping::getInputLabel(int32_t id) {
    // An input the model lacks gets no label even if baseLabel knows one: for an OUYA, BACK has no
    // raw number, so the result is empty and not "back".
    if (getRawID(id) == -1) return std::nullopt;
    return baseLabel(id);
}

std::optional<std::string> PxGamepadMapping::baseLabel(int32_t id) {
    static const std::array<std::pair<int32_t, const char*>, 30> labels{{
        {ID::A, "a"},
        {ID::B, "b"},
        {ID::X, "x"},
        {ID::Y, "y"},
        {ID::LEFT_SHOULDER, "lb"},
        {ID::RIGHT_SHOULDER, "rb"},
        {ID::BACK, "back"},
        {ID::START, "start"},
        {ID::LEFT_STICK_CLICK, "ls-click"},
        {ID::RIGHT_STICK_CLICK, "rs-click"},
        {ID::GUIDE, "guide"},
        {ID::DPAD_UP, "up"},
        {ID::DPAD_DOWN, "down"},
        {ID::DPAD_LEFT, "left"},
        {ID::DPAD_RIGHT, "right"},
        {ID::LEFT_TRIGGER_BUTTON, "l2-click"},
        {ID::RIGHT_TRIGGER_BUTTON, "r2-click"},
        {ID::LEFT_TRIGGER, "lt"},
        {ID::RIGHT_TRIGGER, "rt"},
        {ID::LEFT_ANALOG_STICK, "ls"},
        {ID::RIGHT_ANALOG_STICK, "rs"},
        {ID::DPAD, "dpad"},
        {ID::LEFT_STICK_DIGITAL_UP, "ls-up"},
        {ID::LEFT_STICK_DIGITAL_RIGHT, "ls-right"},
        {ID::LEFT_STICK_DIGITAL_DOWN, "ls-down"},
        {ID::LEFT_STICK_DIGITAL_LEFT, "ls-left"},
        {ID::RIGHT_STICK_DIGITAL_UP, "rs-up"},
        {ID::RIGHT_STICK_DIGITAL_RIGHT, "rs-right"},
        {ID::RIGHT_STICK_DIGITAL_DOWN, "rs-down"},
        {ID::RIGHT_STICK_DIGITAL_LEFT, "rs-left"},
    }};
    for (const auto& [key, text] : labels)
        if (key == id) return std::string(text);
    // EXTRA_0 is among the inputs without an entry, so models that use it name it themselves.
    return std::nullopt;
}

std::shared_ptr<PxGamepadAnalogStick> PxGamepadMapping::getAnalogStick(int32_t id) const {
    if (id == ID::LEFT_ANALOG_STICK) return leftStick;
    if (id == ID::RIGHT_ANALOG_STICK) return rightStick;
    return nullptr;
}

int32_t PxGamepadMapping::rawFromTable(std::span<const RawPair> table, int32_t id) {
    for (const RawPair& row : table)
        if (row.id == id) return row.raw;
    return -1;
}

int32_t PxGamepadMapping::idFromTable(std::span<const RawPair> table, int32_t rawID) {
    // One-way rows are passed over and the search goes on, so a later reversible row with the same
    // raw number can still match.
    for (const RawPair& row : table)
        if (row.reversible && row.raw == rawID) return row.id;
    return ID::NONE;
}

namespace {

// The logical IDs are passed as up, down, left, right, which is not their numeric order of up,
// right, down, left; swapping them would mix up directions without a compile error.
int32_t directionOf(const PxGamepadAnalogStick* stick, int32_t rawID, int32_t up, int32_t down, int32_t left,
                    int32_t right) {
    if (!stick) return ID::NONE;
    if (rawID == stick->rawUp) return up;
    if (rawID == stick->rawDown) return down;
    if (rawID == stick->rawLeft) return left;
    if (rawID == stick->rawRight) return right;
    return ID::NONE;
}

}  // namespace

int32_t PxGamepadMapping::stickDirectionID(int32_t rawID, bool withRightStick) const {
    const int32_t left = directionOf(leftStick.get(), rawID, ID::LEFT_STICK_DIGITAL_UP, ID::LEFT_STICK_DIGITAL_DOWN,
                                     ID::LEFT_STICK_DIGITAL_LEFT, ID::LEFT_STICK_DIGITAL_RIGHT);
    if (left != ID::NONE || !withRightStick) return left;
    return directionOf(rightStick.get(), rawID, ID::RIGHT_STICK_DIGITAL_UP, ID::RIGHT_STICK_DIGITAL_DOWN,
                       ID::RIGHT_STICK_DIGITAL_LEFT, ID::RIGHT_STICK_DIGITAL_RIGHT);
}

int32_t PxGamepadMapping::stickDirectionRaw(int32_t id, const PxGamepadAnalogStick* left,
                                            const PxGamepadAnalogStick* right) {
    const bool isLeft = id >= ID::LEFT_STICK_DIGITAL_UP && id <= ID::LEFT_STICK_DIGITAL_LEFT;
    const bool isRight = id >= ID::RIGHT_STICK_DIGITAL_UP && id <= ID::RIGHT_STICK_DIGITAL_LEFT;
    const PxGamepadAnalogStick* stick = isLeft ? left : isRight ? right : nullptr;
    // A record replaced by a script with a non-stick value reads as absent.
    if (!stick) return -1;
    // The right stick's block follows directly after the left one, so one subtraction serves both:
    // for 40, 40 - 34 = 6 and 6 % 4 = 2, which is down.
    switch ((id - ID::LEFT_STICK_DIGITAL_UP) % 4) {  // up, right, down, left
        case 0: return stick->rawUp;
        case 1: return stick->rawRight;
        case 2: return stick->rawDown;
        default: return stick->rawLeft;
    }
}
