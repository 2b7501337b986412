#pragma once
// The campaign: the level grid of the selected pack with each level's stars and lock, which levels
// and packs are open, the road from the level view through weapon set-up into play, destruction
// progress turned into up to four stars, best results and tries in the preference store, and the
// end-of-level screen. The sandbox toggle switches the same flow to free play without stars.
#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace demolab {

class Text;
class Image;
class Button;
class Toggle;
class MobileControls;
class MapCompaign;
struct MapPackSO;

class CampaignManager : public Component {
    DEMOLAB_COMPONENT(CampaignManager)
  public:
    static CampaignManager* instance;

    // The star fill convention: 0.2 per star up to three; a fourth keeps 0.6 and turns red.
    static constexpr float kFillPerStar = 0.2f;
    static constexpr Color kYellow{1.f, 0.92156863f, 0.015686275f, 1.f};
    static constexpr Color kRed{1.f, 0.f, 0.f, 1.f};
    static constexpr int kCampaignSpeedLevel = 3;

    Ref<GameObject> levelsParent;
    Ref<GameObject> campaignCanvas, weaponPickerCanvas, endLevelCanvas;
    Ref<GameObject> endLevelCanvasSolo, endLevelCanvasMP;
    Ref<GameObject> levelFailed, levelCompleted;
    Ref<GameObject> playingCanvas;
    Ref<GameObject> starsCompletionReqPanel;
    Ref<GameObject> levelButtonTemplate;
    std::vector<Ref<Image>> levelsPreview;
    Ref<Text> levelT;
    Ref<Image> starsProgress, starsProgressPreview, levelEndStars, levelEndRecordStars;
    Color yellowish = kYellow, redish = kRed;
    Ref<MobileControls> mobileControls;
    Ref<Toggle> sandboxModTgl;
    Event<int> onComplete;
    int totalStars = 0;
    int curpack = 0;
    int curLevel = 0;
    bool playingCampaign = false;
    int starsBefore = 0;
    Ref<GameObject> notEnoughStarsPackPanel;
    Ref<Text> starsRequieredT;
    std::array<Ref<Text>, 3> pregressForStarsT, pregressForStarsT2;
    std::vector<Ref<Text>> packStarsT;
    Ref<Text> maxProgressT;
    Ref<GameObject> availableLabel, lockedLabel;
    Ref<Text> starsLockedT;
    Ref<Button> nextLvlBtn;
    bool anotherShotProvided = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void RegenerateLevels(int packID);
    void RefreshLevelStats();
    void StartLevel(int lvl);
    void StartCampaign();
    void CheckPorgress(float progress);
    void LevelDone();
    void MechanicLevelDone();
    void RetryLevel();
    void NextLevel();
    void VerifyAnotherShot();
    void SetSandboxMode();
    void EnableSandboxMode();
    void EnterPlayingMode(int lvl);
    void UpdateAllLevelsUI();

    bool isCampaignMode() const;
    bool isCampaign() const { return playingCampaign; }
    // A level was started and has not ended yet (an another shot reopens it): only then does
    // LevelDone end it, so a level ends once per start.
    bool levelInPlay() const { return levelInPlay_; }
    // Why level `lvl` of the current pack may not start in the campaign ("" when it may): the
    // lock that START shows, for scripted starts that do not go through the button.
    std::string StartRefusal(int lvl) const;
    bool LevelValid(int lvl) const;
    int GetPackStars(int packID) const;
    int StarsFarmedAllTime() const;
    int MapStarsThisRun() const;
    bool LevelCompletedThisRun() const;
    float maxProgress() const;
    static std::string FloatToPrecent(float ratio);
    int GetCurLevelNum() const;
    // Stars a grid or end-screen image shows by the convention (`red` for four).
    static void SetStarFill(Image* img, int stars, const Color& yellow = kYellow, const Color& red = kRed);

    // Preference keys.
    static std::string StarsKey(int pack, int level);
    static std::string ProgressKey(int pack, int level);
    static std::string TriesKey(int pack, int level);
    static std::string TryKey(int pack, int level, int n);

  private:
    Routine LevelLoader();
    Routine RetryRoutine();
    void AwardStar(MapCompaign& mc, int n);
    const MapPackSO* Pack(int packID) const;
    MapCompaign* Campaign(int packID, int level) const;
    int LevelCount(int packID) const;
    RoutineHandle loader_;
    Event<float>::Id progressListener_ = 0;  // on DebriManager::onProgressReached
    Event<>::Id finishListener_ = 0;         // on DebriManager::onFinishLevel
    bool levelInPlay_ = false;
};

}  // namespace demolab
