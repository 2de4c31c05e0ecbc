#pragma once
// The engine button with a picture for a caption; createTextLabel renders a text into it.
// Make it with PxTypedButtonBase::create<PxSpriteButton>(...).

#include "engine/ui/PxTypedButton.h"

#include <functional>
#include <optional>
#include <string>

class PxSpriteButton : public PxTypedButton<PxSprite> {
    RT_CLASS(PxSpriteButton)

public:
    explicit PxSpriteButton(double x = 0, double y = 0, PxSpritePtr label = nullptr,
                            std::function<void()> onClick = nullptr);
    static std::shared_ptr<PxSpriteButton> make(double x = 0, double y = 0, PxSpritePtr label = nullptr,
                                                std::function<void()> onClick = nullptr) {
        return create<PxSpriteButton>(x, y, std::move(label), std::move(onClick));
    }

    void initButton() override;
    // Lays the text out in a field as wide as the button's frame and shows its image as the label.
    PxSpriteButton& createTextLabel(const std::optional<std::string>& text, std::optional<std::string> font = std::nullopt,
                                    int32_t size = 8, int32_t color = 0x333333, std::string align = "center");

private:
    PxSpritePtr _initialLabel;
};
