#pragma once
// Mouse, touch and text events of the window into the widget event system. The window loop hands
// every SDL event here after the input queue got it; tests feed synthetic SDL events the same way.
// Window coordinates become drawable pixels with the origin at the bottom-left.
#include <SDL.h>

#include <map>

#include "platform/core/Math.h"

namespace demolab {

class UIEventSystem;

class SdlPointerFeed {
  public:
    void Handle(const SDL_Event& e, SDL_Window* window, UIEventSystem& ui);

  private:
    // Finger ids become small non-negative numbers (the mouse is -1).
    int FingerId(SDL_FingerID f);
    std::map<SDL_FingerID, int> fingers_;
    Vector2 mouse_{0.f};
};

}  // namespace demolab
