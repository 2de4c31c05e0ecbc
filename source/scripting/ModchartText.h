#pragma once
// A text a script made (kept by tag in the play state's modchartTexts): white, outlined, centred,
// size 16, on the HUD camera and fixed on screen.
#include "engine/text/PxText.h"

class ModchartText : public PxText {
    RT_CLASS(ModchartText)

public:
    ModchartText(double x, double y, const std::string& text, double width);

    // In a state's member list through addLuaText.
    bool wasAdded = false;
};
