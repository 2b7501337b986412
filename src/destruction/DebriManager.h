#pragma once
// The registry of a level's intact blocks and live fragments. Blocks register on their first frame
// and leave when they break; fragments are admitted under a cap on moving fragments (alternately
// refusing a newcomer or dissolving a random moving one for it). It builds the ten pre-fractured
// templates, arms the blocks with copies of them, starts the freezer once enough fragments move,
// keeps the counters and the destruction progress.
//
// One file per job: DebriManager.cpp (registry and admission), DebriManagerLabels.cpp (counters),
// DebriManagerTemplates.cpp, DebriManagerFreezer.cpp, DebriManagerCombining.cpp,
// DebriManagerProgress.cpp, DebriManagerLevelEnd.cpp.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/AuthoredDefaults.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Graphics.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class GameObject;
class Text;
class Debri;
class Destructable;
struct CombinerSetup;
class DebriMeshCombiner;
class MeshCombiner;
class BlockShape;
struct FracturePlane;

class DebriManager : public Component {
    DEMOLAB_COMPONENT(DebriManager)
  public:
    static DebriManager* instance;

    Ref<GameObject> finishLevelBtn;
    bool interpolate = false;
    bool freezeBodies = true;
    bool combineDebris = true;
    bool recombineDebris = true;
    bool recombineDebrisForever = true;
    int recombineThresholdPercent = 70;
    int recombineFrozenThreshold = 550;
    float freezeCheckFrequency = 5.f;  // divides the freezer's waits
    float freezeSleepOffset = 0.1f;    // largest movement that still counts as at rest
    int maxJointsPerBody = defaults::kMaxJointsPerBody;
    int destructionResolution = defaults::kDebrisPerBlock;  // fragments per block
    float connectionForce = defaults::kConnectionForce_N;
    float debriConnectionForceMultiplier = defaults::kDebriConnectionForceMultiplier;
    std::vector<Ref<Debri>> debrisList;               // every admitted fragment still alive
    std::vector<Ref<Debri>> debrisActiveList;         // admitted and moving; at most maxDebris
    std::vector<Ref<Destructable>> destructableList;  // intact blocks in registration order
    std::vector<Ref<Debri>> debrisFrozenList;
    std::vector<Ref<GameObject>> debrisCombinedList;
    int maxDebris = 1500;
    int totalDestructables = 0;  // blocks at the last assignment: the progress denominator
    std::vector<Ref<GameObject>> demolishedTemplatesList;           // five two-material templates
    std::vector<Ref<GameObject>> demolishedSingleMatTemplatesList;  // five single-material ones
    MaterialPtr innerMat;   // cut faces of two-material fragments; the source cube's material
    MaterialPtr emptyMat2;  // placeholder cut-face material while building
    bool freezerStarted = false;
    bool combinerStarted = false;
    bool rigidsAmountWasUpdated = false;
    bool progressWasUpdated = false;
    Ref<Text> objectsAmount, debrisT, blocksT, frozT, combT;
    Ref<Text> progressT, progressT2, progressBestT;
    Ref<GameObject> meshCombinerTemplate;
    float freezeY = 6.f;  // fragments below this height may be frozen
    std::vector<std::shared_ptr<CombinerSetup>> combinerList, supercombinerList;
    int maxMeshCombined = 50;
    bool replaceDebri = false;  // admission alternation once the active list is full
    float minDestrY = 1000.f, maxDestrY = -100.f;
    bool reqDestrutableUpd = false;
    bool demolishedCreated = false;
    std::vector<Ref<DebriMeshCombiner>> recombineQueue;  // mesh combiners waiting to be rebuilt

    // How admissions at the cap went over the manager's life (for reports).
    struct AdmissionStats {
        long long admitted = 0, replaced = 0, refused = 0;
        size_t activeMax = 0;
    } admissionStats;

    // The run above destruction (the balances, the campaign) hears of progress and of the level's
    // end through these: its managers subscribe when they wake and leave when destroyed. Static, as
    // they wake before this manager. At the end of a frame with a break, once, in this order:
    static Event<float> onProgressShown;    // the share as the run shows it (the run's cash)
    static Event<float> onProgressReached;  // what the share earns (stars, the level-done timer)
    // FinishLevel, after the finish button hides: the campaign shows its best and ends the level.
    static Event<> onFinishLevel;

    void Awake() override;
    void OnDestroy() override;

    // Registry and admission.
    int DestructableApprove(Destructable* destr);
    void RemoveDestructable(Destructable* destr);
    int DebriApprove(Debri* debr, bool activated);
    void DeactivateDebri(Debri* debr);
    void RemoveDebri(Debri* debr);
    void ClearAll();
    void CheckRgigdsUpdate();
    void SetNewFreezeDebris(bool newVal) { freezeBodies = newVal; }
    void SetNewCombineDebris(bool newVal) { combineDebris = newVal; }

    // Templates and their assignment to blocks.
    void SetNewDestructionResolution(int newRes);
    Routine CreateDemolishedModels();
    void RequiresDestructableUpdate();
    void SetDestructables();
    // Arms the blocks still queued at once; a scripted break should not wait out the spread.
    void FinishArming();
    GameObject* GetDemolishedBlockTemplate() const;
    GameObject* GetDemolishedBlockTemplateSingleMat() const;
    bool buildingTemplates() const { return buildRoutine_.IsRunning(); }
    // A template of a shape other than the cube (DebriManagerShapes.cpp), fractured the first time
    // a block of that shape asks at this resolution.
    GameObject* GetShapeTemplate(const BlockShape& shape, bool single);

    // Freezing resting fragments low in the structure, and drawing them as combined meshes.
    Routine DebrisFreezer();
    // Looks again while fragments move after the admissions stopped (DebriManagerRest.cpp).
    void KeepFreezing();
    Routine RestLooks();
    Routine DebrisCombiner();
    std::shared_ptr<CombinerSetup> getFreeMeshCombiner();
    std::shared_ptr<CombinerSetup> createNewMC(bool super);
    void AddMeshRecombine(DebriMeshCombiner* mc);
    Routine RecombineQueue();
    bool combinerRunning() const { return combinerRoutine_.IsRunning(); }

    // Destruction progress.
    void CheckProgressUpdate();
    Routine updateProgress();
    float mapProgress() const;
    static std::string FloatToPrecent(float ratio);
    // The level's end: the finish button once every weapon is used and nothing broke for a while.
    Routine LevelDoneTimer();
    // Starts the quiet wait over (a running one is dropped); `allGunsUsed` is asked at its end,
    // and the wait begins again while it says no (null: the button shows).
    void StartLevelDoneTimer(std::function<bool()> allGunsUsed);
    void FinishLevel();
    void ShowBestProgress(float best);
    void FinishLevelButtonSetActive(bool act);
    bool levelDoneTimerRunning() const { return levelDoneRoutine_.IsRunning(); }

    int activeCount() const { return static_cast<int>(debrisActiveList.size()); }

    // The frame budget for debris (DebriManagerBudget.cpp): milliseconds of physics step past
    // which the debris gives way (sooner freezing, lean breaks, dissolving resting fragments);
    // 0 switches it off. A step at time scale 1 falls every third frame and is most of it.
    float stepBudgetMs = 10.f;
    // What the budget cost over the manager's life (for reports).
    struct BudgetStats {
        long long stepsOver = 0;
        double msOver = 0;                          // step milliseconds above the budget, summed
        double secondsOver = 0;                     // game seconds of the steps over it
        long long leanBreaks = 0, givenUpLean = 0;  // blocks broken lean, fragments they did not make
        long long dissolved = 0;                    // resting fragments dissolved for the budget
        long long frozenSooner = 0;                 // fragments frozen by the sooner look
    } budgetStats;
    void FixedUpdate() override;
    // How many of a breaking block's `fragments` it keeps (its largest); it gives up the others.
    int BreakShare(int fragments);
    bool budgetLean() const;

  private:
    static void WriteLabel(const Ref<Text>& label, std::string text);
    Routine UpdateCounters();
    // `cuts` shape the fractured solid (none: the cube), whose fragments weigh `volume` times less.
    GameObject* BuildTemplate(int index, bool twoMaterials, const std::vector<FracturePlane>* cuts = nullptr,
                              float volume = 1.f);
    void DestroyShapeTemplates();
    struct ShapeTemplates {
        int shape = 0;
        int resolution = 0;
        std::vector<Ref<GameObject>> two, single;
    };
    std::vector<ShapeTemplates> shapeTemplates_;
    // Arms the queued blocks from armNext_ for a frame's budget; true once the queue is done.
    bool ArmBlocks();
    void StopArming();
    Routine ArmRemaining();
    std::vector<Ref<Destructable>> armQueue_;
    size_t armNext_ = 0;
    RoutineHandle armRoutine_;
    RoutineHandle buildRoutine_;
    RoutineHandle combinerRoutine_;
    RoutineHandle restLooksRoutine_;
    RoutineHandle recombineRoutine_;
    RoutineHandle levelDoneRoutine_;
    std::function<bool()> allGunsUsed_;  // the level-done timer's question, from its starter
    Ref<GameObject> sourceCube_;
    Routine FreezeSooner();
    void DissolveResting(float stepMs);
    RoutineHandle soonFreezerRoutine_;
    double leanUntil_ = -1.0;  // game clock: breaks are lean until then
    double overSince_ = 0.0;   // game clock of the first step over budget of this spell
    double nextDissolve_ = 0.0;
    uint64_t budgetSeenStep_ = 0;
    int burst_ = 0;  // fragments admitted by breaks since the last fixed step
};

}  // namespace demolab
