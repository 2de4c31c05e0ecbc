#pragma once
// A text a script made (kept by tag in the play state's modchartTexts): white, outlined, centred,
// size 16, on the HUD camera and fixed on screen.
// Laying it out again when drawn (after a change) counts as its script's work under the script
// budget: a frame whose scripts' budget is spent shows it as it was until one has room, a script
// whose texts take the frame's budget is stopped like one whose hooks do, and the texts of a script
// stopped for its cost keep what they show. Until it is destroyed it counts against what the script
// that made it may keep alive (ScriptKeeps).
#include "engine/text/PxText.h"
#include "source/scripting/ScriptKeeps.h"

#include <memory>

class KelvorLua;

class ModchartText : public PxText {
    RT_CLASS(ModchartText)

public:
    ModchartText(double x, double y, const std::string& text, double width);

    void draw() override;
    void destroy() override;

    // In a state's member list through addLuaText.
    bool wasAdded = false;
    // The script that made it or last set its text, whose budget its layouts count against.
    std::weak_ptr<KelvorLua> owner;
    ScriptKeeps::Share kept;
};
