#include "platform/app/GLWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#if defined(DEMOLAB_SANITIZE)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <vector>
#endif

#include "platform/core/Log.h"

namespace demolab {
namespace {

// Room the window manager's frame takes around the window: a title bar and thin borders.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;
// The smallest window the game's layouts are made for.
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 400;

#if defined(DEMOLAB_SANITIZE)
// Mesa unloads its driver when the context goes, before the leak check at exit: what the driver
// keeps until then is reported from "<unknown module>", which no suppression can name. Pinned, the
// driver stays mapped, its data is scanned and nothing it still holds is reported.
void PinGraphicsDriver() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD only raises the count of what is loaded; the handle is left open on purpose.
    for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

// Shrinks w x h, keeping its shape, into the usable area of the display the window opens on.
void FitToDesktop(int& w, int& h) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const double availW = std::max(1, usable.w - kFrameAllowanceWidth);
    const double availH = std::max(1, usable.h - kFrameAllowanceHeight);
    const double scale = std::min({1.0, availW / w, availH / h});
    if (scale >= 1.0) return;
    const int fw = std::max(1, static_cast<int>(w * scale));
    const int fh = std::max(1, static_cast<int>(h * scale));
    Log::Info("The desktop's usable area is " + std::to_string(usable.w) + "x" + std::to_string(usable.h) +
              ": the window opens at " + std::to_string(fw) + "x" + std::to_string(fh) + " instead of " +
              std::to_string(w) + "x" + std::to_string(h));
    w = fw;
    h = fh;
}

}  // namespace

GLWindow::~GLWindow() {
    Close();
}

bool GLWindow::Open(const std::string& title, int width, int height, bool hidden, bool fullscreen, bool vsync,
                    bool fitToDesktop) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("No display for a window: ") + SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
    // Game pads are optional: without the subsystem the game plays with keyboard, mouse and touch.
    // It stays up until the process ends, so the input layer can close its pads after the window.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info(std::string("No game controller support: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    if (fitToDesktop) FitToDesktop(width, height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        Log::Error(std::string("The window could not be opened: ") + SDL_GetError());
        Close();
        return false;
    }
    // On a desktop smaller than the layouts' minimum the window may be smaller still.
    SDL_SetWindowMinimumSize(window_, std::min(kMinWidth, width), std::min(kMinHeight, height));
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Log::Error(std::string("No OpenGL 3.3 context: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
#if defined(DEMOLAB_SANITIZE)
    PinGraphicsDriver();
#endif
    if (epoxy_gl_version() < 33) {
        Log::Error("OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) +
                   "." + std::to_string(epoxy_gl_version() % 10));
        Close();
        return false;
    }
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    if (vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!vsync) SDL_GL_SetSwapInterval(0);
    return true;
}

void GLWindow::Close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlStarted_ = false;
}

void GLWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void GLWindow::ToggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GLWindow::WindowSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

bool GLWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GLWindow::DrawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

}  // namespace demolab
