#pragma once
// An SDL window with an OpenGL 3.3 core context (internal to the app library).
#include <string>

struct SDL_Window;

namespace demolab {

class GLWindow {
  public:
    ~GLWindow();
    // `fitToDesktop`: a size larger than the desktop's usable area is shrunk to fit, keeping its shape.
    bool Open(const std::string& title, int width, int height, bool hidden, bool fullscreen, bool vsync,
              bool fitToDesktop = false);
    void Close();
    void Swap();
    void ToggleFullscreen();
    void DrawableSize(int& w, int& h) const;
    void WindowSize(int& w, int& h) const;  // screen units
    bool fullscreen() const;
    SDL_Window* window() const { return window_; }
    void* context() const { return context_; }

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
};

}  // namespace demolab
