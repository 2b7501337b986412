#pragma once
// The map editor: blocks of a chosen shape and material placed on the integer grid where the camera
// aims, deleted by aiming at them, undone and redone; ten save slots of map text; and play, which
// turns the edited blocks into a real destructible level under a fresh level root.
#include <memory>
#include <string>
#include <vector>

#include "common/BuildObject.h"
#include "common/MaterialType.h"
#include "game/Catalogue.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class GameObject;
class Image;
class Text;
class Transform;
class BuildInstance;

class Builder : public Component {
    DEMOLAB_COMPONENT(Builder)
  public:
    static Builder* instance;

    static constexpr int kSlotCount = 10;
    static constexpr float kAimRange = 75.f;
    static constexpr float kDeleteRange = 100.f;
    static constexpr float kOverlapRadius = 0.15f;
    static constexpr int kMaxHeight = 200;
    static constexpr float kMessageSeconds = 2.f;

    enum class ChangeType { placement = 0, deletion = 1 };
    struct EditorChange {
        explicit EditorChange(ChangeType t) : changeType(t) {}
        virtual ~EditorChange() = default;
        ChangeType changeType;
    };
    struct EditorChangePlacement : EditorChange {
        EditorChangePlacement() : EditorChange(ChangeType::placement) {}
        Ref<GameObject> Object;  // the placed block
    };
    struct EditorChangeDeletion : EditorChange {
        EditorChangeDeletion() : EditorChange(ChangeType::deletion) {}
        Vector3 position{0.f};
        int buildObject = 0;                                     // index into buildObjects
        int materialType = 0;                                    // index into materialTypes
        std::shared_ptr<EditorChangePlacement> placementChange;  // of the deleted block, if it had one
    };
    using ChangePtr = std::shared_ptr<EditorChange>;

    GameObject* previewTemplate = nullptr;  // made in Awake when none is authored
    std::vector<BuildObject> buildObjects;
    std::vector<MaterialTypePtr> materialTypes;
    Ref<GameObject> backToEditorBtn;
    Ref<GameObject> playingCanvas;
    Ref<GameObject> starsImg;
    Ref<GameObject> levelView;       // the level browser, shown again when the builder closes
    Ref<Transform> cameraTransform;  // falls back to the main camera
    Ref<Image> curMaterialImg, curBlockImg;
    Ref<Text> curMapT;
    Ref<Text> curMaterialT, curBlockT;  // the pickers' names beside their pictures
    int curMatIndex = 0, curObjIndex = 0;
    Ref<Transform> previewTransform;
    Ref<Transform> buildParent;
    std::vector<Ref<BuildInstance>> built;
    bool playMode = false;
    bool inUse = false;
    Vector3 lastSpawnPos{0.f};
    std::vector<ChangePtr> changes;
    std::vector<ChangePtr> forwardchanges;
    int curSaveSlot = 0;
    RoutineHandle runningRoutine;

    // What the last load or paste did, for the message line and the runner's report.
    int lastLoaded = 0;
    int lastSkipped = 0;
    // Runs credited on coming back from play, and the last amount (each run is credited once).
    int creditedRuns = 0;
    // Wall time of the last slot load (first record to last) and of the last conversion for play.
    double lastLoadMs = 0.0;
    double lastConvertMs = 0.0;
    int lastCredit = 0;
    // Every finished load, oldest first (the last kMaxLoadLog): what it made, and whether the
    // edited map then read exactly as the slot's text (same blocks, cells and order).
    struct LoadLog {
        int slot = 0;  // 0..9
        bool pasted = false;
        int loaded = 0;
        int skipped = 0;
        bool matchesSlot = false;
    };
    static constexpr size_t kMaxLoadLog = 64;
    std::vector<LoadLog> loads;
    // Physics step times while the built map plays, with the real clock since PLAY, and when its
    // first block broke (negative: none yet), for the report's collapse and settled figures.
    struct PlayStep {
        double seconds = 0.0;
        float ms = 0.f;
    };
    std::vector<PlayStep> playSteps;
    double firstBreakSeconds = -1.0;
    // The key hint line: the builder's keys while editing, the game's otherwise.
    Ref<Text> keyHint;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void StartBuilder();
    void StopBuilder();
    void StartPlaying();
    void PlaceObject();
    void DeleteObject();
    void BackLastChange();
    void ForwardChange();
    void NextMaterialType();
    void PreviusMaterialType();
    void NextObjectType();
    void PreviusObjectType();
    void NextSaveSlot();
    void PreviusSaveSlot();
    void SaveMap();
    void LoadMap(const std::string& mapstr);
    // A share code from outside: checked strictly, record by record, then loaded as a slot is.
    void PasteMap(const std::string& text);
    // The share code: the edited map's text onto the system clipboard, and back from it.
    void CopyMap();
    void PasteFromClipboard();
    int GetObjectsAmount() const;
    bool isBuilding() const { return inUse && !playMode; }

    Vector3 GetSpawnPosition();
    static Vector3 Vector3ToGrid(const Vector3& p);
    GameObject* SpawnBuilderObject(int bo, int mt, const Vector3& pos);
    void ClearBuilt();
    void ClearChangesHistory();
    std::string GetMapString() const;
    std::string GetObjectString(const BuildInstance& bi) const;

    static std::string SlotKey(int slot) { return "Map" + std::to_string(slot); }
    // Selects slot 0..9 directly (as the arrows would, one load).
    void SelectSlot(int slot);
    void SelectPicker(int shape, int material);
    // True while the loading routine runs.
    bool loading() const { return runningRoutine.IsRunning(); }

  private:
    Routine LoadMapFromString(std::vector<BlockRecord> records, bool pasted);
    Routine PlayRoutine();
    Routine ConvertRoutine();
    void LoadRecords(const std::string& text, bool stored);
    void Keys();
    void Pad();
    void ShowKeyHint(bool editing);
    std::string playKeys_;
    double playStarted_ = 0.0;
    uint64_t stepsSeen_ = 0;
    void ShowSelection();
    void RefreshPreview();
    void Remove(BuildInstance* bi);
    void Message(const std::string& text) const;
    Transform* Aim() const;
    RoutineHandle playRoutine_;
    Ref<GameObject> previewMesh_;
};

}  // namespace demolab
