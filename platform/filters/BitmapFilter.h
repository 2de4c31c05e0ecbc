#pragma once
// A post-process applied to a display object's rendered branch. The GL renderer draws the branch
// into an offscreen target and runs each filter's pass shader over it, in list order.

#include <memory>

namespace platform {

class Shader;

class BitmapFilter {
public:
    virtual ~BitmapFilter() = default;
    // The shader of the single pass this filter runs (its "bitmap" input is the branch image),
    // or null for a filter the renderer cannot run (it is then skipped).
    virtual Shader* passShader() const { return nullptr; }
    virtual std::shared_ptr<BitmapFilter> clone() const = 0;
};

using BitmapFilterPtr = std::shared_ptr<BitmapFilter>;

} // namespace platform
