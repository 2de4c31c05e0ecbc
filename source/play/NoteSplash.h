#pragma once
// The burst over a receptor after a best-rated hit: one of the lane's two variants at a slightly
// random speed, tinted through its colour swap; it kills itself when the burst ends so its group
// can recycle it.

#include "engine/PxSprite.h"
#include "source/play/ColorSwap.h"

#include <cstdint>
#include <optional>
#include <string>

class NoteSplash : public PxSprite {
    RT_CLASS(NoteSplash)

public:
    explicit NoteSplash(double x = 0, double y = 0, int32_t note = 0);

    ColorSwapPtr colorSwap;
    std::optional<std::string> idleAnim;
    std::optional<std::string> textureLoaded;

    void setupNoteSplash(double x, double y, int32_t note = 0, std::optional<std::string> texture = std::nullopt,
                         double hueColor = 0, double satColor = 0, double brtColor = 0);
    void loadAnims(const std::string& skin);
    void update(double elapsed) override;

private:
    static std::string chartSkin();
};
