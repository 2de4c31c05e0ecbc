#pragma once
// The toolkit button with a sprite for a label: an image, or a group of sprites centred on each
// other. Make it with PxUISpriteButton::make(...).

#include "engine/addons/ui/PxUITypedButton.h"

#include <functional>
#include <memory>

class PxUISpriteButton : public PxUITypedButton<PxSprite> {
    RT_CLASS(PxUISpriteButton)

public:
    explicit PxUISpriteButton(double x = 0, double y = 0, PxSpritePtr label = nullptr,
                              std::function<void()> onClick = nullptr);
    static std::shared_ptr<PxUISpriteButton> make(double x = 0, double y = 0, PxSpritePtr label = nullptr,
                                                  std::function<void()> onClick = nullptr) {
        return create<PxUISpriteButton>(x, y, std::move(label), std::move(onClick));
    }

    void initButton() override;
    void resize(double width, double height) override;
    void autoCenterLabel() override;

private:
    PxSpritePtr _initialLabel;
};

using PxUISpriteButtonPtr = std::shared_ptr<PxUISpriteButton>;
