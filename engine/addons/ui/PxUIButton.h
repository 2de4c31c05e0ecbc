#pragma once
// The toolkit button with a text label: a dark-grey, size-8, centred toolkit text as wide as the
// button, per-state label styles, and the toolkit's default nine-slice skin at 80 by 20.
// Make it with PxUIButton::make(...).

#include "engine/addons/ui/ButtonLabelStyle.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/addons/ui/PxUITypedButton.h"
#include "engine/addons/ui/interfaces/ILabeled.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class PxUIButton : public PxUITypedButton<PxUIText>, public ILabeled {
    RT_CLASS(PxUIButton)

public:
    explicit PxUIButton(double x = 0, double y = 0, std::optional<std::string> label = std::nullopt,
                        std::function<void()> onClick = nullptr, bool loadDefaultGraphics = true, bool blank = false,
                        int32_t color = -1);
    static std::shared_ptr<PxUIButton> make(double x = 0, double y = 0, std::optional<std::string> label = std::nullopt,
                                            std::function<void()> onClick = nullptr, bool loadDefaultGraphics = true,
                                            bool blank = false, int32_t color = -1) {
        return create<PxUIButton>(x, y, std::move(label), std::move(onClick), loadDefaultGraphics, blank, color);
    }

    void initButton() override;
    // A text button starts without the engine's default graphic.
    void loadDefaultGraphic() override {}
    void resetHelpers() override;
    void onUpHandler() override;
    void onDownHandler() override;
    void onOverHandler() override;
    void onOutHandler() override;
    void copyStyle(const PxUITypedButtonBase& other) override;

    std::shared_ptr<PxUIText> getLabel() const override { return label; }
    std::shared_ptr<PxUIText> setLabel(std::shared_ptr<PxUIText> text) { return set_label(std::move(text)); }
    std::shared_ptr<PxUIText> setLabelFormat(std::optional<std::string> font = std::nullopt, int32_t size = 8,
                                             int32_t color = -1, std::optional<std::string> align = std::nullopt,
                                             std::optional<PxTextBorderStyle> border = std::nullopt,
                                             int32_t borderColor = 0, bool embedded = true);
    // Stamps the icon onto every frame of a copy of the skin, moved by each state's label offset;
    // centred on the button when `center` is set.
    void addIcon(const PxSpritePtr& icon, int32_t x = 0, int32_t y = 0, bool center = true);
    // Puts back the frames as they were before the last icon.
    void removeIcon();
    void changeIcon(const PxSpritePtr& icon);
    void destroy() override;
    // A new button with this one's text, click, skin and style.
    std::shared_ptr<PxUIButton> cloneButton() const;

    std::shared_ptr<ButtonLabelStyle> up_style, over_style, down_style;
    BitmapDataPtr _noIconGraphicsBkup;
    std::shared_ptr<ButtonLabelStyle> up_toggle_style, over_toggle_style, down_toggle_style;

private:
    void applyStyle(const std::shared_ptr<ButtonLabelStyle>& plain, const std::shared_ptr<ButtonLabelStyle>& whenToggled);
    std::optional<std::string> _initialText;
    bool _loadDefault, _blank;
    int32_t _initialColor;
};

using PxUIButtonPtr = std::shared_ptr<PxUIButton>;
