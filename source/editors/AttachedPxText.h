#pragma once
// A text that follows a sprite: each update it takes the sprite's position plus an offset, its
// angle and its alpha, so a grid label dims with its note.

#include "engine/text/PxText.h"

#include <memory>

class AttachedPxText : public PxText {
    RT_CLASS(AttachedPxText)

public:
    explicit AttachedPxText(double x = 0, double y = 0, double fieldWidth = 0, OptString text = std::nullopt,
                            int32_t size = 8, bool embeddedFont = true);
    void update(double elapsed) override;

    std::shared_ptr<PxSprite> sprTracker;
    double xAdd = 0;
    double yAdd = 0;
};
