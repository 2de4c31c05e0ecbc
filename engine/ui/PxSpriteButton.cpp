/*
 * Gives the button a sprite as its label and can render text into that sprite. The label passed to
 * the constructor waits in _initialLabel until initButton has adjusted the offsets, so its first
 * placement already uses them. createTextLabel draws with a temporary text object and keeps only a
 * copy of its pixels.
 */
#include "engine/ui/PxSpriteButton.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/PxText.h"
#include "platform/display/BitmapData.h"

RT_REGISTER_CLASS(PxSpriteButton)

PxSpriteButton::PxSpriteButton(double x, double y, PxSpritePtr labelSprite, std::function<void()> onClick)
    : PxTypedButton<PxSprite>(x, y, std::move(onClick)), _initialLabel(std::move(labelSprite)) {}

void PxSpriteButton::initButton() {
    PxTypedButtonBase::initButton();
    // The base offsets (0,0), (0,0), (0,1) become (-1,4), (-1,4), (-1,5). This must come before
    // set_label, which positions the label from them.
    for (auto& o : labelOffsets) o->set(o->x - 1, o->y + 4);
    set_label(std::move(_initialLabel));
}

PxSpriteButton& PxSpriteButton::createTextLabel(const std::optional<std::string>& text, std::optional<std::string> font,
                                                int32_t size, int32_t color, std::string align) {
    if (!text) return *this;
    auto temp = std::make_shared<PxText>(0, 0, frameWidth, *text);
    temp->setFormat(std::move(font), size, color, std::move(align));
    if (status >= 0 && status < static_cast<int32_t>(labelAlphas.size()))
        temp->set_alpha(labelAlphas[static_cast<size_t>(status)]);
    temp->drawFrame(true);
    std::shared_ptr<platform::BitmapData> copy;
    std::optional<std::string> key;
    if (temp->graphic && temp->graphic->bitmap) {
        // Pixels and key are taken before temp is destroyed, so the label does not depend on the
        // temporary's graphic.
        copy = temp->graphic->bitmap->clone();
        key = temp->graphic->key;
    }
    temp->destroy();
    if (!copy) return *this;
    // An existing label sprite is reused and only its frames change.
    if (!label) set_label(std::make_shared<PxSprite>());
    const auto g = PxG::bitmap().add(PxGraphicAsset(copy), false, key);
    if (g) label->set_frames(PxImageFrame::fromGraphic(g));
    return *this;
}

void PxSpriteButton::describe(rt::ClassBuilder<PxSpriteButton>& c) {
    c.name("engine.ui.PxSpriteButton").parent<PxTypedButtonBase>();
    c.factory({"x", "y"}, [](std::span<const rt::Dynamic> a) {
        const double x = a.size() > 0 && !a[0].isNull() ? a[0].asFloat() : 0;
        const double y = a.size() > 1 && !a[1].isNull() ? a[1].asFloat() : 0;
        return PxSpriteButton::make(x, y);
    });
}
