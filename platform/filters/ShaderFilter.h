#pragma once
// A filter that runs one shader over the branch image (the image arrives in its `bitmap` input,
// with openfl_TextureCoordv across the whole target).

#include "platform/filters/BitmapFilter.h"

namespace platform {

class ShaderFilter : public BitmapFilter {
public:
    explicit ShaderFilter(std::shared_ptr<Shader> s = nullptr) : shader(std::move(s)) {}

    std::shared_ptr<Shader> shader;
    // How far the effect may reach beyond the branch's bounds, in pixels (kept for callers).
    int bottomExtension = 0, leftExtension = 0, rightExtension = 0, topExtension = 0;

    Shader* passShader() const override { return shader.get(); }
    std::shared_ptr<BitmapFilter> clone() const override {
        auto f = std::make_shared<ShaderFilter>(shader);
        f->bottomExtension = bottomExtension;
        f->leftExtension = leftExtension;
        f->rightExtension = rightExtension;
        f->topExtension = topExtension;
        return f;
    }
};

} // namespace platform
