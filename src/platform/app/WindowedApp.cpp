/*
 * Runs the game in a window and also renders a given scene to an image through a hidden one. Each
 * frame of the loop takes events first, then the drawable size and the time step, and then ticks
 * the scene, whose onRender hook draws the world and the UI over it. Captures are taken after the
 * tick and before the frame is presented. The window is opened before the renderer and the UI are
 * set up, and the scene is gone before any of them.
 */
#include "platform/app/WindowedApp.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/app/GLWindow.h"
#include "platform/app/SdlPointerFeed.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/draw/UIRenderer.h"

namespace demolab {
namespace {
// Points at the UIEventSystem on RunWindowed's stack, so it is null before and after a run.
UIEventSystem* g_events = nullptr;
RenderStats g_stats;

// Tells the player's window changes (size, fullscreen) once they settle: a drag of the window's
// edge sends dozens of sizes, and only the last one matters.
class WindowStateWatch {
  public:
    using Fn = std::function<void(int, int, bool)>;
    // The state at the start counts as already told, so the callback first runs on a real
    // difference.
    WindowStateWatch(const GLWindow& win, Fn fn) : win_(win), fn_(std::move(fn)) {
        win_.WindowSize(width_, height_);
        toldFullscreen_ = win_.fullscreen();
        toldWidth_ = width_;
        toldHeight_ = height_;
    }
    // `now`: tell at once (a fullscreen switch); otherwise once the size has settled.
    void Changed(bool now) {
        // Each change restarts the settling time, so a drag that sends sizes steadily is told 500
        // ms after its last one.
        dirty_ = true;
        since_ = std::chrono::steady_clock::now();
        if (now) Flush();
    }
    void Poll() {
        if (dirty_ && std::chrono::steady_clock::now() - since_ > kSettle) Flush();
    }
    void Flush() {
        if (!dirty_ || !fn_) return;
        dirty_ = false;
        const bool full = win_.fullscreen();
        // The windowed size is kept while fullscreen, so leaving it restores the window.
        if (!full) win_.WindowSize(width_, height_);
        // A window dragged from 800x600 to 1000x700 and back before it settles has nothing new to
        // tell.
        if (full == toldFullscreen_ && width_ == toldWidth_ && height_ == toldHeight_) return;
        toldFullscreen_ = full;
        toldWidth_ = width_;
        toldHeight_ = height_;
        fn_(width_, height_, full);
    }

  private:
    static constexpr std::chrono::milliseconds kSettle{500};
    const GLWindow& win_;
    Fn fn_;
    int width_ = 0, height_ = 0;
    int toldWidth_ = 0, toldHeight_ = 0;
    bool toldFullscreen_ = false;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point since_{};
};

}  // namespace

std::function<void(const void*)> WindowedApp::onSdlEvent;
UIEventSystem* WindowedApp::eventSystem() {
    return g_events;
}
RenderStats WindowedApp::lastStats() {
    return g_stats;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width * height * 4)) {
        Log::Error("Screenshot has no pixels: " + path);
        return false;
    }
    // Opaque: the alpha of the frame is not meant to be seen.
    std::vector<unsigned char> px(rgba.begin(), rgba.begin() + width * height * 4);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    if (!stbi_write_png(path.c_str(), width, height, 4, px.data(), width * 4)) {
        Log::Error("Screenshot could not be written: " + path);
        return false;
    }
    return true;
}

int RunWindowed(const WindowedOptions& o) {
    Application::isHeadless = false;
    const bool shot = !o.screenshotPath.empty();
    // An explicit frame count wins. Otherwise a screenshot is taken at frame 120, and a normal run
    // gets 0, which sets no limit.
    const int frames = o.frames > 0 ? o.frames : (shot ? 120 : 0);
    GLWindow win;
    if (!win.Open(o.title, o.width, o.height, o.hidden, o.fullscreen, o.vsync && !shot, o.fitToDesktop))
        return 1;
    Renderer renderer;
    if (!renderer.Init()) return 1;
    {
        // Every program and GL state compiled now, behind the first screen, not in play.
        int dw = 0, dh = 0;
        win.DrawableSize(dw, dh);
        renderer.WarmUp(dw, dh);
    }
    WindowStateWatch watch(win, o.onWindowState);
    auto capture = [&](const std::string& path) {
        std::vector<unsigned char> px;
        int pw = 0, ph = 0;
        if (!renderer.ReadPixels(px, pw, ph) || !WritePng(path, pw, ph, px)) return false;
        Log::Info("Screenshot written: " + path);
        return true;
    };
    UIRenderer ui;
    ui.Init(win.window(), win.context());
    UIEventSystem events;
    g_events = &events;
    SdlPointerFeed feed;
    int status = 0;
    {
        // This scope destroys the scene while the window, renderer, UI and event system it may
        // still use are alive.
        Scene scene;
        if (o.buildScene) o.buildScene(scene);
        // The scene draws inside its tick, after LateUpdate and before the end-of-frame routines and
        // deferred destruction: what is destroyed this frame still shows in it, as in a headless
        // frame's order.
        int w = 0, h = 0;
        // w and h are captured by reference: the loop refreshes them before each tick, so the hook
        // draws at the current size.
        scene.onRender = [&] {
            renderer.Render(scene, w, h);
            ui.Draw({static_cast<float>(w), static_cast<float>(h)}, &events);
            g_stats = renderer.stats();
        };
        auto last = std::chrono::steady_clock::now();
        bool textInput = false;
        SDL_StopTextInput();
        for (int frame = 1; !Application::quitRequested(); ++frame) {
            if (o.onBeginFrame) o.onBeginFrame();
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (o.onSdlEvent) o.onSdlEvent(&e);
                if (WindowedApp::onSdlEvent) WindowedApp::onSdlEvent(&e);
                if (e.type == SDL_QUIT) Application::Quit();
                // Key repeats are left out, or holding F11 would keep switching back and forth.
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    win.ToggleFullscreen();
                    watch.Changed(true);
                }
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    watch.Changed(false);
                feed.Handle(e, win.window(), events);
            }
            // A quit asked for during the events ends the run without another tick.
            if (Application::quitRequested()) break;
            // The on-screen keyboard and text events only while a field is focused.
            const bool wantText = events.focusedField() != nullptr;
            // SDL is told on a change of focus, not once a frame.
            if (wantText != textInput) {
                if (wantText)
                    SDL_StartTextInput();
                else
                    SDL_StopTextInput();
                textInput = wantText;
            }
            // Read after the events, so a resize handled above already applies to this frame.
            win.DrawableSize(w, h);
            events.SetScreenSize({static_cast<float>(w), static_cast<float>(h)});

            const auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (shot) dt = 1.f / 60.f;  // a screenshot is the same picture every run
            // A fixed frame time overrides both the measured one and the screenshot's 1/60 s. The
            // clamp below then limits whichever was chosen: after a 2 s stall the scene moves on
            // by 0.25 s.
            if (o.fixedFrameTime > 0.f) dt = o.fixedFrameTime;
            dt = std::clamp(dt, 0.f, 0.25f);
            if (o.onBeforeTick) o.onBeforeTick();
            scene.Tick(dt);  // draws the frame (onRender)
            if (o.onAfterTick) o.onAfterTick();
            if (o.onFrameDrawn) o.onFrameDrawn(capture);
            // The picture is read before Present and Swap, while the frame just drawn can still be
            // read back. A failed capture makes the exit status 1.
            if (shot && frame >= frames) {
                if (!capture(o.screenshotPath)) status = 1;
                break;
            }
            watch.Poll();
            renderer.Present();
            win.Swap();
            // A planned count is asked for anew each frame, so it may change during the run, and
            // it replaces the fixed count.
            const bool planDone =
                o.plannedFrames ? frame >= o.plannedFrames() : frames > 0 && frame >= frames;
            if (!shot && planDone) break;
            if (Application::targetFrameRate > 0) {
                const auto budget = std::chrono::duration<double>(1.0 / Application::targetFrameRate);
                // Counted from the time step's clock reading, so tick, drawing and swap are
                // included. At a target of 50 the budget is 20 ms, and a frame that took 8 ms
                // sleeps for 12.
                const auto spent = std::chrono::steady_clock::now() - now;
                if (spent < budget) std::this_thread::sleep_for(budget - spent);
            }
        }
        // Tells a change that had not settled when the loop ended.
        watch.Flush();
        // Dropped first, so a tick made by onEnd draws nothing.
        scene.onRender = nullptr;
        if (o.onEnd) o.onEnd(scene);
        scene.NotifyApplicationQuit();
    }
    g_events = nullptr;
    return status;
}

// Ticks the caller's scene at 1/60 s a step, at least once even when frames is 0 or less, and
// reads back the last frame. The scene really advances by those ticks. The UI gets an event system
// of its own that is fed no input.
bool RenderSceneToImage(Scene& scene, int width, int height, int frames, std::vector<unsigned char>& rgba,
                        bool withUI, RenderSettings settings) {
    GLWindow win;
    if (!win.Open("Demolab", width, height, true, false, false)) return false;
    Renderer renderer;
    renderer.settings = settings;
    if (!renderer.Init()) return false;
    renderer.WarmUp(width, height);
    UIRenderer ui;
    if (withUI) ui.Init(win.window(), win.context());
    UIEventSystem events;
    events.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    std::function<void()> previous = std::move(scene.onRender);
    scene.onRender = [&] {
        renderer.Render(scene, width, height);
        if (withUI) ui.Draw({static_cast<float>(width), static_cast<float>(height)}, &events);
    };
    for (int i = 0; i < std::max(1, frames); ++i) scene.Tick(1.f / 60.f);
    // The hook refers to locals of this function, so the caller's own hook must be back in place
    // before returning.
    scene.onRender = std::move(previous);
    int w = 0, h = 0;
    const bool ok = renderer.ReadPixels(rgba, w, h);
    g_stats = renderer.stats();
    // A drawable that differs from the requested size counts as failure, though rgba may already
    // hold its pixels.
    return ok && w == width && h == height;
}

}  // namespace demolab
