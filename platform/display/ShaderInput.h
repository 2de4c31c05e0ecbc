#pragma once
// A sampler of a shader: the bitmap it reads and how it samples it.

#include <memory>
#include <string>

namespace platform {

class BitmapData;

enum class TextureFilter { NEAREST = 0, LINEAR = 1, MIPNEAREST = 2, MIPLINEAR = 3 };
enum class TextureWrap { CLAMP = 0, REPEAT = 1 };

class ShaderInput {
public:
    explicit ShaderInput(std::string n, int unit = 0) : name(std::move(n)), index(unit) {}

    const std::string name;
    const int index;  // texture unit, in declaration order
    std::shared_ptr<BitmapData> input;
    TextureFilter filter = TextureFilter::NEAREST;
    TextureWrap wrap = TextureWrap::CLAMP;
    int channels = 4;

    int width() const;
    int height() const;
};

} // namespace platform
