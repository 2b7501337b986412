#pragma once
// The window's size and fullscreen state as the player left them, in the preference store.

namespace demolab {

struct WindowPrefs {
    int width = 1280;  // windowed size in screen units, kept while fullscreen
    int height = 720;
    bool fullscreen = false;
};

inline constexpr const char* kWindowWidthKey = "WindowWidth";
inline constexpr const char* kWindowHeightKey = "WindowHeight";
inline constexpr const char* kWindowFullscreenKey = "WindowFullscreen";

// The stored state; a missing or unusable size gives the default one.
WindowPrefs LoadWindowPrefs();
void SaveWindowPrefs(const WindowPrefs& prefs);

}  // namespace demolab
