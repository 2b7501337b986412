#pragma once
// The game in a window: SDL window with an OpenGL 3.3 context, the main loop (events -> input hook
// -> scene tick, which draws the 3D frame and the UI between LateUpdate and the end-of-frame
// routines -> swap), F11 fullscreen, vsync, Application::targetFrameRate, and screenshots.
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace demolab {

class Scene;
class UIEventSystem;

struct WindowedOptions {
    std::string title = "Demolab";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool fullscreen = false;
    bool hidden = false;  // no visible window (tests, screenshots on a server)
    // Shrinks width x height (keeping its shape) to fit the desktop's usable area when it is larger.
    bool fitToDesktop = false;
    // Screenshot: render `frames` frames, write the last one (with the UI) as PNG, then exit.
    std::string screenshotPath;
    int frames = 0;  // 0: run until quit (with a screenshot path: 120)
    // When set (and no screenshot), the frames to run, asked again each frame: a scripted run's
    // plan grows while a step holds it.
    std::function<long long()> plannedFrames;
    // Builds the scene's objects before the first frame.
    std::function<void(Scene&)> buildScene;
    // Every SDL event (an SDL_Event*), before the UI sees it; the input library hooks in here.
    std::function<void(const void* sdlEvent)> onSdlEvent;
    // Called at the start of every frame, before events are polled (input resets per-frame state).
    std::function<void()> onBeginFrame;
    // After the frame's events were handed out, just before the scene ticks (input applies them here),
    // and right after the tick (cursor state follows the game).
    std::function<void()> onBeforeTick;
    std::function<void()> onAfterTick;
    // Fixed real time per frame instead of the measured one (repeatable screenshots); 0: measured.
    float fixedFrameTime = 0.f;
    // After each frame is drawn (3D and UI), before it is shown: `capture(path)` writes that frame
    // as PNG and says whether it worked.
    std::function<void(const std::function<bool(const std::string& path)>& capture)> onFrameDrawn;
    // After the last frame, while the scene still exists (reports).
    std::function<void(Scene&)> onEnd;
    // The player changed the window: its windowed size (screen units; kept while fullscreen) and
    // whether it is fullscreen. Resizes are told once they settle, and when the window closes.
    std::function<void(int width, int height, bool fullscreen)> onWindowState;
};

// Runs until the window closes or Application::Quit(). Returns the process exit status:
// 0, or 1 when no window or GL context could be made or the screenshot could not be written.
int RunWindowed(const WindowedOptions& options);

class WindowedApp {
  public:
    // Another SDL event hook, called after WindowedOptions::onSdlEvent (input libraries).
    static std::function<void(const void* sdlEvent)> onSdlEvent;
    // The event system of the running window (null when none runs).
    static UIEventSystem* eventSystem();
    static RenderStats lastStats();
};

// Renders one scene into an image in a hidden window: for tests and tools. `frames` scene ticks of
// 1/60 s are run first. RGBA, top row first. False when no GL context could be made.
bool RenderSceneToImage(Scene& scene, int width, int height, int frames, std::vector<unsigned char>& rgba,
                        bool withUI = true, RenderSettings settings = {});

// Writes RGBA pixels (top row first) as PNG. False with a log line on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);

}  // namespace demolab
