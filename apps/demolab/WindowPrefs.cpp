/*
 * Carries the window's size and fullscreen flag between runs as three integers in the preference
 * store. Loading starts from the defaults in WindowPrefs and replaces them with what is stored.
 * Saving writes the values unchecked, so the size limits are applied only on load.
 */
#include "WindowPrefs.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "runner/RunnerOptions.h"

namespace demolab {

WindowPrefs LoadWindowPrefs() {
    WindowPrefs p;
    const int w = PreferenceStore::GetInt(kWindowWidthKey, p.width);
    const int h = PreferenceStore::GetInt(kWindowHeightKey, p.height);
    // Smaller than the smallest desktop the game fits is allowed: it was fitted to one.
    constexpr int kMinStored = 200;
    // Width and height are taken or refused together: a stored 1600x100 gives 1280x720, not
    // 1600x720.
    if (w >= kMinStored && h >= kMinStored && w <= kMaxWindowSide && h <= kMaxWindowSide) {
        p.width = w;
        p.height = h;
    } else {
        Log::Warning("The stored window size " + std::to_string(w) + "x" + std::to_string(h) +
                     " is not usable; the window opens at " + std::to_string(p.width) + "x" +
                     std::to_string(p.height));
    }
    p.fullscreen = PreferenceStore::GetInt(kWindowFullscreenKey, 0) != 0;
    return p;
}

void SaveWindowPrefs(const WindowPrefs& p) {
    PreferenceStore::SetInt(kWindowWidthKey, p.width);
    PreferenceStore::SetInt(kWindowHeightKey, p.height);
    PreferenceStore::SetInt(kWindowFullscreenKey, p.fullscreen ? 1 : 0);
}

}  // namespace demolab
