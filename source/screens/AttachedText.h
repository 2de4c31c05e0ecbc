#pragma once
// Lettering that stays at a fixed offset from the row it belongs to (an option's value or key
// name), taking the row's visibility and, when asked, its opacity.

#include "source/screens/Alphabet.h"

class AttachedText : public Alphabet {
    RT_CLASS(AttachedText)

public:
    AttachedText(const std::string& text = "", double offsetX = 0, double offsetY = 0, bool bold = false,
                 double scale = 1);

    void update(double elapsed) override;

    double offsetX = 0;
    double offsetY = 0;
    PxSpritePtr sprTracker;
    bool copyVisible = true;
    bool copyAlpha = false;
};
