/*
 * Builds one row from a bitmap and a text field, and shows selection by switching the bitmap
 * between two images held in statics, so selecting a row creates no new image.
 */
#include "engine/system/debug/completion/CompletionListEntry.h"

#include "engine/system/debug/DebuggerUtil.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFieldAutoSize.h"

std::shared_ptr<platform::BitmapData> CompletionListEntry::normalBitmapData;
std::shared_ptr<platform::BitmapData> CompletionListEntry::highlightBitmapData;

CompletionListEntry::CompletionListEntry() {
    initBitmapDatas();
    background = platform::Bitmap::create();
    addChild(background);
    background->setBitmapData(normalBitmapData);
    label = DebuggerUtil::createTextField();
    label->setX(GUTTER);
    addChild(label);
}

void CompletionListEntry::initBitmapDatas() {
    if (!normalBitmapData) normalBitmapData = platform::BitmapData::create(WIDTH, HEIGHT, true, COLOR_NORMAL);
    if (!highlightBitmapData) highlightBitmapData = platform::BitmapData::create(WIDTH, HEIGHT, true, COLOR_HIGHLIGHT);
}

void CompletionListEntry::setItem(const std::string& text) {
    label->setText(text);
    // The width can only be checked once the text is set. A text wider than 150 gets that fixed
    // width, with auto-sizing turned off.
    if (label->width() > WIDTH) {
        label->setWidth(WIDTH);
        label->setAutoSize(platform::TextFieldAutoSize::NONE);
    }
}

bool CompletionListEntry::set_selected(bool value) {
    // An unchanged value returns early, so the background is swapped only on a real change.
    if (value == selected) return value;
    background->setBitmapData(value ? highlightBitmapData : normalBitmapData);
    selected = value;
    return value;
}
