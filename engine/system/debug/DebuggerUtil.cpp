/*
 * Applies the debugger's common text settings to a new or existing field.
 */
#include "engine/system/debug/DebuggerUtil.h"

#include "engine/system/PxAssets.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFieldAutoSize.h"
#include "platform/text/TextFormat.h"

std::shared_ptr<platform::TextField> DebuggerUtil::createTextField(double x, double y, uint32_t color, int32_t size) {
    return initTextField(platform::TextField::create(), x, y, color, size);
}

std::shared_ptr<platform::TextField> DebuggerUtil::initTextField(const std::shared_ptr<platform::TextField>& field,
                                                                 double x, double y, uint32_t color, int32_t size) {
    // A null field is handed back as null, so callers must check the result if they can pass one.
    if (!field) return field;
    field->setX(x);
    field->setY(y);
    field->setMultiline(false);
    field->setWordWrap(false);
    field->setEmbedFonts(true);
    field->setSelectable(false);
    // The text colour takes the low 24 bits; the top byte becomes the field's alpha below. For
    // 0x80FF0000 that gives red text at 128 / 255, about 0.5.
    platform::TextFormat format(PxAssets::FONT_DEBUGGER, static_cast<double>(size), color & 0xFFFFFF);
    field->setDefaultTextFormat(format);
    field->setAlpha(static_cast<double>((color >> 24) & 0xFF) / 255.0);
    field->setAutoSize(platform::TextFieldAutoSize::LEFT);
    return field;
}

RT_REGISTER_CLASS(DebuggerUtil)

void DebuggerUtil::describe(rt::ClassBuilder<DebuggerUtil>& c) {
    c.name("engine.system.debug.DebuggerUtil").parent<rt::Object>();
}
