#pragma once
// The level being played, as code below game/ asks for it: its root (everything spawned during a
// level goes under it, so recreating the level removes it all), its campaign record and its index.
// MapManager implements it and registers itself while it exists.
namespace demolab {

class Transform;
class MapCompaign;

class CurrentLevel {
  public:
    // The registered level, or null while no map manager exists.
    static inline CurrentLevel* current = nullptr;

    // The level root; without a live structure, an error line and the manager's parent.
    virtual Transform* GetMapTransform() = 0;
    // The live structure's root, null while none stands (no fallback, no log line).
    virtual Transform* CurrentMapRoot() const = 0;
    virtual MapCompaign* GetCurrentMapCampaign() const = 0;
    // Zero-based index of the selected level in its pack.
    virtual int CurrentMapIndex() const = 0;

  protected:
    ~CurrentLevel() = default;
};

}  // namespace demolab
