#pragma once
// Draws every active canvas of the widget model on top of the frame, through Dear ImGui.
// Needs a current OpenGL 3.3 context; pointer input goes through UIEventSystem, not ImGui.
#include <string>

#include "platform/core/Math.h"

namespace demolab {

class UIEventSystem;

class UIRenderer {
  public:
    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // sdlWindow: the SDL_Window*, glContext: its SDL_GLContext. False (and a log line) on failure.
    bool Init(void* sdlWindow, void* glContext, const std::string& fontPath = "");
    void Shutdown();
    // Draws the canvases for a framebuffer of this size (screen pixels, origin bottom-left).
    void Draw(const Vector2& screenSize, const UIEventSystem* events);
    bool initialized() const { return initialized_; }

  private:
    bool initialized_ = false;
    void* font_ = nullptr;  // ImFont*
};

}  // namespace demolab
