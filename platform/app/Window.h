#pragma once
// One SDL window with an OpenGL 3.3 core context, its stage and its renderer.

#include "platform/app/WindowAttributes.h"

#include <memory>
#include <string>

namespace platform {

class BitmapData;
class GLRenderer;
class Stage;

class Window {
public:
    // Throws std::runtime_error with SDL's reason when the window or context cannot be made.
    explicit Window(const WindowAttributes& attributes);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const WindowAttributes& attributes() const { return attributes_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& title() const { return attributes_.title; }
    void setTitle(const std::string& title);
    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    void resize(int width, int height);
    bool focused() const { return focused_; }

    // "opengl": the render context is OpenGL.
    const std::string& contextType() const { return contextType_; }
    int maxTextureSize() const;

    Stage& stage() const { return *stage_; }
    const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
    GLRenderer& renderer() const { return *renderer_; }

    // Composites the stage into the back buffer and presents it.
    void renderFrame();
    // Composites the stage and reads the result back (before presenting), top row first.
    std::shared_ptr<BitmapData> captureFrame();
    // Draw calls of the last composited frame.
    int lastDrawCalls() const;

    // --- driven by the application's event loop
    void onResized(int width, int height);
    void onFocus(bool gained);
    // A key press or a click reached the window: it has the keyboard focus, whatever the last
    // focus event said (see Window.cpp).
    void onInputWhileUnfocused();
    void onFullscreenChanged(bool on);
    void* sdlWindow() const { return window_; }
    unsigned sdlWindowId() const { return windowId_; }

private:
    WindowAttributes attributes_;
    void* window_ = nullptr;
    void* context_ = nullptr;
    unsigned windowId_ = 0;
    int width_ = 0, height_ = 0;
    bool fullscreen_ = false;
    bool focused_ = true;
    std::string contextType_ = "opengl";
    std::shared_ptr<Stage> stage_;
    std::unique_ptr<GLRenderer> renderer_;
};

} // namespace platform
