#pragma once
// The engine button with a text caption: a dark-grey, size-8, centred text as wide as the button.
// Make it with PxTypedButtonBase::create<PxButton>(...).

#include "engine/text/PxText.h"
#include "engine/ui/PxTypedButton.h"

#include <functional>
#include <optional>
#include <string>

class PxButton : public PxTypedButton<PxText> {
    RT_CLASS(PxButton)

public:
    static constexpr int32_t NORMAL = 0;
    static constexpr int32_t HIGHLIGHT = 1;
    static constexpr int32_t PRESSED = 2;

    explicit PxButton(double x = 0, double y = 0, std::optional<std::string> text = std::nullopt,
                      std::function<void()> onClick = nullptr);
    static std::shared_ptr<PxButton> make(double x = 0, double y = 0, std::optional<std::string> text = std::nullopt,
                                          std::function<void()> onClick = nullptr) {
        return create<PxButton>(x, y, std::move(text), std::move(onClick));
    }

    void initButton() override;
    // Creates and styles the caption; nothing for no text.
    void initLabel(const std::optional<std::string>& text);
    // Keeps the caption's field as wide as the button whenever the frames change.
    void resetHelpers() override;

    std::optional<std::string> get_text() const;
    std::optional<std::string> set_text(const std::optional<std::string>& value);

private:
    std::optional<std::string> _initialText;
};
