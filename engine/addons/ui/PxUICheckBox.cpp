/*
 * Assembles a check box from a box sprite, a mark and a text button, and keeps the three aligned.
 * The constructor stores its arguments; make then calls build, which creates the parts, wires the
 * click and positions everything. A click flips the state, shows or hides the mark, runs the
 * callback and, if broadcasting is on, raises an event. Changing the text marks the widget dirty,
 * and the next update measures the text and resizes the button to fit.
 */
#include "engine/addons/ui/PxUICheckBox.h"

#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIDefaultImages.h"

#include <cmath>

RT_REGISTER_CLASS(PxUICheckBox)

PxUICheckBox::PxUICheckBox(double x, double y, Image boxImage, Image check, std::string label, int32_t labelW,
                           rt::Array list, std::function<void()> cb)
    : PxUIGroup(), callback(std::move(cb)), _box(std::move(boxImage)), _check(std::move(check)), _label(std::move(label)),
      _labelW(labelW), _x(x), _y(y) {
    set_params(std::move(list));
}

std::shared_ptr<PxUICheckBox> PxUICheckBox::make(double x, double y, Image boxImage, Image check, std::string label,
                                                 int32_t labelW, rt::Array list, std::function<void()> cb) {
    auto c = std::make_shared<PxUICheckBox>(x, y, std::move(boxImage), std::move(check), std::move(label), labelW,
                                            std::move(list), std::move(cb));
    // build calls shared_from_this, which needs a shared_ptr that already owns the object, so the
    // constructor could not do this step.
    c->build();
    return c;
}

void PxUICheckBox::build() {
    // Runs once; a second call would create and add the parts again.
    if (_built) return;
    _built = true;
    if (_box.sprite) {
        box = _box.sprite;
    } else {
        box = std::make_shared<PxSprite>();
        const PxGraphicAsset image = _box.asset.isNull() ? PxGraphicAsset(PxUIAssets::IMG_CHECK_BOX) : _box.asset;
        // Called for its effect on the image cache, before loadGraphic looks the key up.
        if (image.key) PxUIDefaultImages::get(*image.key);
        box->loadGraphic(image, true);
    }
    // The check box holds the button and the button holds this callback; a strong pointer here
    // would close the circle and keep both alive.
    std::weak_ptr<PxUICheckBox> self = std::static_pointer_cast<PxUICheckBox>(shared_from_this());
    const auto click = [self] { if (const auto c = self.lock()) c->_clickCheck(); };
    button = PxUIButton::make(0, 0, _label, click);
    if (button->label) {
        button->label->setFormat(std::nullopt, 8, 0xFFFFFF, std::string("left"), PxTextBorderStyle::OUTLINE);
        button->label->set_fieldWidth(_labelW);
    }
    // All six states get the same colour, so hovering, pressing or toggling does not recolour the
    // label.
    for (auto* c : {&button->up_color, &button->down_color, &button->over_color, &button->up_toggle_color,
                    &button->down_toggle_color, &button->over_toggle_color})
        *c = 0xFFFFFF;
    // The clickable area covers box, gap and label: a box of 16 by 16 with a gap of 2 and a label
    // width of 100 gives 118 by 16.
    const auto W = static_cast<int32_t>(std::trunc(box->get_width() + box_space + _labelW));
    const auto H = static_cast<int32_t>(std::trunc(box->get_height()));
    button->loadGraphicSlice9(std::vector<std::string>{"", "", ""}, W, H);
    max_width = W;
    button->onUp->callback = click;
    if (_check.sprite) {
        mark = _check.sprite;
    } else {
        mark = std::make_shared<PxSprite>();
        const PxGraphicAsset image = _check.asset.isNull() ? PxGraphicAsset(PxUIAssets::IMG_CHECK_MARK) : _check.asset;
        if (image.key) PxUIDefaultImages::get(*image.key);
        mark->loadGraphic(image);
    }
    // Order matters for drawing: the mark has to come after the box to appear on top of it.
    add(box);
    add(mark);
    add(button);
    anchorLabelX();
    anchorLabelY();
    mark->visible = false;
    checked = false;
    button->setAllLabelOffsets(0, 0);
    setPosition(_x, _y);
    // Both setters anchor the label again, which is needed after the move because anchorLabelY
    // works from the box's present y.
    set_textX(0);
    set_textY(0);
}

bool PxUICheckBox::set_checked(bool value) {
    // The mark is null before build and after destroy; the state is stored either way.
    if (mark) mark->visible = value;
    return checked = value;
}

std::string PxUICheckBox::get_text() const { return button && button->label ? button->label->get_text() : ""; }

std::string PxUICheckBox::set_text(const std::string& value) {
    if (button && button->label) button->label->set_text(value);
    // The new width is not measured here but in the next update, so several changes in one frame
    // cost one measurement.
    checkbox_dirty = true;
    return value;
}

std::shared_ptr<PxUIText> PxUICheckBox::getLabel() const { return button ? button->label : nullptr; }

std::shared_ptr<PxUIText> PxUICheckBox::setLabel(std::shared_ptr<PxUIText> label) {
    if (!button) return nullptr;
    return button->set_label(std::move(label));
}

double PxUICheckBox::set_textX(double value) {
    textX = value;
    anchorLabelX();
    return value;
}

double PxUICheckBox::set_textY(double value) {
    textY = value;
    anchorLabelY();
    return value;
}

void PxUICheckBox::anchorLabelX() {
    // A negative offset moves the label to the right: with a box width of 16, a gap of 2 and a
    // textX of 3 the offset is -21, which places the text past the box.
    if (button && button->_spriteLabel && box) button->_spriteLabel->offset->x = -(box->get_width() + box_space + textX);
}

void PxUICheckBox::anchorLabelY() {
    // Centres the whole button on the box, not just its label: box y 100 and height 16, button
    // height 20 and textY 1 give 100 - 2 + 1 = 99.
    if (button && box) button->set_y(box->y + (box->get_height() - button->get_height()) * 0.5 + textY);
}

void PxUICheckBox::anchorTime(const rt::Dynamic&) { anchorLabelY(); }

bool PxUICheckBox::set_skipButtonUpdate(bool value) {
    skipButtonUpdate = value;
    if (button) button->skipButtonUpdate = value;
    return value;
}

rt::Array PxUICheckBox::set_params(rt::Array list) {
    // A null list is replaced by a new array, so that the "checked" entry below has somewhere to
    // go.
    params = list ? list : rt::makeArray();
    params->push_back(rt::Dynamic(rt::makeRecord({{"name", rt::Dynamic(std::string("checked"))}, {"value", rt::Dynamic(false)}})));
    return params;
}

int32_t PxUICheckBox::set_color(int32_t value) {
    if (button && button->label) button->label->set_color(value);
    return PxUIGroup::set_color(value);
}

bool PxUICheckBox::set_visible(bool value) {
    // Only the group's own flag: the mark keeps showing the state.
    return visible = value;
}

void PxUICheckBox::update(double elapsed) {
    PxUIGroup::update(elapsed);
    if (!checkbox_dirty || !button || !button->label) return;
    // Drawn first so that textWidth reflects the new text. The button then shrinks or grows to it:
    // 16 + 2 + 45 gives 63 in place of the width estimated in build.
    button->label->drawFrame();
    anchorLabelX();
    anchorLabelY();
    button->set_width(box->frameWidth + box_space + button->label->textField->textWidth());
    checkbox_dirty = false;
}

void PxUICheckBox::_clickCheck() {
    // A hidden check box ignores the click.
    if (!visible) return;
    const bool now = !checked;
    if (mark) mark->visible = now;
    // Set before the callback and the event, so that both see the new state.
    checked = now;
    // Called through a local copy, because the callback may destroy this check box, which clears
    // the member while the function is still running.
    if (const auto cb = callback) cb();
    if (broadcastToPxUI)
        PxUI::event(CLICK_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(shared_from_this())), rt::Dynamic(checked),
                    params);
}

void PxUICheckBox::destroy() {
    // Makes a second destroy harmless to the members, which the group has already destroyed by
    // then.
    if (_destroyedBox) return;
    _destroyedBox = true;
    // The group destroys its members; the fields are only references to them.
    PxUIGroup::destroy();
    mark = nullptr;
    box = nullptr;
    button = nullptr;
    callback = nullptr;
}

void PxUICheckBox::describe(rt::ClassBuilder<PxUICheckBox>& c) {
    c.name("engine.addons.ui.PxUICheckBox").parent<PxUIGroup>();
    // Written by name, this still goes through set_checked, so the mark follows. box_space is a
    // plain field: a new value shows once the label is next anchored.
    c.property("checked", &PxUICheckBox::checked, &PxUICheckBox::set_checked);
    c.property("text", &PxUICheckBox::get_text, &PxUICheckBox::set_text);
    c.field("box_space", &PxUICheckBox::box_space);
    c.method("anchorTime", &PxUICheckBox::anchorTime);
}
