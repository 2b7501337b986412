#pragma once
// The graphics quality level: 0 is the lowered setting (no shadows, fewer point lights), 1 the
// full look. Game settings write it; the renderer reads it every frame. Header only, so code
// without a GPU can set it.
namespace demolab {

struct QualitySettings {
    static constexpr int kLowered = 0;
    static constexpr int kFull = 1;
    static inline int level = kFull;
    // Expensive changes (shadow maps) are applied at once either way: the renderer reads the
    // level before each frame.
    static void SetQualityLevel(int index, bool /*applyExpensiveChanges*/ = true) {
        level = index < 1 ? kLowered : kFull;
    }
    static int GetQualityLevel() { return level; }
};

}  // namespace demolab
