#pragma once
// The engine's clickable button: a sprite with three looks (normal, highlight, pressed) that
// checks its mouse buttons and touches on every camera once per update, fires onUp, onDown,
// onOver and onOut, carries a label drawn over it, and is itself an input that can be polled.
//
// Built in two phases (create<T>): the constructor only stores arguments, initButton() then
// runs the steps that must reach the most derived class (loadDefaultGraphic and the rest), so
// a subclass's overrides apply from the first graphic on.

#include "engine/PxSprite.h"
#include "engine/input/IPxInput.h"
#include "engine/math/PxPoint.h"
#include "engine/ui/PxButtonEvent.h"
#include "engine/util/IPxDestroyable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace platform { class Event; class EventDispatcher; }
class PxAtlas;
class PxInput;
class PxPointer;

class PxTypedButtonBase : public PxSprite, public IPxInput, public IPxDestroyable {
    RT_CLASS(PxTypedButtonBase)

public:
    static constexpr int32_t NORMAL = 0;
    static constexpr int32_t HIGHLIGHT = 1;
    static constexpr int32_t PRESSED = 2;
    static constexpr const char* DEFAULT_GRAPHIC_KEY = "engine/images/ui/button.png";

    // Makes a button of class T and runs its second phase.
    template <class T, class... A>
    static std::shared_ptr<T> create(A&&... args) {
        auto button = std::make_shared<T>(std::forward<A>(args)...);
        button->initButton();
        return button;
    }

    explicit PxTypedButtonBase(double x = 0, double y = 0, std::function<void()> onClick = nullptr);
    ~PxTypedButtonBase() override;

    // Second phase of construction; each subclass runs its base's first.
    virtual void initButton();

    // ---- overridable steps ----
    virtual void loadDefaultGraphic();
    virtual void updateStatusAnimation();
    virtual void updateButton();
    virtual void onUpHandler();
    virtual void onDownHandler();
    virtual void onOverHandler();
    virtual void onOutHandler();

    void graphicLoaded() override;
    void setupAnimation(const std::string& name, int32_t frameIndex);
    void update(double elapsed) override;
    void draw() override;
    // Idempotent: a second call does nothing.
    void destroy() override;

    bool checkMouseOverlap();
    bool checkTouchOverlap();
    bool checkInput(const PxPointer& pointer, const std::shared_ptr<IPxInput>& input,
                    const PxPointPtr& justPressedPosition, const PxCameraPtr& camera);
    void updateStatus(const std::shared_ptr<IPxInput>& input);
    // The stage's "mouseUp": a pressed, shown button clicks now, between two updates.
    void onUpEventListener(platform::Event& event);

    PxSpritePtr setSpriteLabel(PxSpritePtr value);
    void updateLabelPosition();
    void updateLabelAlpha();
    int32_t set_status(int32_t value);
    int32_t get_status() const { return status; }
    double set_x(double value) override;
    double set_y(double value) override;
    double set_alpha(double value) override;

    bool get_justReleased() const override;
    bool get_released() const override;
    bool get_pressed() const override;
    bool get_justPressed() const override;

    bool stampOnAtlas(const std::shared_ptr<PxAtlas>& atlas);

    std::shared_ptr<IPxInput> get_currentInput() const { return currentInput.lock(); }

    // ---- fields ----
    std::vector<PxPointPtr> labelOffsets;
    std::vector<double> labelAlphas;
    std::vector<std::string> statusAnimations;
    bool allowSwiping = true;
    std::vector<int32_t> mouseButtons;
    double maxInputMovement = std::numeric_limits<double>::infinity();
    int32_t status = NORMAL;
    PxButtonEventPtr onUp, onDown, onOver, onOut;
    PxSpritePtr _spriteLabel;
    std::shared_ptr<PxInput> input;
    // The mouse button or touch that pressed the button; not owned.
    std::weak_ptr<IPxInput> currentInput;
    int32_t lastStatus = -1;

protected:
    std::function<void()> _onClick;

private:
    void listenForRelease(bool add);
    PxPointPtr _point;
    PxPointPtr _moved;
    std::weak_ptr<platform::EventDispatcher> _listeningOn;
    bool _built = false;
    bool _destroyed = false;
};

// A button class with its label typed: the label is any sprite class, the same object as the
// base's sprite label.
template <class Base, class T>
class PxTypedLabel : public Base {
public:
    using Base::Base;

    std::shared_ptr<T> get_label() const { return label; }
    // Shares the button's scroll factor with the label and places it; a label replaced is
    // neither destroyed nor detached.
    std::shared_ptr<T> set_label(std::shared_ptr<T> value) {
        label = value;
        this->setSpriteLabel(std::move(value));
        return label;
    }
    void destroy() override {
        Base::destroy();
        label = nullptr;
    }

    std::shared_ptr<T> label;
};

template <class T>
class PxTypedButton : public PxTypedLabel<PxTypedButtonBase, T> {
public:
    using PxTypedLabel<PxTypedButtonBase, T>::PxTypedLabel;
};

using PxTypedButtonBasePtr = std::shared_ptr<PxTypedButtonBase>;
