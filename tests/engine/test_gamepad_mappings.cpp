// Per-model gamepad mappings: raw <-> logical translation over the whole ID range, labels, stick
// records, the Wii layouts that follow the attachment, and what a pad reads through them.

#include "engine/input/PxInputStatus.h"
#include "engine/input/actions/PxInputDevice.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadAttachment.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/PxGamepadModel.h"
#include "engine/input/gamepad/id/LogitechID.h"
#include "engine/input/gamepad/id/MayflashWiiRemoteID.h"
#include "engine/input/gamepad/id/PSVitaID.h"
#include "engine/input/gamepad/id/WiiRemoteID.h"
#include "engine/input/gamepad/id/XInputID.h"
#include "engine/input/gamepad/mappings/LogitechMapping.h"
#include "engine/input/gamepad/mappings/MFiMapping.h"
#include "engine/input/gamepad/mappings/Manufacturer.h"
#include "engine/input/gamepad/mappings/MayflashWiiRemoteMapping.h"
#include "engine/input/gamepad/mappings/OUYAMapping.h"
#include "engine/input/gamepad/mappings/PS4Mapping.h"
#include "engine/input/gamepad/mappings/PSVitaMapping.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"
#include "engine/input/gamepad/mappings/SwitchJoyconLeftMapping.h"
#include "engine/input/gamepad/mappings/SwitchJoyconRightMapping.h"
#include "engine/input/gamepad/mappings/SwitchProMapping.h"
#include "engine/input/gamepad/mappings/WiiRemoteMapping.h"
#include "engine/input/gamepad/mappings/XInputMapping.h"
#include "platform/ui/GameInput.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ID = PxGamepadInputID;
using Att = PxGamepadAttachment;
using Label = std::optional<std::string>;
// Marks a control that has a raw ID but no label, such as the tilt and pointer axes. expectedLabel
// turns the null into an empty optional, so it is never compared as text.
constexpr const char* none = nullptr;

// One control of a model: its logical ID, raw ID (-1: absent), label (none: null) and whether
// the raw ID reads back as this logical ID.
struct Row {
    // rowFor and expectedID both stop at the first match, so a logical ID needs a single row, and
    // of two rows that read back from the same raw ID the earlier one wins.
    int32_t id;
    int32_t raw;
    const char* label;
    // False where the translation runs one way. On the PS4, getRawID(LEFT_TRIGGER) gives 4, yet
    // getID(4) is expected to give NONE. Rows that leave the flag out are checked in both
    // directions.
    bool readsBack = true;
};

// Expected behaviour of one mapping in one layout. rowFor, expectedLabel and expectedID derive
// each expected answer from it, and whatever it leaves out is itself an expectation: no raw ID, no
// label, no logical ID.
struct ModelCase {
    std::string name;
    // A factory rather than an instance, so a test builds a fresh mapping inside its own trace
    // scope and no attachment or stick change carries over between cases.
    std::function<PxGamepadMappingPtr()> make;
    std::vector<Row> rows;
    // Raw IDs that read back as a logical ID without a row of their own.
    std::map<int32_t, int32_t> extraIDs = {};
    // Labels of logical IDs that have no raw control.
    std::map<int32_t, const char*> extraLabels = {};
};

// Returns a factory that passes the captured attachment to M's constructor. With nullopt the
// mapping is built without an attachment, which is not the same as Att::NONE: the Wii mappings
// have no sticks until an attachment is set.
template <class M>
std::function<PxGamepadMappingPtr()> build(std::optional<Att> attachment = std::nullopt) {
    return [attachment] { return std::make_shared<M>(attachment); };
}

// The stick directions in logical order (up, right, down, left) with their raw IDs.
std::vector<Row> directions(int32_t first, int32_t up, int32_t down, int32_t left, int32_t right, const char* side,
                            bool readsBack = true) {
    static const char* const ls[] = {"ls-up", "ls-right", "ls-down", "ls-left"};
    static const char* const rs[] = {"rs-up", "rs-right", "rs-down", "rs-left"};
    // A side other than "ls" selects the right stick's labels.
    const char* const* labels = std::string(side) == "ls" ? ls : rs;
    // The parameters come as up, down, left, right, the order of the stick records, and are
    // rearranged here into logical order. For 21, 22, 23, 24 this gives {21, 24, 22, 23}, so the
    // second logical ID, right, gets raw 24.
    const int32_t raws[] = {up, right, down, left};
    std::vector<Row> rows;
    // Relies on the four direction IDs being consecutive from first; a gap in the logical
    // numbering would attach the raw IDs to the wrong directions.
    for (int i = 0; i < 4; ++i) rows.push_back({first + i, raws[i], labels[i], readsBack});
    return rows;
}

// Takes the first list by value, so joining onto kXInputButtons leaves the shared table as it was.
std::vector<Row> join(std::vector<Row> a, const std::vector<Row>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The pointer refers into c.rows, so it holds only while the case lives and its rows are not
// changed. Null means the logical ID has no control in this layout.
const Row* rowFor(const ModelCase& c, int32_t id) {
    for (const Row& r : c.rows)
        if (r.id == id) return &r;
    return nullptr;
}

Label expectedLabel(const ModelCase& c, int32_t id) {
    // A row settles the label even when it has none, and extraLabels is then not consulted. The
    // null test has to come first, because building a string from a null pointer is undefined.
    if (const Row* r = rowFor(c, id)) return r->label ? Label(r->label) : std::nullopt;
    auto it = c.extraLabels.find(id);
    return it != c.extraLabels.end() ? Label(it->second) : std::nullopt;
}

// Extra IDs are looked up before the rows. That is how raw -1 comes out as GUIDE for XInput and
// Logitech, although neither has a GUIDE row.
int32_t expectedID(const ModelCase& c, int32_t raw) {
    auto it = c.extraIDs.find(raw);
    if (it != c.extraIDs.end()) return it->second;
    // Raw -1 is kept out of the match because it means an absent control; a row holding it must
    // not make getID(-1) return that row's ID.
    for (const Row& r : c.rows)
        if (r.readsBack && r.raw == raw && r.raw != -1) return r.id;
    return ID::NONE;
}

// Shared by the XInput and MFi cases. Raw 11 is left out on purpose: XInput expects getID(11) to
// be NONE, while MFi adds it as its guide button.
const std::vector<Row> kXInputButtons = {
    {ID::A, 6, "a"},
    {ID::B, 7, "b"},
    {ID::X, 8, "x"},
    {ID::Y, 9, "y"},
    {ID::LEFT_SHOULDER, 15, "lb"},
    {ID::RIGHT_SHOULDER, 16, "rb"},
    {ID::BACK, 10, "back"},
    {ID::START, 12, "start"},
    {ID::LEFT_STICK_CLICK, 13, "ls-click"},
    {ID::RIGHT_STICK_CLICK, 14, "rs-click"},
    {ID::DPAD_UP, 17, "up"},
    {ID::DPAD_DOWN, 18, "down"},
    {ID::DPAD_LEFT, 19, "left"},
    {ID::DPAD_RIGHT, 20, "right"},
    {ID::LEFT_TRIGGER, 4, "lt"},
    {ID::RIGHT_TRIGGER, 5, "rt"},
};

std::vector<ModelCase> modelCases() {
    std::vector<ModelCase> cases;
    // The guide button has no raw ID here, so getRawID(GUIDE) gives -1, and feeding that -1 back
    // through getID gives GUIDE again. It has no label either, unlike on the Logitech pad.
    cases.push_back({"XInput", build<XInputMapping>(),
                     join(join(kXInputButtons, directions(ID::LEFT_STICK_DIGITAL_UP, 21, 22, 23, 24, "ls")),
                          directions(ID::RIGHT_STICK_DIGITAL_UP, 25, 26, 27, 28, "rs")),
                     {{-1, ID::GUIDE}}});
    // Stick directions start at 22, not 21 as on XInput, and raw 21 has no row, so getID(21) must
    // be NONE. The triggers translate to 4 and 5 but do not read back.
    cases.push_back({"PS4", build<PS4Mapping>(),
                     join(join({{ID::A, 6, "x"},
                                {ID::B, 7, "circle"},
                                {ID::X, 8, "square"},
                                {ID::Y, 9, "triangle"},
                                {ID::LEFT_SHOULDER, 15, "l1"},
                                {ID::RIGHT_SHOULDER, 16, "r1"},
                                {ID::BACK, 10, "share"},
                                {ID::START, 12, "options"},
                                {ID::GUIDE, 11, "ps"},
                                {ID::LEFT_STICK_CLICK, 13, "ls-click"},
                                {ID::RIGHT_STICK_CLICK, 14, "rs-click"},
                                {ID::DPAD_UP, 17, "up"},
                                {ID::DPAD_DOWN, 18, "down"},
                                {ID::DPAD_LEFT, 19, "left"},
                                {ID::DPAD_RIGHT, 20, "right"},
                                {ID::LEFT_TRIGGER, 4, "l2", false},
                                {ID::RIGHT_TRIGGER, 5, "r2", false}},
                               directions(ID::LEFT_STICK_DIGITAL_UP, 22, 23, 24, 25, "ls")),
                          directions(ID::RIGHT_STICK_DIGITAL_UP, 26, 27, 28, 29, "rs"))});
    // No rows for triggers, stick clicks or guide, so their raw IDs must be -1. The triggers still
    // carry the labels l2 and r2, which shows that a label does not imply a control.
    cases.push_back({"PSVita", build<PSVitaMapping>(),
                     join(join({{ID::A, 6, "x"},
                                {ID::B, 7, "circle"},
                                {ID::X, 8, "square"},
                                {ID::Y, 9, "triangle"},
                                {ID::LEFT_SHOULDER, 15, "l1"},
                                {ID::RIGHT_SHOULDER, 16, "r1"},
                                {ID::BACK, 10, "select"},
                                {ID::START, 12, "start"},
                                {ID::DPAD_UP, 17, "up"},
                                {ID::DPAD_DOWN, 18, "down"},
                                {ID::DPAD_LEFT, 19, "left"},
                                {ID::DPAD_RIGHT, 20, "right"}},
                               directions(ID::LEFT_STICK_DIGITAL_UP, 21, 22, 23, 24, "ls")),
                          directions(ID::RIGHT_STICK_DIGITAL_UP, 25, 26, 27, 28, "rs")),
                     {},
                     {{ID::LEFT_TRIGGER, "l2"}, {ID::RIGHT_TRIGGER, "r2"}}});
    // Logitech pads arrive in the common layout: XInput numbers, the pad's own labels.
    cases.push_back({"Logitech", build<LogitechMapping>(),
                     join(join({{ID::A, 6, "2"},
                                {ID::B, 7, "3"},
                                {ID::X, 8, "1"},
                                {ID::Y, 9, "4"},
                                {ID::LEFT_SHOULDER, 15, "5"},
                                {ID::RIGHT_SHOULDER, 16, "6"},
                                {ID::BACK, 10, "9"},
                                {ID::START, 12, "10"},
                                {ID::LEFT_STICK_CLICK, 13, "ls-click"},
                                {ID::RIGHT_STICK_CLICK, 14, "rs-click"},
                                {ID::DPAD_UP, 17, "up"},
                                {ID::DPAD_DOWN, 18, "down"},
                                {ID::DPAD_LEFT, 19, "left"},
                                {ID::DPAD_RIGHT, 20, "right"},
                                {ID::LEFT_TRIGGER, 4, "7"},
                                {ID::RIGHT_TRIGGER, 5, "8"}},
                               directions(ID::LEFT_STICK_DIGITAL_UP, 24, 25, 26, 27, "ls")),
                          directions(ID::RIGHT_STICK_DIGITAL_UP, 28, 29, 30, 31, "rs")),
                     {{-1, ID::GUIDE}},
                     {{ID::GUIDE, "logitech"}}});
    // Home has a raw ID far outside the range of the other controls, which is why kRawProbe lists
    // it separately. Back and start have no rows, so getID(10) and getID(12) must give NONE.
    cases.push_back({"OUYA", build<OUYAMapping>(),
                     join(join({{ID::A, 6, "o"},
                                {ID::B, 7, "a"},
                                {ID::X, 8, "u"},
                                {ID::Y, 9, "y"},
                                {ID::LEFT_SHOULDER, 15, "lb"},
                                {ID::RIGHT_SHOULDER, 16, "rb"},
                                {ID::LEFT_STICK_CLICK, 13, "ls-click"},
                                {ID::RIGHT_STICK_CLICK, 14, "rs-click"},
                                {ID::GUIDE, 16777234, "home"},
                                {ID::DPAD_UP, 17, "up"},
                                {ID::DPAD_DOWN, 18, "down"},
                                {ID::DPAD_LEFT, 19, "left"},
                                {ID::DPAD_RIGHT, 20, "right"},
                                {ID::LEFT_TRIGGER, 4, "lt"},
                                {ID::RIGHT_TRIGGER, 5, "rt"}},
                               directions(ID::LEFT_STICK_DIGITAL_UP, 23, 24, 25, 26, "ls")),
                          directions(ID::RIGHT_STICK_DIGITAL_UP, 27, 28, 29, 30, "rs"))});
    // A copy, because the guide row and the trigger flags below must not reach the XInput case.
    std::vector<Row> mfi = kXInputButtons;
    mfi.push_back({ID::GUIDE, 11, "guide"});
    // MFi shares XInput's trigger numbers but not the way back: getRawID(LEFT_TRIGGER) is 4 in
    // both, while getID(4) is LEFT_TRIGGER on XInput and NONE here.
    for (Row& r : mfi)
        if (r.id == ID::LEFT_TRIGGER || r.id == ID::RIGHT_TRIGGER) r.readsBack = false;
    cases.push_back({"MFi", build<MFiMapping>(),
                     join(join(mfi, directions(ID::LEFT_STICK_DIGITAL_UP, 21, 22, 23, 24, "ls")),
                          directions(ID::RIGHT_STICK_DIGITAL_UP, 25, 26, 27, 28, "rs"))});
    // The face labels are crossed against the logical names: logical A is labelled "b" and B "a",
    // X is "y" and Y "x". Capture takes raw 21 as EXTRA_0, so the stick directions start at 22.
    cases.push_back({"SwitchPro", build<SwitchProMapping>(),
                     join(join({{ID::A, 6, "b"},
                                {ID::B, 7, "a"},
                                {ID::X, 8, "y"},
                                {ID::Y, 9, "x"},
                                {ID::LEFT_SHOULDER, 15, "l"},
                                {ID::RIGHT_SHOULDER, 16, "r"},
                                {ID::BACK, 10, "minus"},
                                {ID::START, 12, "plus"},
                                {ID::LEFT_STICK_CLICK, 13, "ls-click"},
                                {ID::RIGHT_STICK_CLICK, 14, "rs-click"},
                                {ID::GUIDE, 11, "home"},
                                {ID::DPAD_UP, 17, "up"},
                                {ID::DPAD_DOWN, 18, "down"},
                                {ID::DPAD_LEFT, 19, "left"},
                                {ID::DPAD_RIGHT, 20, "right"},
                                {ID::LEFT_TRIGGER, 4, "zl"},
                                {ID::RIGHT_TRIGGER, 5, "zr"},
                                {ID::EXTRA_0, 21, "capture"}},
                               directions(ID::LEFT_STICK_DIGITAL_UP, 22, 23, 24, 25, "ls")),
                          directions(ID::RIGHT_STICK_DIGITAL_UP, 26, 27, 28, 29, "rs"))});
    // The four direction buttons fill A, B, X and Y, so there are no d-pad rows and "down" is the
    // label of A. Raw 10, which is BACK on the Pro controller, is EXTRA_0 here, and START is the
    // minus button.
    cases.push_back({"JoyconLeft", build<SwitchJoyconLeftMapping>(),
                     join({{ID::A, 6, "down"},
                           {ID::B, 7, "right"},
                           {ID::X, 8, "left"},
                           {ID::Y, 9, "up"},
                           {ID::LEFT_SHOULDER, 15, "sl"},
                           {ID::RIGHT_SHOULDER, 16, "sr"},
                           {ID::START, 12, "minus"},
                           {ID::LEFT_STICK_CLICK, 13, "ls-click"},
                           {ID::LEFT_TRIGGER, 4, "zl"},
                           {ID::EXTRA_0, 10, "l"}},
                          directions(ID::LEFT_STICK_DIGITAL_UP, 22, 23, 24, 25, "ls"))});
    // The single stick counts as the left one, including its click, although this is the
    // right-hand unit. It has only a right trigger, where the left unit has only a left one.
    cases.push_back({"JoyconRight", build<SwitchJoyconRightMapping>(),
                     join({{ID::A, 6, "a"},
                           {ID::B, 7, "x"},
                           {ID::X, 8, "b"},
                           {ID::Y, 9, "y"},
                           {ID::LEFT_SHOULDER, 15, "sl"},
                           {ID::RIGHT_SHOULDER, 16, "sr"},
                           {ID::START, 12, "plus"},
                           {ID::LEFT_STICK_CLICK, 13, "ls-click"},
                           {ID::GUIDE, 11, "home"},
                           {ID::RIGHT_TRIGGER, 5, "zr"},
                           {ID::EXTRA_0, 10, "r"}},
                          directions(ID::LEFT_STICK_DIGITAL_UP, 22, 23, 24, 25, "ls"))});

    // Wii remote, one case per layout.
    cases.push_back({"WiiRemote/alone", build<WiiRemoteMapping>(Att::NONE),
                     {{ID::A, 11, "a"},
                      {ID::B, 12, "b"},
                      {ID::X, 9, "1"},
                      {ID::Y, 10, "2"},
                      {ID::BACK, 14, "minus"},
                      {ID::START, 13, "plus"},
                      {ID::GUIDE, 15, "home"},
                      {ID::DPAD_UP, 22, "up"},
                      {ID::DPAD_DOWN, 23, "down"},
                      {ID::DPAD_LEFT, 24, "left"},
                      {ID::DPAD_RIGHT, 25, "right"},
                      {ID::TILT_PITCH, 2, none, false},
                      {ID::TILT_ROLL, 3, none, false}}});
    // The attachment renumbers the whole remote: A moves from 11 to 9 and the d-pad from 22-25 to
    // 5-8. The two tilt axes also swap, pitch from 2 to 3 and roll from 3 to 2. The stick
    // directions have raw IDs 28-31, but these do not read back.
    cases.push_back({"WiiRemote/nunchuk", build<WiiRemoteMapping>(Att::WII_NUNCHUCK),
                     join({{ID::A, 9, "a"},
                           {ID::B, 10, "b"},
                           {ID::X, 13, "1"},
                           {ID::Y, 14, "2"},
                           {ID::LEFT_SHOULDER, 11, "c"},
                           {ID::BACK, 16, "minus"},
                           {ID::START, 15, "plus"},
                           {ID::GUIDE, 17, "home"},
                           {ID::DPAD_UP, 5, "up"},
                           {ID::DPAD_DOWN, 6, "down"},
                           {ID::DPAD_LEFT, 7, "left"},
                           {ID::DPAD_RIGHT, 8, "right"},
                           {ID::LEFT_TRIGGER, 12, "z"},
                           {ID::TILT_PITCH, 3, none, false},
                           {ID::TILT_ROLL, 2, none, false}},
                          directions(ID::LEFT_STICK_DIGITAL_UP, 28, 29, 30, 31, "ls", false))});
    // Tilt has no rows here, since raw 2 and 3 are the right stick's axes. Buttons 1 and 2 move to
    // EXTRA_0 and EXTRA_1, because X and Y now belong to the attached controller. Unlike with the
    // nunchuk, the stick directions read back.
    cases.push_back({"WiiRemote/classic", build<WiiRemoteMapping>(Att::WII_CLASSIC_CONTROLLER),
                     join(join({{ID::A, 10, "b"},
                                {ID::B, 9, "a"},
                                {ID::X, 11, "y"},
                                {ID::Y, 12, "x"},
                                {ID::LEFT_SHOULDER, 15, "zl"},
                                {ID::RIGHT_SHOULDER, 16, "zr"},
                                {ID::BACK, 18, "minus"},
                                {ID::START, 17, "plus"},
                                {ID::GUIDE, 19, "home"},
                                {ID::DPAD_UP, 5, "up"},
                                {ID::DPAD_DOWN, 6, "down"},
                                {ID::DPAD_LEFT, 7, "left"},
                                {ID::DPAD_RIGHT, 8, "right"},
                                {ID::LEFT_TRIGGER, 13, "l"},
                                {ID::RIGHT_TRIGGER, 14, "r"},
                                {ID::EXTRA_0, 20, "1"},
                                {ID::EXTRA_1, 21, "2"}},
                               directions(ID::LEFT_STICK_DIGITAL_UP, 28, 29, 30, 31, "ls")),
                          directions(ID::RIGHT_STICK_DIGITAL_UP, 32, 33, 34, 35, "rs"))});

    // Mayflash adapter: the same layouts under the adapter's numbers.
    cases.push_back({"Mayflash/alone", build<MayflashWiiRemoteMapping>(Att::NONE),
                     {{ID::A, 10, "a"},
                      {ID::B, 11, "b"},
                      {ID::X, 8, "1"},
                      {ID::Y, 9, "2"},
                      {ID::BACK, 12, "minus"},
                      {ID::START, 13, "plus"},
                      {ID::GUIDE, 19, "home"},
                      {ID::DPAD_UP, 22, "up"},
                      {ID::DPAD_DOWN, 23, "down"},
                      {ID::DPAD_LEFT, 24, "left"},
                      {ID::DPAD_RIGHT, 25, "right"}}});
    // The buttons shared with the bare remote keep their numbers, but the d-pad moves from 22-25
    // to 4-7. Raw 2 and 3 are pointer axes here, where the plain remote with a nunchuk has tilt;
    // they have neither a label nor a way back.
    cases.push_back({"Mayflash/nunchuk", build<MayflashWiiRemoteMapping>(Att::WII_NUNCHUCK),
                     join({{ID::A, 10, "a"},
                           {ID::B, 11, "b"},
                           {ID::X, 8, "1"},
                           {ID::Y, 9, "2"},
                           {ID::LEFT_SHOULDER, 15, "c"},
                           {ID::BACK, 12, "minus"},
                           {ID::START, 13, "plus"},
                           {ID::GUIDE, 19, "home"},
                           {ID::DPAD_UP, 4, "up"},
                           {ID::DPAD_DOWN, 5, "down"},
                           {ID::DPAD_LEFT, 6, "left"},
                           {ID::DPAD_RIGHT, 7, "right"},
                           {ID::LEFT_TRIGGER, 14, "z"},
                           {ID::POINTER_X, 2, none, false},
                           {ID::POINTER_Y, 3, none, false}},
                          directions(ID::LEFT_STICK_DIGITAL_UP, 26, 27, 28, 29, "ls", false))});
    // The two sticks share 26-29, so those raw IDs read back as the left stick only.
    cases.push_back({"Mayflash/classic", build<MayflashWiiRemoteMapping>(Att::WII_CLASSIC_CONTROLLER),
                     join(join({{ID::A, 10, "b"},
                                {ID::B, 11, "a"},
                                {ID::X, 8, "y"},
                                {ID::Y, 9, "x"},
                                {ID::LEFT_SHOULDER, 14, "zl"},
                                {ID::RIGHT_SHOULDER, 15, "zr"},
                                {ID::BACK, 16, "minus"},
                                {ID::START, 17, "plus"},
                                {ID::GUIDE, 19, "home"},
                                {ID::DPAD_UP, 4, "up"},
                                {ID::DPAD_DOWN, 5, "down"},
                                {ID::DPAD_LEFT, 6, "left"},
                                {ID::DPAD_RIGHT, 7, "right"},
                                {ID::LEFT_TRIGGER, 12, "l"},
                                {ID::RIGHT_TRIGGER, 13, "r"}},
                               directions(ID::LEFT_STICK_DIGITAL_UP, 26, 27, 28, 29, "ls")),
                          directions(ID::RIGHT_STICK_DIGITAL_UP, 26, 27, 28, 29, "rs", false)),
                     {},
                     {{ID::EXTRA_0, "1"}, {ID::EXTRA_1, "2"}}});
    return cases;
}

// Every logical ID, named or not, and raw IDs across every model's numbering.
constexpr int32_t kFirstID = -3, kLastID = 45;
// Runs from -6 to 40, past the highest ordinary raw ID in the tables, 35, and includes the -1 that
// some models read as GUIDE. 16777234 is OUYA's home button; its neighbour 16777233 has no row and
// must give NONE.
const std::vector<int32_t> kRawProbe = [] {
    std::vector<int32_t> raws{-6, 16777234, 16777233};
    for (int32_t r = -5; r <= 40; ++r) raws.push_back(r);
    return raws;
}();

// Walks the whole logical and raw ranges instead of just the listed rows, so a stray translation
// fails as surely as a missing one. A changed mapping therefore needs its case in modelCases
// changed with it.
TEST(GamepadMappingsTest, EveryModelTranslatesItsTableAndNothingElse) {
    for (const ModelCase& c : modelCases()) {
        SCOPED_TRACE(c.name);
        const PxGamepadMappingPtr m = c.make();
        for (int32_t id = kFirstID; id <= kLastID; ++id) {
            const Row* r = rowFor(c, id);
            // An ID without a row must give -1. On the PSVita, LEFT_TRIGGER has only an extra
            // label, so its raw ID is checked as -1 and its label as "l2".
            EXPECT_EQ(m->getRawID(id), r ? r->raw : -1) << "getRawID(" << id << ")";
            EXPECT_EQ(m->getInputLabel(id), expectedLabel(c, id)) << "getInputLabel(" << id << ")";
        }
        // Tested separately from getRawID because the two directions are not inverses: flags,
        // extra IDs and shared raw numbers make them differ.
        for (int32_t raw : kRawProbe) EXPECT_EQ(m->getID(raw), expectedID(c, raw)) << "getID(" << raw << ")";
        EXPECT_FALSE(m->manufacturer.has_value());
    }
}

// Expected stick records of one mapping, kept apart from ModelCase because these are read from the
// stick objects and not through the translation methods.
struct StickCase {
    std::string name;
    std::function<PxGamepadMappingPtr()> make;
    // x, y, rawUp, rawDown, rawLeft, rawRight per stick; empty for an absent stick.
    std::vector<int32_t> left, right;
    // BOTH unless stated. The bare remotes use ONLY_DIGITAL, since their left stick is really the
    // cross pad.
    PxAnalogToDigitalMode leftMode = PxAnalogToDigitalMode::BOTH;
};

// Flattens a record into a vector so one comparison covers all six numbers. A missing stick gives
// an empty vector, which matches the {} in the table. The order must stay that of the StickCase
// lists.
std::vector<int32_t> fields(const PxGamepadAnalogStickPtr& s) {
    if (!s) return {};
    return {s->x, s->y, s->rawUp, s->rawDown, s->rawLeft, s->rawRight};
}

TEST(GamepadMappingsTest, SticksAndFlagsPerModel) {
    struct Flags {
        bool motion, pointer;
    };
    // For the bare remotes the left stick holds 22-25, the same raw IDs as the d-pad rows in
    // modelCases. With the Mayflash classic layout both sticks hold 26-29 and differ only in their
    // axes, 0 and 1 against 2 and 3.
    const std::vector<std::pair<StickCase, Flags>> cases = {
        {{"XInput", build<XInputMapping>(), {0, 1, 21, 22, 23, 24}, {2, 3, 25, 26, 27, 28}}, {false, false}},
        {{"PS4", build<PS4Mapping>(), {0, 1, 22, 23, 24, 25}, {2, 3, 26, 27, 28, 29}}, {true, true}},
        {{"PSVita", build<PSVitaMapping>(), {0, 1, 21, 22, 23, 24}, {2, 3, 25, 26, 27, 28}}, {false, false}},
        {{"Logitech", build<LogitechMapping>(), {0, 1, 24, 25, 26, 27}, {2, 3, 28, 29, 30, 31}}, {false, false}},
        {{"OUYA", build<OUYAMapping>(), {0, 1, 23, 24, 25, 26}, {2, 3, 27, 28, 29, 30}}, {false, false}},
        {{"MFi", build<MFiMapping>(), {0, 1, 21, 22, 23, 24}, {2, 3, 25, 26, 27, 28}}, {false, false}},
        {{"SwitchPro", build<SwitchProMapping>(), {0, 1, 22, 23, 24, 25}, {2, 3, 26, 27, 28, 29}}, {true, false}},
        {{"JoyconLeft", build<SwitchJoyconLeftMapping>(), {0, 1, 22, 23, 24, 25}, {}}, {true, false}},
        {{"JoyconRight", build<SwitchJoyconRightMapping>(), {0, 1, 22, 23, 24, 25}, {}}, {true, false}},
        {{"Wii/alone", build<WiiRemoteMapping>(Att::NONE), {0, 1, 22, 23, 24, 25}, {},
          PxAnalogToDigitalMode::ONLY_DIGITAL},
         {true, false}},
        {{"Wii/nunchuk", build<WiiRemoteMapping>(Att::WII_NUNCHUCK), {0, 1, 28, 29, 30, 31}, {}}, {true, false}},
        {{"Wii/classic", build<WiiRemoteMapping>(Att::WII_CLASSIC_CONTROLLER), {0, 1, 28, 29, 30, 31},
          {2, 3, 32, 33, 34, 35}},
         {true, false}},
        {{"Mayflash/alone", build<MayflashWiiRemoteMapping>(Att::NONE), {0, 1, 22, 23, 24, 25}, {},
          PxAnalogToDigitalMode::ONLY_DIGITAL},
         {false, true}},
        {{"Mayflash/classic", build<MayflashWiiRemoteMapping>(Att::WII_CLASSIC_CONTROLLER), {0, 1, 26, 27, 28, 29},
          {2, 3, 26, 27, 28, 29}},
         {false, true}},
    };
    for (const auto& [c, flags] : cases) {
        SCOPED_TRACE(c.name);
        const PxGamepadMappingPtr m = c.make();
        EXPECT_EQ(fields(m->getAnalogStick(ID::LEFT_ANALOG_STICK)), c.left);
        EXPECT_EQ(fields(m->getAnalogStick(ID::RIGHT_ANALOG_STICK)), c.right);
        // Compares pointers, not contents: the lookup has to hand out the mapping's own record,
        // not a copy.
        EXPECT_EQ(m->getAnalogStick(ID::LEFT_ANALOG_STICK), m->leftStick);
        // The d-pad is not a stick ID, even on a bare remote, where the cross pad is stored as the
        // left stick.
        EXPECT_EQ(m->getAnalogStick(ID::DPAD), nullptr);
        // Must be fatal, because the next lines dereference the record. It ends the whole test, so
        // the remaining cases do not run.
        ASSERT_NE(m->leftStick, nullptr);
        EXPECT_EQ(m->leftStick->mode, c.leftMode);
        EXPECT_DOUBLE_EQ(m->leftStick->digitalThreshold, 0.5);
        EXPECT_EQ(m->supportsMotion, flags.motion);
        EXPECT_EQ(m->supportsPointer, flags.pointer);
    }
}

// Checks which raw axes are inverted and which carry motion, asking about each axis from -1 to 8
// so that axes outside a model's set must answer false.
TEST(GamepadMappingsTest, FlippedAndMotionAxes) {
    struct AxisCase {
        std::string name;
        std::function<PxGamepadMappingPtr()> make;
        std::vector<int32_t> flipped, motion;
    };
    // The PSVita flips 1 and 3, the vertical axes of its two sticks. Motion axes 2 and 3 are the
    // raw IDs of tilt in the bare and nunchuk layouts; with the classic controller the same
    // numbers are the right stick, so they must not count as motion.
    const std::vector<AxisCase> cases = {
        {"XInput", build<XInputMapping>(), {}, {}},
        {"PS4", build<PS4Mapping>(), {}, {}},
        {"PSVita", build<PSVitaMapping>(), {1, 3}, {}},
        {"SwitchPro", build<SwitchProMapping>(), {}, {}},
        {"Wii/alone", build<WiiRemoteMapping>(Att::NONE), {4}, {2, 3}},
        {"Wii/nunchuk", build<WiiRemoteMapping>(Att::WII_NUNCHUCK), {4}, {2, 3}},
        {"Wii/classic", build<WiiRemoteMapping>(Att::WII_CLASSIC_CONTROLLER), {4}, {}},
        {"Mayflash/nunchuk", build<MayflashWiiRemoteMapping>(Att::WII_NUNCHUCK), {}, {}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PxGamepadMappingPtr m = c.make();
        for (int32_t axis = -1; axis <= 8; ++axis) {
            const bool flip = std::find(c.flipped.begin(), c.flipped.end(), axis) != c.flipped.end();
            const bool motion = std::find(c.motion.begin(), c.motion.end(), axis) != c.motion.end();
            EXPECT_EQ(m->isAxisFlipped(axis), flip) << axis;
            EXPECT_EQ(m->isAxisForMotion(axis), motion) << axis;
        }
    }
}

// Records the order of the construction steps.
class ProbeMapping : public PxGamepadMapping {
public:
    // construct runs from this body because virtual calls made while the base constructor runs
    // would reach the base versions, and steps would not exist yet. By now both are ready, so the
    // overrides below can record their calls.
    explicit ProbeMapping(std::optional<PxGamepadAttachment> a) : PxGamepadMapping(Deferred{}) { construct(a); }
    void initValues() override { steps += "init;"; }
    PxGamepadAttachment set_attachment(PxGamepadAttachment a) override {
        // Notes the call and then forwards it, so the attachment is really stored; the test reads
        // it back as well as the order.
        steps += "attach;";
        return PxGamepadMapping::set_attachment(a);
    }
    std::string steps;
};

// Pins down what a model gets if it overrides nothing, -1, false, no label and no stick, and then
// the order of construction that the derived mappings rely on.
TEST(GamepadMappingsTest, BaseMappingKnowsNothingAndAttachesBeforeInit) {
    PxGamepadMapping base;
    EXPECT_EQ(base.attachment, Att::NONE);
    for (int32_t v = kFirstID; v <= kLastID; ++v) {
        EXPECT_EQ(base.getID(v), -1);
        EXPECT_EQ(base.getRawID(v), -1);
        EXPECT_FALSE(base.isAxisFlipped(v));
        EXPECT_FALSE(base.isAxisForMotion(v));
        EXPECT_EQ(base.getInputLabel(v), std::nullopt);
    }
    EXPECT_EQ(base.getAnalogStick(ID::LEFT_ANALOG_STICK), nullptr);

    // Without an attachment the setter is not called at all. This is why a Wii mapping built that
    // way starts without sticks.
    EXPECT_EQ(ProbeMapping(std::nullopt).steps, "init;");
    ProbeMapping attached(Att::WII_NUNCHUCK);
    // The attachment is set before initValues, so an override of initValues can already depend on
    // it.
    EXPECT_EQ(attached.steps, "attach;init;");
    EXPECT_EQ(attached.attachment, Att::WII_NUNCHUCK);
}

// Takes one mapping of each Wii kind through the attachments in turn. The point is that a live
// mapping changes both its sticks and its tables, and leaves nothing behind from the previous
// layout.
TEST(GamepadMappingsTest, WiiLayoutsFollowTheAttachment) {
    for (const bool mayflash : {false, true}) {
        SCOPED_TRACE(mayflash ? "Mayflash" : "WiiRemote");
        PxGamepadMappingPtr m = mayflash ? PxGamepadMappingPtr(std::make_shared<MayflashWiiRemoteMapping>())
                                         : PxGamepadMappingPtr(std::make_shared<WiiRemoteMapping>());
        const auto remoteDpad = mayflash ? MayflashWiiRemoteID::REMOTE_DPAD : WiiRemoteID::REMOTE_DPAD;
        const auto left = mayflash ? MayflashWiiRemoteID::LEFT_ANALOG_STICK : WiiRemoteID::LEFT_ANALOG_STICK;
        const auto right = mayflash ? MayflashWiiRemoteID::RIGHT_ANALOG_STICK : WiiRemoteID::RIGHT_ANALOG_STICK;
        // The steps below run alone, classic, nunchuk, so they use index 0, 2 and then 1. On the
        // Mayflash adapter A is 10 in all three layouts, so there the shoulder label and the
        // sticks are what tell them apart.
        const int32_t rawA[] = {mayflash ? 10 : 11, mayflash ? 10 : 9, 10};  // alone, nunchuk, classic

        // Built without an attachment: NONE, but no sticks until the first set_attachment.
        EXPECT_EQ(m->attachment, Att::NONE);
        EXPECT_EQ(m->leftStick, nullptr);
        EXPECT_EQ(m->rightStick, nullptr);

        // The attachment is already NONE, yet setting it must still assign the cross pad as left
        // stick. A shortcut in the setter for an unchanged value would leave the stick null.
        m->set_attachment(Att::NONE);
        EXPECT_EQ(m->leftStick, remoteDpad);
        EXPECT_EQ(m->rightStick, nullptr);
        EXPECT_EQ(m->getRawID(ID::A), rawA[0]);
        EXPECT_EQ(m->getInputLabel(ID::LEFT_SHOULDER), std::nullopt);

        EXPECT_EQ(m->set_attachment(Att::WII_CLASSIC_CONTROLLER), Att::WII_CLASSIC_CONTROLLER);
        EXPECT_EQ(m->leftStick, left);
        EXPECT_EQ(m->rightStick, right);
        EXPECT_EQ(m->getRawID(ID::A), rawA[2]);
        EXPECT_EQ(m->getInputLabel(ID::LEFT_SHOULDER), "zl");

        m->set_attachment(Att::WII_NUNCHUCK);
        EXPECT_EQ(m->leftStick, left);
        // The nunchuk has one stick, so the right stick from the classic controller must be
        // cleared, not just left unused.
        EXPECT_EQ(m->rightStick, nullptr);
        EXPECT_EQ(m->getRawID(ID::A), rawA[1]);
        EXPECT_EQ(m->getInputLabel(ID::LEFT_SHOULDER), "c");
    }
}

// The per-layout methods can be asked directly and do not look at the current attachment. The
// mapping is built for a bare remote, and raw 9 still gives B, A or X depending on the method
// called.
TEST(GamepadMappingsTest, WiiPerLayoutTablesAnswerWhateverTheAttachment) {
    WiiRemoteMapping m(Att::NONE);
    EXPECT_EQ(m.getIDClassicController(9), ID::B);
    EXPECT_EQ(m.getIDNunchuk(9), ID::A);
    EXPECT_EQ(m.getIDDefault(9), ID::X);
    EXPECT_EQ(m.getRawClassicController(ID::EXTRA_0), 20);
    EXPECT_EQ(m.getRawNunchuk(ID::LEFT_STICK_DIGITAL_UP), 28);
    // A bare remote has no stick directions in its table, although its left stick record exists
    // and holds the cross pad.
    EXPECT_EQ(m.getRawDefault(ID::LEFT_STICK_DIGITAL_UP), -1);
    EXPECT_EQ(WiiRemoteMapping::getWiiInputLabel(ID::GUIDE, Att::WII_NUNCHUCK), "home");
    // Yields no label for A, although getInputLabel on a bare remote gives "a"; the two calls are
    // not interchangeable.
    EXPECT_EQ(WiiRemoteMapping::getLabelDefault(ID::A), std::nullopt);
}

// A script may swap a stick record; replacing it with something else must not crash a pad.
TEST(GamepadMappingsTest, StickRecordsReplacedByName) {
    const rt::ClassInfo* xinput = rt::findClass("engine.input.gamepad.id.XInputID");
    ASSERT_NE(xinput, nullptr);
    // The record is a static shared by the whole program, so it is saved here and put back below;
    // otherwise later tests would see the replacement.
    const PxGamepadAnalogStickPtr saved = XInputID::LEFT_ANALOG_STICK;
    // Built before the swap on purpose, so that it holds the old record while XInputID already
    // points to the new one.
    XInputMapping m;
    const rt::Dynamic cls(xinput);

    // Just the axes and rawUp are given; 40 is a number that no XInput control uses, so a hit on
    // it can come only from this record.
    auto replacement = std::make_shared<PxGamepadAnalogStick>(0, 1);
    replacement->rawUp = 40;
    cls.setField("LEFT_ANALOG_STICK", rt::Dynamic(replacement));
    // The two directions now disagree: logical to raw reads XInputID's current record and gives
    // 40, while raw to logical uses the record the mapping took when built, so 21 still means up
    // and 40 means nothing.
    EXPECT_EQ(m.getRawID(ID::LEFT_STICK_DIGITAL_UP), 40);  // read at call time
    EXPECT_EQ(m.getID(21), ID::LEFT_STICK_DIGITAL_UP);     // the mapping keeps its own record
    EXPECT_EQ(m.getID(40), ID::NONE);

    // What is not a stick record is refused; the record stays.
    EXPECT_THROW(cls.setField("LEFT_ANALOG_STICK", rt::Dynamic("not a stick")), rt::Error);
    // Null is refused by the write by name just as a wrong type is. The null case below therefore
    // has to be set up by assigning the static directly.
    EXPECT_THROW(cls.setField("LEFT_ANALOG_STICK", rt::Dynamic()), rt::Error);
    EXPECT_EQ(XInputID::LEFT_ANALOG_STICK, replacement);
    XInputID::LEFT_ANALOG_STICK = nullptr;
    EXPECT_EQ(m.getRawID(ID::LEFT_STICK_DIGITAL_UP), -1) << "a missing record reads as no button";
    // The left record is missing, but the right stick still answers, so one null record does not
    // disable the other.
    EXPECT_EQ(m.getRawID(ID::RIGHT_STICK_DIGITAL_UP), 25);
    XInputID::LEFT_ANALOG_STICK = saved;

    // The Vita's flip follows its records too.
    PSVitaMapping vita;
    const PxGamepadAnalogStickPtr vitaSaved = PSVitaID::RIGHT_ANALOG_STICK;
    // Axis 3 is flipped only because it is this record's vertical axis. With the record gone it
    // reads as not flipped, while axis 1, from the left record, stays flipped.
    PSVitaID::RIGHT_ANALOG_STICK = nullptr;
    EXPECT_TRUE(vita.isAxisFlipped(1));
    EXPECT_FALSE(vita.isAxisFlipped(3));
    PSVitaID::RIGHT_ANALOG_STICK = vitaSaved;
}

// Covers what a script can do with a mapping through reflection alone: create it, call its
// instance and static methods, write its property and read the manufacturer enum.
TEST(GamepadMappingsTest, ReachableByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.input.gamepad.mappings.WiiRemoteMapping");
    ASSERT_NE(cls, nullptr);
    const rt::Dynamic args[] = {rt::Convert<Att>::to(Att::WII_CLASSIC_CONTROLLER)};
    const rt::Dynamic m(rt::createInstance(cls, args));
    // Raw 9 in the classic layout is B, whose logical ID is 1, hence the text "1". A result of 0,
    // which is A, would mean the constructor argument had been lost and the nunchuk table used.
    EXPECT_EQ(rt::callMethod(m, "getID", std::vector<rt::Dynamic>{rt::Dynamic(9)}).toString(), "1");
    EXPECT_EQ(rt::callMethod(m, "getInputLabel", std::vector<rt::Dynamic>{rt::Dynamic(ID::A)}).toString(), "b");

    // A property write re-points the sticks; a raw write only stores the attachment.
    m.setField("attachment", rt::Convert<Att>::to(Att::NONE));
    // A plain pointer for looking at the C++ fields; m keeps the object alive until the end of the
    // test.
    auto* wii = m.asObject<WiiRemoteMapping>().get();
    EXPECT_EQ(wii->leftStick, WiiRemoteID::REMOTE_DPAD);
    // Leaves the attachment and the sticks out of step on purpose: the attachment says classic,
    // while the left stick is still the cross pad from the property write above.
    rt::setFieldRaw(m, "attachment", rt::Convert<Att>::to(Att::WII_CLASSIC_CONTROLLER));
    EXPECT_EQ(wii->attachment, Att::WII_CLASSIC_CONTROLLER);
    EXPECT_EQ(wii->leftStick, WiiRemoteID::REMOTE_DPAD);

    // Wraps the class itself instead of an instance, which is how a static method is called by
    // name.
    const rt::Dynamic wiiClass(cls);
    const std::vector<rt::Dynamic> labelArgs{rt::Dynamic(ID::X), rt::Convert<Att>::to(Att::NONE)};
    const rt::Dynamic label = rt::callMethod(wiiClass, "getWiiInputLabel", labelArgs);
    EXPECT_EQ(label.toString(), "1");
    EXPECT_TRUE(m.field("manufacturer").isNull());

    const rt::EnumInfo* manufacturer = rt::findEnum("engine.input.gamepad.mappings.Manufacturer");
    ASSERT_NE(manufacturer, nullptr);
    EXPECT_EQ(pxCreateEnum<Manufacturer>("Unknown"), Manufacturer::Unknown);
    // Compares the order as well as the names, so reordering the constructors fails this check.
    EXPECT_EQ(manufacturer->constructorNames(), (std::vector<std::string>{"GooglePepper", "AdobeWindows", "Unknown"}));
    // Written out instead of using EXPECT_THROW because the message is checked too.
    try {
        pxCreateEnum<Manufacturer>("Sony");
        ADD_FAILURE() << "an unknown constructor was accepted";
    } catch (const rt::Error& e) {
        // rfind with start position 0 can match only at the very beginning, so this is a test for
        // a prefix; the rest of the message is free to vary.
        EXPECT_EQ(std::string(e.what()).rfind("Invalid enum constructor for ", 0), 0u) << e.what();
    }
}

// ---- through a pad on a fake device in the platform's common layout ----

struct FakePad {
    // A pad of the given model whose device is attached by hand, so control values can be set from
    // a test and pass through the pad's own update and mapping.
    explicit FakePad(PxGamepadModel model, const char* name) : pad(std::make_shared<PxGamepad>(0, nullptr, model)) {
        device = std::make_shared<platform::GameInputDevice>("0", name, 1);
        device->enabled = true;
        pad->_device = device;
    }
    void set(int control, double v) {
        // The value reaches the pad's buttons only with update, so the order matters. To move
        // several controls within the same update, set them on the device and call update once.
        device->setControl(control, v);
        pad->update();
    }
    bool pressed(int32_t id) const { return pad->checkStatus(id, PxInputStatus::PRESSED); }

    std::shared_ptr<PxGamepad> pad;
    std::shared_ptr<platform::GameInputDevice> device;
};

// Guards against the pad's axes being taken for buttons: with all of them at full deflection, none
// of the buttons listed may read as pressed.
TEST(GamepadMappingsTest, LogitechStickMotionPressesNoFaceButton) {
    FakePad p(PxGamepadModel::LOGITECH, "Logitech Dual Action");
    // Controls 0 to 5 are the two sticks and the triggers. They are set on the device before a
    // single update, so the pad sees them all move at once.
    for (int axis = 0; axis < 6; ++axis) p.device->setControl(axis, 1.0);
    p.pad->update();
    for (int32_t id : {ID::A, ID::B, ID::X, ID::Y, ID::LEFT_SHOULDER, ID::RIGHT_SHOULDER, ID::BACK, ID::START})
        EXPECT_FALSE(p.pressed(id)) << id;
    // Axis 0 at 1.0 is past the 0.5 threshold and reads as right; axis 3 does the same for the
    // right stick and reads as down.
    EXPECT_TRUE(p.pressed(ID::LEFT_STICK_DIGITAL_RIGHT));
    EXPECT_TRUE(p.pressed(ID::RIGHT_STICK_DIGITAL_DOWN));

    // The pad's A button sits at the common layout's A.
    p.set(6, 1.0);
    EXPECT_TRUE(p.pressed(ID::A));
    EXPECT_EQ(p.pad->getInputLabel(ID::A), "2");
}

// Feeds the same values to a Vita pad and an XInput pad and compares them with each other, so the
// test does not depend on how the pad scales an axis.
TEST(GamepadMappingsTest, VitaSticksReadUpwardsWherePlatformReadsDown) {
    FakePad vita(PxGamepadModel::PSVITA, "vita");
    FakePad common(PxGamepadModel::XINPUT, "pad");
    for (FakePad* p : {&vita, &common}) {
        p->device->setControl(0, 0.8);
        p->device->setControl(1, 0.8);
        p->device->setControl(3, -0.6);
        p->pad->update();
    }
    // Makes sure the stick really moved. If both pads read zero, the sign comparison below would
    // pass without proving anything.
    EXPECT_GT(common.pad->getYAxis(ID::LEFT_ANALOG_STICK), 0.0);
    EXPECT_DOUBLE_EQ(vita.pad->getYAxis(ID::LEFT_ANALOG_STICK), -common.pad->getYAxis(ID::LEFT_ANALOG_STICK));
    EXPECT_DOUBLE_EQ(vita.pad->getYAxis(ID::RIGHT_ANALOG_STICK), -common.pad->getYAxis(ID::RIGHT_ANALOG_STICK));
    // The flip is limited to the vertical axes, so the horizontal reading must match without a
    // change of sign.
    EXPECT_DOUBLE_EQ(vita.pad->getXAxis(ID::LEFT_ANALOG_STICK), common.pad->getXAxis(ID::LEFT_ANALOG_STICK));
}

// The same control, axis 0, must change its meaning when the attachment is set on the pad: cross
// pad on a bare remote, left stick with the classic controller.
TEST(GamepadMappingsTest, WiiRemoteCrossPadFollowsTheAttachmentOnAPad) {
    FakePad p(PxGamepadModel::WII_REMOTE, "Nintendo RVL-CNT-01");
    p.set(0, 1.0);
    EXPECT_TRUE(p.pressed(ID::DPAD_RIGHT));  // the remote's cross pad, read as a stick
    // Released before the layout changes, so the press seen next comes from the new layout and not
    // from the earlier one.
    p.set(0, 0.0);

    p.pad->set_attachment(Att::WII_CLASSIC_CONTROLLER);
    p.set(0, 1.0);
    EXPECT_TRUE(p.pressed(ID::LEFT_STICK_DIGITAL_RIGHT));
    // Axis 2 is tilt on a bare remote and becomes the right stick's horizontal axis with the
    // classic controller, so -1.0 now reads as left.
    p.set(2, -1.0);
    EXPECT_TRUE(p.pressed(ID::RIGHT_STICK_DIGITAL_LEFT));
}

}  // namespace
