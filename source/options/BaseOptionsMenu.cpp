/*
 * Builds an options page and runs it frame by frame. Options are queued with addOption() before
 * build(), which lays out the page and creates one row per queued option; options added later get
 * no row. From then on update() turns key input into new option values, refreshes the text or
 * check box and calls the option's change(). The selected row and the hold timer and value persist
 * between frames, and changeSelection() resets the hold state when the selection moves.
 */
#include "source/options/BaseOptionsMenu.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/play/Character.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/Alphabet.h"
#include "source/screens/AttachedText.h"
#include "source/screens/CheckboxThingie.h"

#include <cmath>
#include <optional>

RT_REGISTER_CLASS(BaseOptionsMenu)

namespace optionpage {
void playMenuSound(const char* name) {
    if (PxG::sound) PxG::sound->play(Paths::sound(name));
}
// A value that is not a bool, such as the number 1, counts as off.
bool isTrue(const rt::Dynamic& v) { return v.isBool() && v.asBool(); }
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not expanded again. The pattern must not be empty, as an empty one would match forever.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}
}  // namespace optionpage

std::shared_ptr<PxSprite> BaseOptionsMenu::makeBackground(const std::string& image) {
    auto bg = std::make_shared<PxSprite>(0, 0, Paths::image(image));
    bg->set_color(static_cast<int32_t>(0xFFEA71FDu));
    // A width of 1000 becomes 1100. The hitbox is updated before centring so that the position is
    // worked out from the enlarged size.
    bg->setGraphicSize(static_cast<int32_t>(std::trunc(bg->width * 1.1)));
    bg->updateHitbox();
    bg->screenCenter();
    bg->set_antialiasing(ClientPrefs::globalAntialiasing);
    return bg;
}

void BaseOptionsMenu::addOption(const OptionPtr& option) { optionsArray.push_back(option); }

// The order of the add() calls sets the layering: background, rows, description box, title,
// description text. addRows() comes last because it selects the first row, which fills and places
// the description objects made here.
void BaseOptionsMenu::build() {
    nextAccept = 5;
    holdTime = holdValue = 0;
    curSelected = 0;
    curOption = nullptr;
    if (title.empty()) title = "Options";
    if (rpcTitle.empty()) rpcTitle = "Options Menu";
    DiscordClient::changePresence(rpcTitle, std::nullopt);

    bg = makeBackground();
    add(bg);
    addGroups();

    descBox = std::make_shared<PxSprite>();
    // A single pixel, stretched to fit behind the description each time the selection changes.
    descBox->makeGraphic(1, 1, static_cast<int32_t>(0xFF000000u));
    descBox->set_alpha(0.6);
    add(descBox);

    titleText = std::make_shared<Alphabet>(0, 0, title, true, false, 0, 0.6);
    titleText->set_x(titleText->x + 60);
    titleText->set_y(titleText->y + 40);
    titleText->set_alpha(0.4);
    add(titleText);

    descText = std::make_shared<PxText>(50, 600, 1180, "", 32);
    descText->setFormat(Paths::font("vcr.ttf"), 32, static_cast<int32_t>(0xFFFFFFFFu), "center",
                        PxTextBorderStyle::OUTLINE, static_cast<int32_t>(0xFF000000u));
    descText->scrollFactor->set(0, 0);
    descText->set_borderSize(2.4);
    add(descText);

    addRows(RowStyle{});
}

// Must run before addRows(), changeSelection() or reloadCheckboxes(), which use these groups
// without a null check.
void BaseOptionsMenu::addGroups() {
    grpOptions = std::make_shared<PxTypedGroup<Alphabet>>();
    add(grpOptions);
    grpTexts = std::make_shared<PxTypedGroup<AttachedText>>();
    add(grpTexts);
    checkboxGroup = std::make_shared<PxTypedGroup<CheckboxThingie>>();
    add(checkboxGroup);
}

void BaseOptionsMenu::addRows(const RowStyle& style) {
    for (std::size_t i = 0; i < optionsArray.size(); ++i) {
        const OptionPtr& option = optionsArray[i];
        auto label = std::make_shared<Alphabet>(0, 70.0 * i, option->name, style.bold, false, 0.05, style.textSize);
        label->isMenuItem = true;
        label->set_x(label->x + 300);
        label->xAdd = style.xAdd;
        // The distance from the selected row, which is row 0 at first; changeSelection()
        // recalculates it.
        label->targetY = static_cast<double>(i);
        grpOptions->add(label);
        if (option->get_type() == "bool") {
            auto box = std::make_shared<CheckboxThingie>(label->x - 105, label->y, optionpage::isTrue(option->getValue()));
            box->sprTracker = label;
            box->offsetY = style.checkOffsetY;
            // The ID is the row index, which leads reloadCheckboxes() back to the option. A
            // position within the group would not do, since only on/off rows have a box.
            box->ID = static_cast<int32_t>(i);
            checkboxGroup->add(box);
            label->xAdd += style.boolXAdd;
        } else {
            // With the default style a value label ends up 220 to the right of where it was built
            // (300 - 80), with an xAdd of 120 (200 - 80).
            label->set_x(label->x - style.valueShift);
            label->xAdd -= style.valueShift;
            auto valueText = std::make_shared<AttachedText>(option->getValue().toString(), label->get_width() + 80, 0, style.boldValues,
                                                            style.valueScale);
            valueText->sprTracker = label;
            valueText->copyAlpha = true;
            valueText->ID = static_cast<int32_t>(i);
            grpTexts->add(valueText);
            // The option gets its text object before updateTextFrom() below sets the formatted
            // text through the option.
            option->setChild(valueText);
        }
        // At most one preview is made here, for the first option that asks for it. It starts
        // hidden, and the selection below decides whether it shows.
        if (option->showBoyfriend && !boyfriend) reloadBoyfriend();
        updateTextFrom(option);
    }
    changeSelection(0);
    reloadCheckboxes();
}

// Moves the selection and wraps at the ends: with 4 rows, -1 from row 0 gives row 3 and +1 from
// row 3 gives row 0. A larger overshoot also lands on the edge row, as this is no modulo. A change
// of 0 refreshes the display and plays the sound but leaves the hold state alone.
void BaseOptionsMenu::changeSelection(int32_t change) {
    if (optionsArray.empty()) return;
    const int32_t n = static_cast<int32_t>(optionsArray.size());
    curSelected += change;
    if (curSelected < 0) curSelected = n - 1;
    if (curSelected >= n) curSelected = 0;

    if (descText) {
        descText->set_text(optionsArray[curSelected]->description);
        descText->screenCenter(PxAxes::Y);
        descText->set_y(descText->y + 270);
    }

    int32_t k = 0;
    grpOptions->forEach([&](const std::shared_ptr<Alphabet>& label) {
        // Labels are visited in row order, so k is the row index. With row 2 of 4 selected the
        // targets are -2, -1, 0 and 1, and 0 marks the highlighted one.
        label->targetY = k - curSelected;
        label->set_alpha(label->targetY == 0 ? 1 : 0.6);
        ++k;
    });
    // Matched by ID because on/off rows have no value text, so a text's place in the group can
    // differ from its row.
    grpTexts->forEach([this](const std::shared_ptr<AttachedText>& text) { text->set_alpha(text->ID == curSelected ? 1 : 0.6); });

    if (descBox && descText) {
        // The offset of 10 and the extra 20 of width leave a margin of about 10 on both sides; the
        // extra 25 of height leaves 10 above and about 15 below.
        descBox->setPosition(descText->x - 10, descText->y - 10);
        descBox->setGraphicSize(static_cast<int32_t>(std::trunc(descText->width + 20)),
                                static_cast<int32_t>(std::trunc(descText->height + 25)));
        descBox->updateHitbox();
    }

    if (boyfriend) boyfriend->set_visible(optionsArray[curSelected]->showBoyfriend);
    curOption = optionsArray[curSelected];
    // A step key held over from the row left behind must not write its value into this one.
    if (change != 0) {
        holdTime = 0;
        holdArmed = false;
        const rt::Dynamic v = curOption->getValue();
        holdValue = v.isNumber() ? v.toNumber() : 0;
    }
    optionpage::playMenuSound("scrollMenu");
}

// Fills the option's display format: %v with the current value and %d with the default. Percent
// options are scaled for display only, so a stored 0.5 is shown as 50 while the option keeps 0.5.
void BaseOptionsMenu::updateTextFrom(const OptionPtr& option) {
    rt::Dynamic value = option->getValue();
    if (option->get_type() == "percent" && value.isNumber())
        value = value.isInt() ? rt::Dynamic(int32_t(value.asInt() * 100)) : rt::Dynamic(value.asFloat() * 100);
    std::string shown = optionpage::replaceAll(option->displayFormat, "%v", value.toString());
    shown = optionpage::replaceAll(shown, "%d", option->defaultValue.toString());
    option->set_text(shown);
}

void BaseOptionsMenu::reloadCheckboxes() {
    checkboxGroup->forEach([this](const std::shared_ptr<CheckboxThingie>& box) {
        if (box->ID >= 0 && box->ID < static_cast<int32_t>(optionsArray.size()))
            box->set_daValue(optionpage::isTrue(optionsArray[box->ID]->getValue()));
    });
}

// Replaces the preview and carries its visibility over, with a first one starting hidden. The old
// character leaves the page before it is destroyed, so the page never holds a destroyed member.
void BaseOptionsMenu::reloadBoyfriend() {
    bool wasVisible = false;
    if (boyfriend) {
        wasVisible = boyfriend->visible;
        boyfriend->kill();
        remove(boyfriend);
        boyfriend->destroy();
    }
    boyfriend = std::make_shared<Character>(840, 170, "bf", true);
    boyfriend->setGraphicSize(static_cast<int32_t>(std::trunc(boyfriend->width * 0.75)));
    boyfriend->updateHitbox();
    boyfriend->dance();
    // Index 1 puts it right above the background, which build() adds first, and behind the rows.
    insert(1, boyfriend);
    boyfriend->set_visible(wasVisible);
}

void BaseOptionsMenu::leave() {
    close();
    optionpage::playMenuSound("cancelMenu");
}

// Ends a hold. The sound plays only past the 0.5 threshold at which update() starts repeating; a
// short tap already had its sound on the press.
void BaseOptionsMenu::clearHold() {
    if (holdTime > 0.5) optionpage::playMenuSound("scrollMenu");
    holdTime = 0;
}

// A bound that is not a number is treated as absent, leaving that side open.
double BaseOptionsMenu::clampToRange(const Option& option, double value) const {
    if (option.minValue.isNumber() && value < option.minValue.toNumber()) return option.minValue.toNumber();
    if (option.maxValue.isNumber() && value > option.maxValue.toNumber()) return option.maxValue.toNumber();
    return value;
}

void BaseOptionsMenu::writeStepped(Option& option, double value) {
    // Rounds to the nearest whole number with halves going up: 2.5 is stored as 3 and -2.5 as -2.
    if (option.type == "int") option.setValue(static_cast<int32_t>(std::floor(value + 0.5)));
    else option.setValue(PxMath::roundDecimal(value, option.decimals));
}

// Selection keys are handled before value keys, so a press of both in one frame changes the newly
// selected row.
void BaseOptionsMenu::update(double elapsed) {
    const auto c = get_controls();
    if (c && c->get_UI_UP_P()) changeSelection(-1);
    if (c && c->get_UI_DOWN_P()) changeSelection(1);
    if (c && c->get_BACK()) leave();

    // Blocks toggling, stepping and RESET until the countdown set by build() has run out; UP, DOWN
    // and BACK work from the first frame.
    if (c && nextAccept <= 0 && curOption) {
        Option& option = *curOption;
        const std::string kind = option.get_type();
        if (kind == "bool") {
            if (c->get_ACCEPT()) {
                optionpage::playMenuSound("scrollMenu");
                option.setValue(!optionpage::isTrue(option.getValue()));
                option.change();
                reloadCheckboxes();
            }
        } else if (c->get_UI_LEFT() || c->get_UI_RIGHT()) {
            const bool pressed = c->get_UI_LEFT_P() || c->get_UI_RIGHT_P();
            if (pressed) holdArmed = true;
            // A press steps once at once. Repeating needs the key held past 0.5 and a press made
            // on this row, which holdArmed records.
            if ((holdTime > 0.5 && holdArmed) || pressed) {
                const double sign = c->get_UI_LEFT() ? -1 : 1;
                if (pressed) {
                    if (kind == "string") {
                        const int32_t n = static_cast<int32_t>(option.options.size());
                        if (n > 0) {
                            // Steps through the choices with wrapping: with 3 choices, left from 0
                            // gives 2. From -1, the mark for a value not in the list, left gives
                            // the last choice and right the first.
                            int32_t index = c->get_UI_LEFT_P() ? option.curOption - 1 : option.curOption + 1;
                            if (index < 0) index = n - 1;
                            if (index >= n) index = 0;
                            option.curOption = index;
                            option.setValue(option.options[index]);
                        }
                    } else {
                        const rt::Dynamic v = option.getValue();
                        const double step = option.changeValue.isNumber() ? option.changeValue.toNumber() : 0;
                        holdValue = clampToRange(option, (v.isNumber() ? v.toNumber() : 0) + sign * step);
                        // Rounded the same way as the stored value, so a hold that follows carries
                        // on from what is displayed.
                        holdValue = kind == "int" ? std::floor(holdValue + 0.5) : PxMath::roundDecimal(holdValue, option.decimals);
                        writeStepped(option, holdValue);
                    }
                    updateTextFrom(curOption);
                    option.change();
                    optionpage::playMenuSound("scrollMenu");
                } else if (kind != "string") {
                    // Progress gathers in holdValue, not in the stored value, so small steps are
                    // not lost to rounding. At 0.4 a frame an int option at 10 goes through 10.4
                    // (stored as 10) and 10.8 (stored as 11).
                    holdValue = clampToRange(option, holdValue + sign * option.scrollSpeed * elapsed);
                    writeStepped(option, holdValue);
                    updateTextFrom(curOption);
                    option.change();
                }
            }
            // String rows gather no hold time, so they move one choice per press.
            if (kind != "string") holdTime += elapsed;
        } else if (c->get_UI_LEFT_R() || c->get_UI_RIGHT_R()) {
            clearHold();
        }

        // Restores every option on the page, not just the selected one, and calls change() on each
        // after its value is back.
        if (c->get_RESET()) {
            for (const OptionPtr& o : optionsArray) {
                o->setValue(o->defaultValue);
                if (o->get_type() != "bool") {
                    if (o->type == "string") {
                        const std::string v = o->getValue().toString();
                        // Finds the index of the restored value so that the next step starts from
                        // it; -1 remains if the value is not among the choices.
                        o->curOption = -1;
                        for (std::size_t i = 0; i < o->options.size(); ++i)
                            if (o->options[i] == v) o->curOption = static_cast<int32_t>(i);
                    }
                    updateTextFrom(o);
                }
                o->change();
            }
            optionpage::playMenuSound("cancelMenu");
            // On/off rows were skipped by the text refresh above, so their boxes are brought up to
            // date here in one pass.
            reloadCheckboxes();
        }
    }

    // Starts the dance again whenever the current animation has finished, which keeps the preview
    // moving.
    if (boyfriend && boyfriend->animation && boyfriend->animation->get_curAnim() && boyfriend->animation->get_curAnim()->finished)
        boyfriend->dance();
    // Counted down at the end of the frame: from 5, five updates ignore value input and the sixth
    // accepts it.
    if (nextAccept > 0) --nextAccept;
    MusicBeatSubstate::update(elapsed);
}

void BaseOptionsMenu::describe(rt::ClassBuilder<BaseOptionsMenu>& c) {
    c.name("options.BaseOptionsMenu").parent<MusicBeatSubstate>();
    c.field("curSelected", &BaseOptionsMenu::curSelected);
    c.field("nextAccept", &BaseOptionsMenu::nextAccept);
    c.field("holdTime", &BaseOptionsMenu::holdTime);
    c.field("holdValue", &BaseOptionsMenu::holdValue);
    c.method("changeSelection", &BaseOptionsMenu::changeSelection);
    c.method("clearHold", &BaseOptionsMenu::clearHold);
}
