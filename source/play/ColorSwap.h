#pragma once
// A hue, saturation and brightness shift drawn on the graphics card: the holder keeps the three
// numbers and writes each straight into its shader's "uTime" uniform, so the next draw shows it.
// Every colour swap's shader has the same sources, so the renderer links one program for all.

#include "engine/graphics/tile/PxGraphicsShader.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class ColorSwapShader : public PxGraphicsShader {
    RT_CLASS(ColorSwapShader)

public:
    ColorSwapShader();
    static const std::string& fragmentSource();
    // No shift and no outline draw the texture as it is: the plain sprite program draws it,
    // the same pixels without the colour conversion pass, batched with plain sprites.
    const platform::PlainForm* plainForm() const override;
};

class ColorSwap : public rt::Object {
    RT_CLASS(ColorSwap)

public:
    ColorSwap();

    std::shared_ptr<ColorSwapShader> shader;
    double hue = 0;
    double saturation = 0;
    double brightness = 0;

    double set_hue(double value);
    double set_saturation(double value);
    double set_brightness(double value);

    // The player's note colour of a lane (row lane mod 4 of the colour setting: degrees and
    // percents; a missing value counts as 0).
    void setLaneTint(int32_t lane);
    void clear();

private:
    double store(int index, double& field, double value);
};

using ColorSwapPtr = std::shared_ptr<ColorSwap>;
