#pragma once
// What a window is created with. The defaults are the game's: 1280x720, resizable, windowed,
// 32-bit colour, no vertical sync, black background. `depth` and `stencil` are kept as given, but
// the window's framebuffer has neither: the renderer makes its own stencil when a frame needs one.

#include <optional>
#include <string>

namespace platform {

struct ContextAttributes {
    int antialiasing = 0;
    unsigned background = 0;  // 0xRRGGBB
    int colorDepth = 32;
    bool depth = true;
    bool hardware = true;
    bool stencil = true;
    std::optional<std::string> type;  // null: the platform's default renderer (OpenGL)
    bool vsync = false;
};

struct WindowAttributes {
    bool allowHighDPI = false;
    bool alwaysOnTop = false;
    bool borderless = false;
    std::optional<double> frameRate;  // unset: the stage's rate drives the loop
    bool fullscreen = false;
    int height = 720;
    bool hidden = false;
    bool maximized = false;
    bool minimized = false;
    bool resizable = true;
    std::string title;
    int width = 1280;
    std::optional<int> x;  // unset: placed by the system
    std::optional<int> y;
    ContextAttributes context;
};

// Applies command-line overrides "--width=N", "--height=N", "--fullscreen", "--windowed",
// "--vsync", "--borderless", "--title=T". Unknown arguments are left alone.
void parseWindowArguments(int argc, const char* const* argv, WindowAttributes& attributes);

} // namespace platform
