/*
 * Runs a campaign level from the level view to the end screen and keeps stars, best progress and
 * tries in the preference store. StartLevel or EnterPlayingMode starts LevelLoader, which readies
 * the map and weapons; StartCampaign then sets playingCampaign, and from there debris progress
 * reaches CheckPorgress and can earn stars. The debris manager's finish event leads to
 * MechanicLevelDone, which levelInPlay_ limits to one run per start or extra shot. A run's records
 * are keyed by curpack and curLevel, so both must be set before anything is read or saved.
 */
#include "game/CampaignManager.h"

#include <algorithm>
#include <cmath>

#include "common/MapCompaign.h"
#include "common/MapPackSO.h"
#include "destruction/DebriManager.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "game/MoneyManager.h"
#include "game/TimerClock.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/core/Log.h"
#include "platform/ui/ModalScreen.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/AnotherShotReward.h"
#include "weapons/PlayerShooting.h"
#include "weapons/SlotsWeaponry.h"
#include "weapons/Weaponry.h"

namespace demolab {

CampaignManager* CampaignManager::instance = nullptr;

namespace {
void Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}
void Write(const Ref<Text>& t, const std::string& s) {
    if (Text* x = t.get()) x->text = s;
}
// The child of `go` at `index`, or null.
GameObject* Child(GameObject* go, int index) {
    // Accepting a null parent lets callers nest lookups, as in Child(Child(b, 1), 0), and test
    // only the final result.
    if (!go || index < 0 || index >= go->transform()->childCount()) return nullptr;
    return go->transform()->GetChild(index)->gameObject();
}
}  // namespace

// Indices count from zero, so the third level of the first pack is "0Level2Stars". Players' saved
// stars sit under these exact strings, and a changed format would no longer find them.
std::string CampaignManager::StarsKey(int pack, int level) {
    return std::to_string(pack) + "Level" + std::to_string(level) + "Stars";
}
std::string CampaignManager::ProgressKey(int pack, int level) {
    return std::to_string(pack) + "Level" + std::to_string(level) + "Progress";
}
std::string CampaignManager::TriesKey(int pack, int level) {
    return "Pack" + std::to_string(pack) + "Level" + std::to_string(level) + "Tries";
}
// Tries count from 1: the first finished try of pack 0, level 2 is stored under "Pack0Level2Try1".
std::string CampaignManager::TryKey(int pack, int level, int n) {
    return "Pack" + std::to_string(pack) + "Level" + std::to_string(level) + "Try" + std::to_string(n);
}

// Four stars fill the image no further than three do; the red colour alone tells them apart.
void CampaignManager::SetStarFill(Image* img, int stars, const Color& yellow, const Color& red) {
    if (!img) return;
    img->fillAmount = kFillPerStar * static_cast<float>(std::clamp(stars, 0, 3));
    img->color = stars >= 4 ? red : yellow;
}

void CampaignManager::Awake() {
    instance = this;
    totalStars = PreferenceStore::GetInt("TotalStars", 0);
    // Passing -1 keeps the current pack and only rebuilds its buttons.
    RegenerateLevels(-1);
    // The debris manager below passes the destroyed share up: stars, then the level-done wait.
    progressListener_ = DebriManager::onProgressReached.AddListener([this](float p) {
        // Debris can report progress outside a campaign run, and that must not earn stars.
        if (!playingCampaign) return;
        CheckPorgress(p);
        DebriManager* dm = DebriManager::instance;
        if (dm && Weaponry::instance && Weaponry::instance->AllGunsUsed())
            dm->StartLevelDoneTimer([] { return !Weaponry::instance || Weaponry::instance->AllGunsUsed(); });
    });
    finishListener_ = DebriManager::onFinishLevel.AddListener([this] {
        if (DebriManager* dm = DebriManager::instance) dm->ShowBestProgress(maxProgress());
        LevelDone();
    });
}

// The first level was shown before the level view's hooks reached this manager: its lock face,
// stars and best progress start from the store here.
void CampaignManager::Start() {
    RefreshLevelStats();
}

void CampaignManager::Update() {
    // The level-done timer starts on a progress update, which only a breaking block asks for. A
    // last shot that breaks nothing would leave the player without a finish button: ask for one
    // once every weapon is spent and no timer is waiting.
    if (!playingCampaign) return;
    DebriManager* dm = DebriManager::instance;
    const Weaponry* w = Weaponry::instance;
    if (!dm || !w || dm->levelDoneTimerRunning() || !w->AllGunsUsed()) return;
    // A finish button already on screen gives the player a way out, so no further check is
    // requested.
    if (GameObject* b = dm->finishLevelBtn.get(); b && b->activeSelf()) return;
    dm->CheckProgressUpdate();
}

void CampaignManager::OnDestroy() {
    // Both events are static and their listeners capture this manager, so they must be removed
    // before it goes.
    DebriManager::onProgressReached.RemoveListener(progressListener_);
    DebriManager::onFinishLevel.RemoveListener(finishListener_);
    // Clears the pointer only if it is still this manager's, so a newer one that has taken over
    // stays registered.
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------- queries

const MapPackSO* CampaignManager::Pack(int packID) const {
    // Null stands for "no such pack", and LevelValid and NextLevel rely on it to detect the last
    // pack.
    MapManager* mm = MapManager::instance;
    if (!mm || packID < 0 || packID >= static_cast<int>(mm->mappacks.size())) return nullptr;
    return mm->mappacks[static_cast<size_t>(packID)].get();
}

// Returns the component on the level's map object. Its starsEarned is a working copy of the stored
// count, loaded by RegenerateLevels.
MapCompaign* CampaignManager::Campaign(int packID, int level) const {
    const MapPackSO* p = Pack(packID);
    if (!p || level < 0 || level >= static_cast<int>(p->maps.size())) return nullptr;
    GameObject* t = p->maps[static_cast<size_t>(level)].get();
    return t ? t->GetComponent<MapCompaign>() : nullptr;
}

int CampaignManager::LevelCount(int packID) const {
    const MapPackSO* p = Pack(packID);
    return p ? static_cast<int>(p->maps.size()) : 0;
}

int CampaignManager::GetPackStars(int packID) const {
    int sum = 0;
    // Reads the store rather than starsEarned, so it also works for packs whose grid was never
    // built. A fourth star counts: levels with 4, 3 and 0 stars give 7.
    for (int l = 0; l < LevelCount(packID); ++l) sum += PreferenceStore::GetInt(StarsKey(packID, l), 0);
    return sum;
}

int CampaignManager::StarsFarmedAllTime() const {
    int sum = 0;
    const int packs = MapManager::instance ? static_cast<int>(MapManager::instance->mappacks.size()) : 0;
    for (int p = 0; p < packs; ++p) sum += GetPackStars(p);
    return sum;
}

bool CampaignManager::LevelValid(int lvl) const {
    const MapPackSO* p = Pack(curpack);
    if (!p) return false;
    if (lvl < 0) return false;
    // An index past the list means "after the last level" and is valid when another pack follows;
    // that pack's own star requirement is not tested here.
    if (lvl >= static_cast<int>(p->starsRequired.size())) return Pack(curpack + 1) != nullptr;
    // With requirements 0, 2 and 5, level index 2 opens once this pack alone has earned 5 stars.
    return GetPackStars(curpack) >= p->starsRequired[static_cast<size_t>(lvl)];
}

int CampaignManager::MapStarsThisRun() const {
    const MapCompaign* mc = Campaign(curpack, curLevel);
    if (!mc) return 0;
    // Progress is a share from the debris manager and the thresholds are percentages, hence the
    // factor of 100.
    const float p = (DebriManager::instance ? DebriManager::instance->mapProgress() : 0.f) * 100.f;
    // Testing from the highest threshold down makes the first match the right one: with 30, 60, 90
    // and 100, a share of 0.65 fails the first two tests and returns 2.
    if (p >= static_cast<float>(mc->star4Precentage)) return 4;
    if (p >= static_cast<float>(mc->star3Precentage)) return 3;
    if (p >= static_cast<float>(mc->star2Precentage)) return 2;
    if (p >= static_cast<float>(mc->star1Precentage)) return 1;
    return 0;
}

bool CampaignManager::LevelCompletedThisRun() const {
    const MapCompaign* mc = Campaign(curpack, curLevel);
    const float p = (DebriManager::instance ? DebriManager::instance->mapProgress() : 0.f) * 100.f;
    // The first star's threshold is also the pass mark, and a level without campaign data never
    // counts as completed.
    return mc && p >= static_cast<float>(mc->star1Precentage);
}

float CampaignManager::maxProgress() const {
    return PreferenceStore::GetFloat(ProgressKey(curpack, curLevel), 0.f);
}

std::string CampaignManager::FloatToPrecent(float ratio) {
    return DebriManager::FloatToPrecent(ratio);
}

int CampaignManager::GetCurLevelNum() const {
    // One number over all packs: the levels of the earlier packs, then this one's (from 1).
    int n = 0;
    // With 10 levels in pack 0, level index 2 of pack 1 becomes number 13.
    for (int p = 0; p < curpack; ++p) n += LevelCount(p);
    return n + curLevel + 1;
}

bool CampaignManager::isCampaignMode() const {
    // A missing toggle counts as campaign mode, so only a toggle that is present and on selects
    // the sandbox.
    const Toggle* t = sandboxModTgl.get();
    return !(t && t->isOn());
}

// ---------------------------------------------------------------- level view

void CampaignManager::RegenerateLevels(int packID) {
    if (packID != -1) curpack = packID;
    const MapPackSO* pack = Pack(curpack);
    // The loop runs over a copy of the child list because destroying children may change the
    // original. The template is spared, as the new buttons are cloned from it.
    if (GameObject* parent = levelsParent.get())
        for (Transform* ch : std::vector<Transform*>(parent->transform()->children()))
            if (ch->gameObject() != levelButtonTemplate.get()) Destroy(ch->gameObject());
    if (!pack) return;
    const int farmed = StarsFarmedAllTime();
    // Old buttons are already gone at this point, so a locked pack shows its panel over an empty
    // grid.
    if (farmed < pack->starsRequiredForPack) {
        Show(notEnoughStarsPackPanel, true);
        Write(starsRequieredT, std::to_string(farmed) + "/" + std::to_string(pack->starsRequiredForPack));
        return;
    }
    Show(notEnoughStarsPackPanel, false);
    int packStars = 0;
    // The whole pack is summed before any button is made, because each lock depends on the pack's
    // total. This also loads starsEarned, which CheckPorgress compares against when it awards
    // stars.
    for (int l = 0; l < LevelCount(curpack); ++l)
        if (MapCompaign* mc = Campaign(curpack, l)) {
            mc->starsEarned = PreferenceStore::GetInt(StarsKey(curpack, l), 0);
            packStars += mc->starsEarned;
        }
    GameObject* tmpl = levelButtonTemplate.get();
    GameObject* parent = levelsParent.get();
    for (int l = 0; tmpl && parent && l < LevelCount(curpack); ++l) {
        MapCompaign* mc = Campaign(curpack, l);
        GameObject* b = Scene::Current()->Instantiate(tmpl, parent->transform());
        b->set_name("Level" + std::to_string(l + 1));
        b->SetActive(true);
        // The template's child order is fixed: child 0 is the number, child 1 the star group with
        // the fill as its first child, and child 2 the lock. AwardStar and UpdateAllLevelsUI use
        // the same indices.
        if (GameObject* num = Child(b, 0))
            if (auto* t = num->GetComponent<Text>()) t->text = std::to_string(l + 1);
        GameObject* starGroup = Child(b, 1);
        if (GameObject* fill = Child(starGroup, 0))
            SetStarFill(fill->GetComponent<Image>(), mc ? mc->starsEarned : 0);
        // A level without an entry in starsRequired is shown unlocked.
        const bool locked = l < static_cast<int>(pack->starsRequired.size()) &&
                            packStars < pack->starsRequired[static_cast<size_t>(l)];
        if (starGroup) starGroup->SetActive(!locked);
        if (GameObject* lock = Child(b, 2)) lock->SetActive(locked);
        if (auto* btn = b->GetComponent<Button>()) {
            // The level index is captured by value, while the pack is read from the map manager at
            // the moment of the click.
            btn->onClick.AddListener([l] {
                if (MapManager* mm = MapManager::instance) mm->SelectLevel(mm->cpackid, l);
            });
        }
        // Keeps the button so that AwardStar and UpdateAllLevelsUI can update it without
        // rebuilding the grid.
        if (mc) mc->levelPickObj = b;
    }
    // Hides every preview first, so a pack with fewer pictures than the last leaves no old ones
    // showing.
    for (const Ref<Image>& img : levelsPreview)
        if (Image* i = img.get()) i->gameObject()->SetActive(false);
    for (size_t i = 0; i < levelsPreview.size() && i < pack->previews.size(); ++i)
        if (Image* img = levelsPreview[i].get()) {
            img->sprite = pack->previews[i];
            img->gameObject()->SetActive(true);
        }
}

void CampaignManager::RefreshLevelStats() {
    // The map manager's selection overrides this manager's own indices, and this must come first
    // because the keys below are built from them.
    if (MapManager* mm = MapManager::instance) {
        curLevel = mm->cmapid;
        curpack = mm->cpackid;
    }
    starsBefore = PreferenceStore::GetInt(StarsKey(curpack, curLevel), 0);
    SetStarFill(starsProgressPreview.get(), starsBefore);
    // A pack the stars have not opened keeps its levels shut too: the grid is hidden, so START is.
    const MapPackSO* shown = Pack(curpack);
    const int farmed = StarsFarmedAllTime();
    // An index with no pack behind it counts as open here, but LevelValid still rejects it.
    const bool packOpen = !shown || farmed >= shown->starsRequiredForPack;
    const bool valid = packOpen && LevelValid(curLevel);
    Show(availableLabel, valid);
    Show(lockedLabel, !valid);
    // The pack lock is reported before the level lock and counts stars from all packs; the level
    // lock counts only this pack's.
    if (!packOpen) {
        Write(starsLockedT, std::to_string(farmed) + "/" + std::to_string(shown->starsRequiredForPack));
    } else if (!valid) {
        const MapPackSO* p = Pack(curpack);
        const int need = p && curLevel < static_cast<int>(p->starsRequired.size())
                             ? p->starsRequired[static_cast<size_t>(curLevel)]
                             : 0;
        Write(starsLockedT, std::to_string(GetPackStars(curpack)) + "/" + std::to_string(need));
    }
    // The start button is found as the parent of the locked label, so moving that label in the
    // scene breaks this step.
    if (GameObject* lock = lockedLabel.get())
        if (Transform* parent = lock->transform()->parent())
            if (auto* btn = parent->gameObject()->GetComponent<Button>()) btn->interactable = valid;
    for (size_t p = 0; p < packStarsT.size(); ++p)
        Write(packStarsT[p], std::to_string(GetPackStars(static_cast<int>(p))) + "/" +
                                 std::to_string(LevelCount(static_cast<int>(p)) * 3));
    if (const MapCompaign* mc = Campaign(curpack, curLevel)) {
        // Only three thresholds have labels; the fourth is not shown.
        const int th[3] = {mc->star1Precentage, mc->star2Precentage, mc->star3Precentage};
        for (size_t i = 0; i < 3; ++i) Write(pregressForStarsT2[i], std::to_string(th[i]) + "%");
    }
    Write(maxProgressT, FloatToPrecent(maxProgress()));
    // The counters speak of this structure, standing afresh, and this level's best: until its first
    // break they would still show the last run's share and another level's record.
    if (DebriManager* dm = DebriManager::instance) {
        Write(dm->progressT, FloatToPrecent(0.f));
        Write(dm->progressT2, FloatToPrecent(0.f));
        Write(dm->progressBestT, "Best:" + FloatToPrecent(maxProgress()));
    }
}

// ---------------------------------------------------------------- a run

void CampaignManager::StartLevel(int lvl) {
    // The end screen is closed and the extra-shot state reset even when the level is then refused
    // below.
    Show(endLevelCanvas, false);
    if (MoneyManager* m = MoneyManager::instance) m->HideMoneyCanvas();
    if (AnotherShotReward* r = AnotherShotReward::instance) r->ResetPings();
    anotherShotProvided = false;
    // Multiplayer skips the star check. A refused level returns before levelInPlay_ is set, so
    // nothing can be credited for it.
    if (!MultiplayerManager::IsMultiplayerMode() && !LevelValid(lvl)) return;
    // Arms MechanicLevelDone again for this run.
    levelInPlay_ = true;
    // The new level opens on a clear screen: no pause menu or settings left from the last one.
    ModalScreen::CloseAll();
    if (isCampaignMode())
        if (GameManager* gm = GameManager::instance) gm->ForceSetSpeedLevel(kCampaignSpeedLevel);
    curLevel = lvl;
    if (DebriManager* dm = DebriManager::instance) dm->FinishLevelButtonSetActive(false);
    // Stops a loader still waiting from an earlier start, so that two never set up the game at
    // once.
    if (loader_.IsRunning()) StopRoutine(loader_);
    loader_ = StartRoutine(LevelLoader());
    Show(campaignCanvas, false);
    Show(playingCanvas, true);
    if (PlayerController* pc = PlayerController::instance) pc->DisableMapPreviewCam();
}

void CampaignManager::EnterPlayingMode(int lvl) {
    // Sandbox play may enter any level; the campaign's stars and tries only come from open ones.
    if (const std::string why = StartRefusal(lvl); !why.empty()) {
        Log::Warning("Level not started: " + why);
        return;
    }
    levelInPlay_ = true;
    curLevel = lvl;
    if (loader_.IsRunning()) StopRoutine(loader_);
    loader_ = StartRoutine(LevelLoader());
    Show(campaignCanvas, false);
    Show(playingCanvas, true);
    if (PlayerController* pc = PlayerController::instance) pc->DisableMapPreviewCam();
}

Routine CampaignManager::LevelLoader() {
    // The rest runs a frame later, after the caller has switched the canvases and the camera.
    co_await NextFrame();
    GameManager* gm = GameManager::instance;
    if (gm) {
        gm->PlayPremadeMap();
        gm->EnablePlayerControls();
    }
    // Controls assigned to this manager win over the global instance.
    MobileControls* mc = mobileControls.get() ? mobileControls.get() : MobileControls::instance;
    if (mc) mc->SpectatorMode();
    if (PlayerShooting* s = PlayerShooting::instance) s->PlaceModeOnly();
    if (Weaponry* w = Weaponry::instance) w->ResetWeaponsCampaign();
    if (gm) gm->SetTimeFreeze(false);
    // Sandbox play has no weapon choice, so shooting and slots are set up at once. In campaign
    // mode the picker is shown instead, and StartCampaign does the same steps later.
    if (!isCampaignMode()) {
        Show(starsProgress.get() ? Ref<GameObject>(starsProgress->transform()->parent()->gameObject())
                                 : nullptr,
             false);
        if (PlayerShooting* s = PlayerShooting::instance) s->ExplosionMode();
        if (mc) mc->StartPlacementCampaign();
        Show(weaponPickerCanvas, false);
        if (Weaponry* w = Weaponry::instance) w->WeaponsToSlots();
    } else {
        if (Image* img = starsProgress.get()) {
            if (Transform* group = img->transform()->parent()) group->gameObject()->SetActive(true);
        }
        // Remembers the record as it stood before the run, since awards during play overwrite the
        // stored value.
        starsBefore = PreferenceStore::GetInt(StarsKey(curpack, curLevel), 0);
        // The run's own stars, lit as their thresholds are reached: none yet (the best is on the
        // level view and the end screen).
        SetStarFill(starsProgress.get(), 0);
        if (const MapCompaign* c = Campaign(curpack, curLevel)) {
            const int th[3] = {c->star1Precentage, c->star2Precentage, c->star3Precentage};
            for (size_t i = 0; i < 3; ++i) Write(pregressForStarsT[i], std::to_string(th[i]) + "%");
        }
        if (AnalyticsManager* am = AnalyticsManager::instance)
            am->ShortEvent("PickedLevel" + std::to_string(GetCurLevelNum()));
        Show(weaponPickerCanvas, true);
        if (Weaponry* w = Weaponry::instance) w->BuildInventory();
    }
    // A level switched in this very frame is still being recreated: arm its blocks once they exist.
    bool waited = false;
    while (MapManager::instance && MapManager::instance->recreating()) {
        waited = true;
        co_await NextFrame();
    }
    if (waited) co_await NextFrame();  // the new blocks register on their first frame
    co_await WaitForEndOfFrame();
    if (DebriManager* dm = DebriManager::instance) {
        // If the breakable pieces do not exist yet, a flag is left on the debris manager instead
        // of arming them now.
        if (dm->demolishedCreated)
            dm->SetDestructables();
        else
            dm->reqDestrutableUpd = true;
    }
}

void CampaignManager::StartCampaign() {
    if (isCampaignMode()) {
        // This opens the gate for the progress listener and for Update. Sandbox play leaves it
        // shut, so breaking things there earns no stars.
        playingCampaign = true;
        if (Weaponry* w = Weaponry::instance) w->WeaponsToSlots();
    }
    Show(weaponPickerCanvas, false);
    MobileControls* mc = mobileControls.get() ? mobileControls.get() : MobileControls::instance;
    if (mc) mc->StartPlacementCampaign();
    if (PlayerShooting* s = PlayerShooting::instance) s->ExplosionMode();
}

std::string CampaignManager::StartRefusal(int lvl) const {
    // Sandbox and multiplayer play are never refused on stars.
    if (!isCampaignMode() || MultiplayerManager::IsMultiplayerMode()) return "";
    const MapPackSO* pack = Pack(curpack);
    if (!pack) return "";
    // Both numbers are shown counting from one: level index 2 in pack index 0 reads "level 3 of
    // pack 1".
    const std::string name = "level " + std::to_string(lvl + 1) + " of pack " + std::to_string(curpack + 1);
    // The pack's lock is tested first, because enough stars inside a closed pack would not open
    // its levels.
    if (const int owned = StarsFarmedAllTime(); owned < pack->starsRequiredForPack)
        return name + " is locked: its pack opens at " + std::to_string(pack->starsRequiredForPack) +
               " stars, and " + std::to_string(owned) + " are earned";
    if (LevelValid(lvl)) return "";
    const int need = lvl >= 0 && lvl < static_cast<int>(pack->starsRequired.size())
                         ? pack->starsRequired[static_cast<size_t>(lvl)]
                         : 0;
    return name + " is locked: it opens at " + std::to_string(need) + " stars of its pack, and " +
           std::to_string(GetPackStars(curpack)) + " are earned";
}

void CampaignManager::CheckPorgress(float progress) {
    // The best progress and every star this update earns land together, or not at all.
    PreferenceStore::Transaction tx;
    const std::string progressKey = ProgressKey(curpack, curLevel);
    const float best = PreferenceStore::GetFloat(progressKey, 0.f);
    SetStarFill(starsProgress.get(), MapStarsThisRun());
    // The record only ever rises; a weaker run leaves it alone.
    if (progress > best) PreferenceStore::SetFloat(progressKey, progress);
    MapCompaign* mc = Campaign(curpack, curLevel);
    if (!mc) return;
    const float p = progress * 100.f;
    // These are separate tests, not alternatives, so one big collapse can earn several stars. With
    // thresholds 30, 60, 90 and 100, a jump from no stars to 0.95 awards 1, 2 and 3 in turn,
    // because AwardStar raises starsEarned before the next test. Requiring the exact previous
    // count also keeps a replay from earning the same star twice.
    if (p >= static_cast<float>(mc->star1Precentage) && mc->starsEarned == 0) AwardStar(*mc, 1);
    if (p >= static_cast<float>(mc->star2Precentage) && mc->starsEarned == 1) AwardStar(*mc, 2);
    if (p >= static_cast<float>(mc->star3Precentage) && mc->starsEarned == 2) AwardStar(*mc, 3);
    if (p >= static_cast<float>(mc->star4Precentage) && mc->starsEarned == 3) AwardStar(*mc, 4);
}

void CampaignManager::AwardStar(MapCompaign& mc, int n) {
    // The level's stars, the total and the star balance are one change; the total is counted on
    // from the store, not from the copy read at start.
    PreferenceStore::Transaction tx;
    // n is the level's new count, not an amount to add. The total and the balance grow by one per
    // call, so stars must be awarded one step at a time.
    mc.starsEarned = n;
    PreferenceStore::SetInt(StarsKey(curpack, curLevel), n);
    totalStars = PreferenceStore::GetInt("TotalStars", 0) + 1;
    PreferenceStore::SetInt("TotalStars", totalStars);
    // The button may be missing, for instance before the grid is built, and then only the stored
    // values change.
    if (GameObject* b = mc.levelPickObj.get())
        if (GameObject* fill = Child(Child(b, 1), 0)) SetStarFill(fill->GetComponent<Image>(), n);
    if (MoneyManager* m = MoneyManager::instance) m->IncreaseStars(1);
}

void CampaignManager::LevelDone() {
    // The host's level end ends everybody's (sent only by the room's master).
    if (MultiplayerManager* mm = MultiplayerManager::instance) mm->LevelDonePing();
    MechanicLevelDone();
}

void CampaignManager::MechanicLevelDone() {
    // Ending twice would pay the cash and count the try again. The flag is cleared before any
    // other work, so a repeated call made from within the steps below is turned away too.
    if (!levelInPlay_) {
        Log::Warning("The level has already ended: ending it again credits and counts nothing");
        return;
    }
    levelInPlay_ = false;
    ModalScreen::CloseAll();  // the end screen alone: nothing of play stays over or under it
    // The run's cash, its try and the try's progress are one change in the store.
    PreferenceStore::Transaction tx;
    Write(levelT, "LEVEL " + std::to_string(curLevel + 1));
    int cash = 0;
    // Cash is worked out in every mode, whereas tries and analytics are recorded only in the
    // campaign branch.
    if (MoneyManager* m = MoneyManager::instance) cash = m->LevelDoneEarnings(anotherShotProvided);
    const float progress = DebriManager::instance ? DebriManager::instance->mapProgress() : 0.f;
    Button* next = nextLvlBtn.get();
    GameObject* starGroup = levelEndStars.get() && levelEndStars->transform()->parent()
                                ? levelEndStars->transform()->parent()->gameObject()
                                : nullptr;
    if (!isCampaignMode()) {
        if (starGroup) starGroup->SetActive(false);
        if (next) {
            next->gameObject()->SetActive(false);
            next->interactable = false;
        }
        Show(levelFailed, false);
        Show(levelCompleted, false);
    } else {
        const bool completed = LevelCompletedThisRun();
        Show(levelFailed, !completed);
        Show(levelCompleted, completed);
        if (next) {
            next->gameObject()->SetActive(true);
            // Next needs this run to pass as well as the following level to be open; an old record
            // alone does not enable it. Stars won in this run already count, because CheckPorgress
            // stored them during play.
            next->interactable = completed && LevelValid(curLevel + 1);
        }
        if (starGroup) starGroup->SetActive(true);
        const MapCompaign* mc = Campaign(curpack, curLevel);
        // Two results are drawn side by side: the record kept for the level and what this run
        // reached. A level with a 3-star record replayed for one star shows both.
        const int stored = mc ? mc->starsEarned : 0;
        SetStarFill(levelEndRecordStars.get(), stored, yellowish, redish);
        SetStarFill(levelEndStars.get(), MapStarsThisRun());
        // The raised count also names the slot for this try's progress: the first finish stores 1
        // under the tries key and its share under "Try1".
        const int tries = PreferenceStore::GetInt(TriesKey(curpack, curLevel), 0) + 1;
        PreferenceStore::SetInt(TriesKey(curpack, curLevel), tries);
        if (AnalyticsManager* am = AnalyticsManager::instance)
            am->LevelCompletedEvent(GetCurLevelNum(), static_cast<int>(progress * 100.f), tries, cash,
                                    anotherShotProvided, completed);
        PreferenceStore::SetFloat(TryKey(curpack, curLevel, tries), progress);
        onComplete.Invoke(1);
        if (AnotherShotReward* r = AnotherShotReward::instance) r->PingAnotherShot();
    }
    Show(starsCompletionReqPanel, isCampaignMode());
    if (SlotsWeaponry* s = SlotsWeaponry::instance) s->HideSlots(false);
    Show(endLevelCanvas, true);
    const bool mp = MultiplayerManager::IsMultiplayerMode();
    Show(endLevelCanvasMP, mp);
    Show(endLevelCanvasSolo, !mp);
    GameManager* gm = GameManager::instance;
    if (gm) gm->DisablePlayerControls();
    // Later progress events are ignored by the listener from here on, and Update stops requesting
    // checks.
    playingCampaign = false;
    Show(playingCanvas, false);
    if (gm)
        if (TimerClock* t = gm->GetComponent<TimerClock>()) t->StopTimer();
    // Time stays frozen behind the end screen until LevelLoader or VerifyAnotherShot releases it.
    if (gm) gm->SetTimeFreeze(true);
    if (MoneyManager* m = MoneyManager::instance) m->ShowMoneyCanvas();
    if (AdsManager* ads = AdsManager::instance) ads->PingPopAd();
    if (PlayerController* pc = PlayerController::instance) pc->EnableMapPreviewCam();
}

void CampaignManager::RetryLevel() {
    StartRoutine(RetryRoutine());
}

Routine CampaignManager::RetryRoutine() {
    if (MapManager* mm = MapManager::instance) mm->RecreateMap();
    // The waits put some frames between recreating the map and starting on it; LevelLoader then
    // waits further if the map manager is still at work.
    co_await WaitForEndOfFrame();
    co_await WaitForEndOfFrame();
    co_await WaitForEndOfFrame();
    // StartLevel checks the stars again, so this route cannot enter a locked level.
    StartLevel(curLevel);
}

void CampaignManager::NextLevel() {
    int lvl = curLevel + 1;
    const MapPackSO* pack = Pack(curpack);
    if (!pack) return;
    // With 10 entries in starsRequired, finishing level index 9 gives 10 and moves on to level 0
    // of the next pack.
    if (lvl >= static_cast<int>(pack->starsRequired.size())) {
        const MapPackSO* nextPack = Pack(curpack + 1);
        if (!nextPack) return;
        if (StarsFarmedAllTime() <= nextPack->starsRequiredForPack) return;
        curpack += 1;
        // Beyond redrawing the buttons, this loads starsEarned for the new pack's levels, which
        // the star tests need before play begins.
        RegenerateLevels(curpack);
        lvl = 0;
    }
    curLevel = lvl;
    // The structure played is the map manager's: select it there, then start once it stands.
    if (MapManager* mm = MapManager::instance) mm->SelectLevel(curpack, curLevel);
    StartRoutine(RetryRoutine());
}

void CampaignManager::VerifyAnotherShot() {
    GameManager* gm = GameManager::instance;
    // Resumes the same run instead of starting over: neither the map nor the loader is run again,
    // so the damage done so far still counts.
    if (gm) gm->EnablePlayerControls();
    MobileControls* mc = mobileControls.get() ? mobileControls.get() : MobileControls::instance;
    if (mc) mc->SpectatorMode();
    if (PlayerShooting* s = PlayerShooting::instance) s->PlaceModeOnly();
    Show(endLevelCanvas, false);
    if (MoneyManager* m = MoneyManager::instance) m->HideMoneyCanvas();
    if (gm) gm->SetTimeFreeze(false);
    Show(playingCanvas, true);
    // Passed to the earnings and analytics when the level ends again; StartLevel clears it.
    anotherShotProvided = true;
    // Lets the level end a second time, which also records a second try.
    levelInPlay_ = true;
    StartCampaign();
}

void CampaignManager::SetSandboxMode() {
    // Sets the toggle without raising its change event. The mode still changes at once, because
    // isCampaignMode reads the toggle on each call.
    if (Toggle* t = sandboxModTgl.get()) t->SetIsOnWithoutNotify(true);
}

void CampaignManager::EnableSandboxMode() {
    SetSandboxMode();
}

void CampaignManager::UpdateAllLevelsUI() {
    const MapPackSO* pack = Pack(curpack);
    if (!pack) return;
    // Taken from the store, so stars won since the grid was built can open further levels.
    const int packStars = GetPackStars(curpack);
    for (int l = 0; l < LevelCount(curpack); ++l) {
        MapCompaign* mc = Campaign(curpack, l);
        // A level with stars has been played and is already open, so only levels without stars can
        // need their lock changed.
        if (!mc || mc->starsEarned > 0) continue;
        GameObject* b = mc->levelPickObj.get();
        const int need = l < static_cast<int>(pack->starsRequired.size())
                             ? pack->starsRequired[static_cast<size_t>(l)]
                             : 0;
        // A level past the end of starsRequired needs 0 stars and is therefore open, matching the
        // rule in RegenerateLevels.
        const bool open = packStars >= need;
        if (GameObject* g = Child(b, 1)) g->SetActive(open);
        if (GameObject* lock = Child(b, 2)) lock->SetActive(!open);
        Log::Info("Level " + std::to_string(l) + (open ? " open" : " locked") + " at " +
                  std::to_string(packStars) + "/" + std::to_string(need));
    }
}

}  // namespace demolab
