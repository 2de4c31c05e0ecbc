#pragma once
// A full-screen shader pass over the game, chained to the next pass through `to`. This build
// draws no post-processing: the class keeps no state and every operation leaves the screen as
// it is; it exists so that code and scripts naming it find it.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>

namespace platform {
struct Rectangle;
}

class PostProcess : public rt::Object {
    RT_CLASS(PostProcess)

public:
    explicit PostProcess(const std::string& shader = "");

    void enable(const std::shared_ptr<PostProcess>& to = nullptr);
    void set_to(const std::shared_ptr<PostProcess>& value);
    void update(double elapsed);
    void render(const platform::Rectangle& rect);
    void setUniform(const std::string& uniform, double value);
    void capture();
    void rebuild();

private:
    // `to` can only be written; a read by name finds nothing.
    std::shared_ptr<PostProcess> get_to() const { return nullptr; }
};
