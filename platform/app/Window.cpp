#include "platform/app/Window.h"

#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/gl/GLRenderer.h"
#include "platform/system/Sanitizer.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

void parseWindowArguments(int argc, const char* const* argv, WindowAttributes& a) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        const std::string s = argv[i];
        auto value = [&](const char* key) -> const char* {
            const std::size_t n = std::strlen(key);
            return s.compare(0, n, key) == 0 ? s.c_str() + n : nullptr;
        };
        if (const char* v = value("--width=")) {
            const int w = std::atoi(v);
            if (w > 0) a.width = w;
        } else if (const char* v2 = value("--height=")) {
            const int h = std::atoi(v2);
            if (h > 0) a.height = h;
        } else if (const char* t = value("--title=")) {
            a.title = t;
        } else if (s == "--fullscreen") {
            a.fullscreen = true;
        } else if (s == "--windowed") {
            a.fullscreen = false;
        } else if (s == "--vsync") {
            a.context.vsync = true;
        } else if (s == "--borderless") {
            a.borderless = true;
        }
    }
}

namespace {

// Loading the GL driver is most of making the first window: the software rasteriser and the
// compiler library it links are resolved symbol by symbol, and each look-up walks every library
// the program brought first before it reaches the driver's own. Loaded here ahead of the GL
// loader, with its own libraries searched first, the driver binds to itself at once; the loader
// then finds it in place (Mesa's drivers are one file under many names, whichever it picks).
// Left to the loader where an allocator other than the C library's stands in front of it (the
// sanitizers, a preloaded library): the driver would bind past it.
void loadGraphicsDriver() {
    static bool tried = false;
    if (tried || KELVOR_SANITIZED) return;
    tried = true;
    if (const char* preload = std::getenv("LD_PRELOAD"); preload && *preload) return;
    std::string dir;
    if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths && *paths) {
        dir = std::string(paths).substr(0, std::string(paths).find(':'));
    } else {
        void* glx = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
        link_map* map = nullptr;
        if (!glx || dlinfo(glx, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return;
        dir = map->l_name;
        const std::size_t slash = dir.rfind('/');
        if (slash == std::string::npos) return;
        dir = dir.substr(0, slash) + "/dri";
    }
    // A driver that is not there or does not load is the GL loader's to report, as before.
    dlopen((dir + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
}

void ensureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("Could not start the video system: ") + SDL_GetError());
}
} // namespace

Window::Window(const WindowAttributes& attributes) : attributes_(attributes) {
    loadGraphicsDriver();
    ensureVideo();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const int depth = attributes.context.colorDepth >= 32 ? 8 : 0;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, depth);
    // No depth or stencil buffer, whatever the attributes ask: nothing draws with depth, and the
    // renderer keeps its own stencil for the frames that clip with one. A software rasteriser
    // takes its fast scanline path only into a framebuffer without them.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    if (attributes.context.antialiasing > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attributes.context.antialiasing);
    }
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (attributes.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (attributes.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (attributes.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (attributes.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    if (attributes.minimized) flags |= SDL_WINDOW_MINIMIZED;
    if (attributes.alwaysOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (attributes.allowHighDPI) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (attributes.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int x = attributes.x ? *attributes.x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    const int y = attributes.y ? *attributes.y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    const int w = attributes.width > 0 ? attributes.width : 1280;
    const int h = attributes.height > 0 ? attributes.height : 720;
    SDL_Window* win = SDL_CreateWindow(attributes.title.c_str(), x, y, w, h, flags);
    if (!win) throw std::runtime_error(std::string("Could not create the window: ") + SDL_GetError());
    window_ = win;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(win);
        window_ = nullptr;
        throw std::runtime_error("Could not create an OpenGL 3.3 context: " + why);
    }
    context_ = ctx;
    SDL_GL_MakeCurrent(win, ctx);
    SDL_GL_SetSwapInterval(attributes.context.vsync ? 1 : 0);
    windowId_ = SDL_GetWindowID(win);
    SDL_GL_GetDrawableSize(win, &width_, &height_);
    fullscreen_ = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN) != 0;
    renderer_ = std::make_unique<GLRenderer>();
    stage_ = std::make_shared<Stage>(width_, height_, this);
    stage_->setColor(attributes.context.background);
    if (fullscreen_) stage_->setDisplayState(StageDisplayState::FULL_SCREEN);
}

Window::~Window() {
    if (stage_) stage_->detachWindow();
    if (context_) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

void Window::setTitle(const std::string& title) {
    attributes_.title = title;
    SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

void Window::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    onFullscreenChanged(on);
}

void Window::onFullscreenChanged(bool on) {
    fullscreen_ = on;
    const auto want = on ? StageDisplayState::FULL_SCREEN : StageDisplayState::NORMAL;
    if (on != (stage_->displayState() != StageDisplayState::NORMAL)) stage_->setDisplayState(want);
}

void Window::resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
    int w = width, h = height;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    // Some drivers report the new size only through an event; take the request meanwhile.
    if (w != width && w == width_) w = width;
    if (h != height && h == height_) h = height;
    onResized(w, h);
}

void Window::onResized(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    stage_->resize(width, height);
}

void Window::onFocus(bool gained) {
    if (gained == focused_) return;
    focused_ = gained;
    stage_->broadcastActivation(gained);
}

// An X server without a window manager hands the focus back to the window under the pointer with
// a pointer-mode change, which SDL does not report: the game would stay paused for focus loss while
// its keys arrive. Input only reaches the focused window, so it counts as focus gained; asking for
// the focus outright makes the server report the next change away from us.
void Window::onInputWhileUnfocused() {
    if (focused_) return;
    if (window_) SDL_SetWindowInputFocus(static_cast<SDL_Window*>(window_));
    onFocus(true);
}

int Window::maxTextureSize() const { return renderer_->maxTextureSize(); }

void Window::renderFrame() {
    renderer_->render(*stage_, width_, height_);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

std::shared_ptr<BitmapData> Window::captureFrame() {
    renderer_->render(*stage_, width_, height_);
    glFinish();
    return renderer_->readPixels(width_, height_);
}

int Window::lastDrawCalls() const { return renderer_->lastFrame().drawCalls; }

} // namespace platform
