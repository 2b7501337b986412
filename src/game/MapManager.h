#pragma once
// The pack catalogue, the selected pack and level, and the live structure made from the selected
// level's template. Everything spawned during a level goes under GetMapTransform(), so recreating
// the level removes it all.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CurrentLevel.h"
#include "common/MapPackSO.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class GameObject;
class Transform;
class Text;
class MapInstance;
class MapCompaign;

class MapManager : public Component, public CurrentLevel {
    DEMOLAB_COMPONENT(MapManager)
  public:
    static MapManager* instance;

    Ref<GameObject> currentMap;  // root of the live structure
    Ref<Text> packNameT;
    std::vector<std::shared_ptr<MapPackSO>> mappacks;
    Ref<Text> curLevelT;
    Ref<Text> currentMPmapT;
    int cpackid = 0;
    int cmapid = 0;

    // The campaign's side of the level view. The campaign manager connects these; without it a
    // started level is simply recreated and armed.
    struct CampaignLink {
        std::function<void(int pack)> RegenerateLevels;
        std::function<void()> RefreshLevelStats;
        std::function<void(int level)> StartLevel;
    };
    static CampaignLink campaign;
    // A level started without the campaign (the sandbox): the player's controls go live here.
    Event<> onStandaloneStart;

    void Awake() override;
    void OnDestroy() override;

    void SwitchToPack(int packID);
    // Selects a level of any pack, as browsing there would (pack title and level grid follow).
    void SelectLevel(int packID, int lvlID);
    void NextPackID(bool next);
    void NextMapID(bool next);
    void OpenLevelsView();
    void StartSelectedLevel();
    void RecreateMap();
    Routine LevelStarter(int packID, int lvlID);
    void ResetForMP();
    void LoadServerMap(const std::string& mapStr);
    Transform* GetNewEmptyMap();
    void DestroyCurMap();
    Transform* GetMapTransform() override;
    Transform* CurrentMapRoot() const override;
    MapInstance* GetCurrentMapInstance() const;
    MapCompaign* GetCurrentMapCampaign() const override;
    int CurrentMapIndex() const override { return cmapid; }

    // The selected level's template, or null when the selection names none.
    GameObject* SelectedTemplate() const;
    int LevelCount(int packID) const;
    // True while a recreation (or a standalone level start) is under way.
    bool recreating() const { return recreateRoutine_.IsRunning() || startRoutine_.IsRunning(); }

    Routine MapRecreation();

  private:
    Routine Starter();
    Routine StartStandalone();
    void WritePackTitle();
    void BeginRecreation();
    RoutineHandle recreateRoutine_;
    RoutineHandle startRoutine_;
};

}  // namespace demolab
