#pragma once
// The animated check box of an on/off option: it plays a checking or unchecking animation when
// its value changes, rests on a checked or unchecked pose, and follows its option's row.

#include "engine/PxSprite.h"

#include <string>

class CheckboxThingie : public PxSprite {
    RT_CLASS(CheckboxThingie)

public:
    CheckboxThingie(double x = 0, double y = 0, bool checked = false);

    void update(double elapsed) override;
    bool set_daValue(bool value);
    bool get_daValue() const { return daValue; }
    // The animation controller's finish callback: a transition ends in its resting pose.
    void animationFinished(const std::string& name);

    PxSpritePtr sprTracker;
    bool daValue = false;
    bool copyAlpha = true;
    double offsetX = 0;
    double offsetY = 0;

private:
    void show(const char* anim, double x, double y);
};
