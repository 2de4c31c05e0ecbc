#pragma once
// A receptor: one of the four fixed arrows of a strum line. It rests on "static"; its owner shows
// "pressed" and "confirm", which carry the lane's colour, and arms resetAnim to have it drop back.

#include "engine/PxSprite.h"
#include "source/play/ColorSwap.h"

#include <cstdint>
#include <optional>
#include <string>

class StrumNote : public PxSprite {
    RT_CLASS(StrumNote)

public:
    StrumNote(double x, double y, int32_t leData, int32_t player);

    ColorSwapPtr colorSwap;
    double resetAnim = 0;
    int32_t noteData = 0;
    double direction = 30;
    int32_t player = 0;
    std::optional<std::string> texture;

    std::optional<std::string> set_texture(std::optional<std::string> value);
    void reloadNote();
    void postAddedToGroup();
    void playAnim(const std::string& anim, bool force = false);
    void update(double elapsed) override;

private:
    void addPoses();
};

using StrumNotePtr = std::shared_ptr<StrumNote>;
