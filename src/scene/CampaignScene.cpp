#include "scene/CampaignScene.h"

#include <nlohmann/json.hpp>

#include "destruction/DebriManager.h"
#include "game/CampaignManager.h"
#include "game/GameManager.h"
#include "game/GameStats.h"
#include "game/MapManager.h"
#include "game/MoneyManager.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/Widgets.h"
#include "player/MapPreviewCamera.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "scene/MenuKeys.h"
#include "common/RunnerHooks.h"
#include "scene/SceneWidgets.h"
#include "scene/WeaponScene.h"

namespace demolab {

using namespace ui;

namespace {

const Color kStarGold{1.f, 0.92156863f, 0.015686275f, 1.f};
const Color kStarEmpty{1.f, 1.f, 1.f, 0.22f};
constexpr float kThreeStarsFill = 0.6f;  // the fill of three stars on a five-star sprite
constexpr float kGridButton = 56.f;      // reference pixels per level button
constexpr float kGridSpacing = 6.f;
constexpr int kGridLevels = 10;  // the longest pack fits in one row
constexpr float kGridWidth = kGridLevels * (kGridButton + kGridSpacing) + 4.f;
constexpr float kGridStarsWidth = 48.f;
constexpr const char* kSandboxKey = "SandboxMode";  // 1: the level view's SANDBOX is on
constexpr float kGridAboveView = 88.f;              // centre of the grid above the level view's top edge
constexpr float kInfoBesideView = 190.f;            // centre of the level info right of the view's right edge

void WithCampaign(void (CampaignManager::*op)()) {
    if (CampaignManager* cm = CampaignManager::instance) (cm->*op)();
}

// Hides `target` while `cover` shows: the run's panel would show through the weapon set-up.
class HiddenUnder final : public Component {
    DEMOLAB_COMPONENT(HiddenUnder)
  public:
    Ref<GameObject> target, cover;
    void LateUpdate() override {
        GameObject* t = target.get();
        if (!t) return;
        const bool show = !(cover && cover->activeInHierarchy());
        if (t->activeSelf() != show) t->SetActive(show);
    }
};

// The level view names the selected level and marks it on the pack's strip.
class LevelViewMarks final : public Component {
    DEMOLAB_COMPONENT(LevelViewMarks)
  public:
    Ref<Text> levelName;
    Ref<GameObject> strip;
    Color plain{0.12f, 0.14f, 0.18f, 0.85f};
    Color current{0.62f, 0.46f, 0.08f, 0.95f};
    void LateUpdate() override {
        const MapManager* mm = MapManager::instance;
        if (!mm) return;
        if (Text* t = levelName.get()) {
            const GameObject* tmpl = mm->SelectedTemplate();
            t->text = tmpl ? tmpl->name() : std::string();
        }
        const CampaignManager* cm = CampaignManager::instance;
        GameObject* g = strip.get();
        if (!g || !cm) return;
        const std::string selected = "Level" + std::to_string(mm->cmapid + 1);
        for (Transform* ch : g->transform()->children()) {
            Image* img = ch->gameObject()->GetComponent<Image>();
            if (!img || ch->gameObject() == cm->levelButtonTemplate.get()) continue;
            const bool on = mm->cpackid == cm->curpack && ch->gameObject()->name() == selected;
            img->color = on ? current : plain;
        }
    }
};

void Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

// From the weapon set-up or the end screen back to the level select: the level's screens close,
// control leaves the player, the preview camera frames the structure made afresh.
void BackToLevelSelect() {
    ModalScreen::CloseAll();
    if (CampaignManager* cm = CampaignManager::instance) {
        Show(cm->endLevelCanvas, false);
        Show(cm->weaponPickerCanvas, false);
        Show(cm->playingCanvas, false);
        Show(cm->campaignCanvas, true);
        cm->playingCampaign = false;
        cm->RegenerateLevels(-1);  // a level opened by this run shows open at once
    }
    if (GameManager* gm = GameManager::instance) {
        gm->DisablePlayerControls();
        gm->SetTimeFreeze(false);
    }
    if (PlayerController* pc = PlayerController::instance) pc->EnableMapPreviewCam();
    if (MapManager* mm = MapManager::instance) mm->RecreateMap();
}

// Three stars over `r`: dim empty stars drawn by the group, the fill (0.2 per star) over them. The
// star sprite spreads five stars over its rect, so the group is five stars wide and its first three
// cover r (pivot at the centre).
Image* StarGroup(const char* name, Transform* parent, Rect r) {
    const float w = r.size.x;
    r.size.x = w * 5.f / 3.f;
    r.position.x += w / 3.f;
    GameObject* group = Widget(name, parent, r);
    auto* empty = group->AddComponent<Image>();
    empty->sprite = "stars";
    empty->fillMethod = ImageFill::Horizontal;
    empty->fillAmount = kThreeStarsFill;
    empty->color = kStarEmpty;
    empty->raycastTarget = false;
    auto* fill = Widget("Fill", group->transform(), Fill())->AddComponent<Image>();
    fill->sprite = "stars";
    fill->fillMethod = ImageFill::Horizontal;
    fill->fillAmount = 0.f;
    fill->color = kStarGold;
    fill->raycastTarget = false;
    return fill;
}

GameObject* LevelButtonTemplate(Transform* parent) {
    GameObject* b =
        MakeButton("LevelButton", parent, At({0.f, 0.5f}, {0, 0}, {kGridButton, kGridButton}), "", {});
    b->GetComponent<Image>()->sprite = "button";
    // Child 0: the number (the button's own caption), child 1: stars, child 2: the lock.
    Transform* t = b->transform();
    if (auto* caption = t->GetChild(0)->gameObject()->GetComponent<Text>()) caption->fontSize = 22.f;
    // Child 1 is the star group, its child 0 the fill the campaign writes.
    StarGroup("Stars", t, At({0.5f, 0.f}, {0, 9}, {kGridStarsWidth, 14}));
    GameObject* lock = Widget("Lock", t, At({1.f, 1.f}, {-11, -12}, {14, 16}));
    auto* lockImg = lock->AddComponent<Image>();
    lockImg->sprite = "lock";
    lockImg->color = Color{1.f, 0.85f, 0.4f, 0.95f};
    lockImg->raycastTarget = false;
    b->SetTemplate(true);
    return b;
}

void BuildLevelInfo(Transform* screen, GameObject* view, CampaignManager* cm) {
    // On the level view, so it goes away with it when play starts.
    Transform* u = view ? view->transform() : screen;
    // The level grid of the pack over the level view.
    // Above the level view's top row (its SHOTS button sits just over the edge).
    GameObject* grid =
        Widget("LevelGrid", u, At({0.5f, 1.f}, {0, kGridAboveView}, {kGridWidth, kGridButton + 8}));
    Panel(grid, Color{0.08f, 0.09f, 0.12f, 0.6f}, false);
    auto* layout = grid->AddComponent<LayoutGroup>();
    layout->vertical = false;
    layout->spacing = kGridSpacing;
    layout->paddingLeft = layout->paddingTop = 4.f;
    layout->childControlSize = false;
    layout->fitContent = false;
    cm->levelsParent = grid;
    cm->levelButtonTemplate = LevelButtonTemplate(grid->transform());

    GameObject* lockedPack =
        Widget("PackLocked", u, At({0.5f, 1.f}, {0, kGridAboveView}, {kGridWidth, kGridButton + 8}));
    Panel(lockedPack, Color{0.25f, 0.08f, 0.08f, 0.8f}, false);
    Label("Caption", lockedPack->transform(), At({0.3f, 0.5f}, {0, 0}, {300, 30}),
          "PACK LOCKED: stars earned \xE2\x98\x85", 20.f);
    cm->starsRequieredT =
        Label("Need", lockedPack->transform(), At({0.75f, 0.5f}, {0, 0}, {120, 30}), "", 22.f);
    lockedPack->SetActive(false);
    cm->notEnoughStarsPackPanel = lockedPack;

    // The selected level: stored stars, thresholds, best progress, pack stars, the sandbox toggle.
    GameObject* info = Widget("LevelInfo", u, At({1.f, 0.5f}, {kInfoBesideView, 55}, {300, 260}));
    Panel(info, Color{0.08f, 0.09f, 0.12f, 0.8f});
    Transform* i = info->transform();
    // Every figure has its caption: a new player reads what each number is.
    const Color caption{1.f, 1.f, 1.f, 0.6f};
    cm->starsProgressPreview = StarGroup("BestStars", i, At({0.5f, 1.f}, {0, -22}, {150, 30}));
    Label("ThresholdsCaption", i, At({0.5f, 1.f}, {0, -46}, {280, 18}), "Destroyed for each star", 14.f)
        ->color = caption;
    for (size_t k = 0; k < 3; ++k)
        cm->pregressForStarsT2[k] = Label(
            "Threshold", i, At({0.2f + 0.3f * static_cast<float>(k), 1.f}, {0, -66}, {80, 22}), "", 16.f);
    Label("BestCaption", i, At({0.3f, 1.f}, {0, -94}, {140, 24}), "Best destroyed", 16.f)->color = caption;
    cm->maxProgressT = Label("Best", i, At({0.75f, 1.f}, {0, -94}, {110, 24}), "0.0%", 20.f);
    Label("PackStarsCaption", i, At({0.5f, 1.f}, {0, -120}, {290, 18}), "Stars earned / to earn, per pack",
          14.f)
        ->color = caption;
    const int packs = MapManager::instance ? static_cast<int>(MapManager::instance->mappacks.size()) : 3;
    for (int p = 0; p < packs; ++p)
        cm->packStarsT.push_back(
            Label("PackStars", i,
                  At({(0.5f + static_cast<float>(p)) / static_cast<float>(packs), 1.f}, {0, -140}, {90, 22}),
                  "", 16.f));
    GameObject* available =
        Label("Available", i, At({0.5f, 1.f}, {0, -172}, {260, 24}), "OPEN", 18.f)->gameObject();
    // A locked level: its face covers START, which it shuts (the lock's parent is the button it
    // shuts), with the stars owned and needed.
    Transform* start = view ? view->transform()->Find("StartButton") : nullptr;
    GameObject* locked =
        Widget("Locked", start ? start : i, start ? Fill() : At({0.5f, 1.f}, {0, -172}, {260, 24}));
    Panel(locked, Color{0.32f, 0.1f, 0.1f, 0.97f}, false, "button");
    Label("Caption", locked->transform(), At({0.f, 0.5f}, {70, 0}, {130, 24}), "LOCKED \xE2\x98\x85", 18.f);
    cm->starsLockedT = Label("Need", locked->transform(), At({1.f, 0.5f}, {-50, 0}, {80, 24}), "", 18.f);
    cm->availableLabel = available;
    cm->lockedLabel = locked;
    cm->sandboxModTgl = MakeToggle("SandboxToggle", i, At({0.5f, 0.f}, {0, 30}, {220, 36}), "SANDBOX");
    // As the player left it; a new player starts in the campaign.
    cm->sandboxModTgl->SetIsOnWithoutNotify(PreferenceStore::GetInt(kSandboxKey, 0) != 0);
    cm->sandboxModTgl->onValueChanged.AddListener(
        [](bool on) { PreferenceStore::SetInt(kSandboxKey, on ? 1 : 0); });

    // The selected level's name, under its number, and its mark on the strip.
    if (view) {
        auto* marks = view->AddComponent<LevelViewMarks>();
        marks->levelName =
            Label("LevelName", view->transform(), At({0.5f, 0.5f}, {0, 24}, {300, 20}), "", 17.f);
        marks->levelName->color = Color{1.f, 0.85f, 0.4f, 1.f};
        marks->strip = grid;
    }
}

void BuildHud(Transform* u, CampaignManager* cm, DebriManager* dm, MoneyManager* money) {
    GameObject* hud = Widget("PlayingCanvas", u, Fill());
    hud->AddComponent<RectTransform>();
    Transform* h = hud->transform();
    GameObject* top = Widget("RunPanel", h, At({0.5f, 1.f}, {0, -150}, {420, 46}));
    Panel(top, Color{0.08f, 0.09f, 0.12f, 0.7f}, false);
    cm->starsProgress = StarGroup("RunStars", top->transform(), At({0.f, 0.5f}, {90, 0}, {150, 34}));
    for (size_t k = 0; k < 3; ++k)
        cm->pregressForStarsT[k] =
            Label("Threshold", top->transform(),
                  At({0.f, 0.f}, {40.f + 50.f * static_cast<float>(k), -8}, {50, 16}), "", 12.f);
    Label("CashMark", top->transform(), At({1.f, 0.5f}, {-150, 0}, {30, 40}), "$", 22.f)->color =
        Color{0.45f, 0.9f, 0.45f, 1.f};
    if (money)
        money->moneyEarnedT =
            Label("RunCash", top->transform(), At({1.f, 0.5f}, {-80, 0}, {100, 40}), "0", 22.f);
    // The frame-rate overlay.
    auto* stats = hud->AddComponent<GameStats>();
    stats->fpsT = Label("FPS", h, At({0.f, 0.f}, {60, 20}, {110, 22}), "", 16.f, TextAnchor::MiddleLeft);
    stats->minfpsT =
        Label("MinFPS", h, At({0.f, 0.f}, {180, 20}, {130, 22}), "", 16.f, TextAnchor::MiddleLeft);
    GameObject* finish = MakeButton(
        "FinishLevelButton", h, At({1.f, 0.f}, {-120, 140}, {200, 56}), "FINISH",
        [] {
            if (DebriManager* d = DebriManager::instance) d->FinishLevel();
        },
        26.f);
    finish->GetComponent<Image>()->color = Color{0.2f, 0.55f, 0.2f, 0.95f};
    finish->SetActive(false);
    if (dm) dm->finishLevelBtn = finish;
    hud->AddComponent<HudElement>();
    hud->SetActive(false);
    cm->playingCanvas = hud;
}

void BuildEndScreen(Transform* u, CampaignManager* cm, MoneyManager* money) {
    GameObject* end = Widget("EndLevelCanvas", u, Fill());
    Panel(end, Color{0.f, 0.f, 0.f, 0.55f});
    GameObject* panel = Widget("EndPanel", end->transform(), At({0.5f, 0.5f}, {0, 0}, {560, 420}));
    Panel(panel, kBoxColor, true, "panel");
    Transform* p = panel->transform();
    cm->levelT = Label("Title", p, At({0.5f, 1.f}, {0, -30}, {400, 40}), "LEVEL 1", 30.f);
    Text* done = Label("Completed", p, At({0.5f, 1.f}, {0, -72}, {400, 40}), "LEVEL COMPLETE", 28.f);
    done->color = Color{0.45f, 0.95f, 0.45f, 1.f};
    Text* failed = Label("Failed", p, At({0.5f, 1.f}, {0, -72}, {400, 40}), "NOT ENOUGH DESTROYED", 28.f);
    failed->color = Color{1.f, 0.4f, 0.35f, 1.f};
    cm->levelCompleted = done->gameObject();
    cm->levelFailed = failed->gameObject();
    GameObject* solo = Widget("Solo", p, Fill());
    Transform* s = solo->transform();
    GameObject* stars = Widget("Stars", s, At({0.5f, 1.f}, {0, -150}, {400, 90}));
    Label("RunCaption", stars->transform(), At({0.25f, 1.f}, {0, -12}, {160, 22}), "This run", 18.f);
    cm->levelEndStars = StarGroup("RunStars", stars->transform(), At({0.25f, 0.f}, {0, 30}, {150, 40}));
    Label("BestCaption", stars->transform(), At({0.75f, 1.f}, {0, -12}, {160, 22}), "Best", 18.f);
    // The run's strip is the star group (its parent); the record strip sits beside it.
    cm->levelEndRecordStars =
        StarGroup("BestStars", stars->transform(), At({0.75f, 0.f}, {0, 30}, {150, 40}));
    cm->levelEndStars->transform()->parent()->SetParent(stars->transform(), true);
    cm->starsCompletionReqPanel = stars;
    Label("CashMark", s, At({0.5f, 1.f}, {-90, -220}, {30, 40}), "$", 26.f)->color =
        Color{0.45f, 0.9f, 0.45f, 1.f};
    if (money) {
        money->moneyEarnedEndLevelT = Label("Cash", s, At({0.5f, 1.f}, {0, -220}, {150, 40}), "+ 0", 26.f);
        GameObject* dbl = MakeButton("DoubleButton", s, At({0.5f, 1.f}, {150, -220}, {110, 44}), "x2", [] {
            if (MoneyManager* m = MoneyManager::instance) m->DoubleRunRevenue();
        });
        money->multiplyRunRevT =
            Label("DoubleCash", dbl->transform(), At({0.5f, 0.f}, {0, -12}, {110, 18}), "", 14.f);
        dbl->SetActive(false);
        money->multiplyRunRevBut = dbl;
    }
    cm->endLevelCanvasSolo = solo;
    GameObject* mp = Widget("Multiplayer", p, Fill());
    Label("Waiting", mp->transform(), At({0.5f, 0.5f}, {0, 0}, {400, 30}), "Back to the room", 20.f);
    mp->SetActive(false);
    cm->endLevelCanvasMP = mp;
    MakeButton("RetryButton", p, At({0.f, 0.f}, {100, 40}, {160, 50}), "RETRY",
               [] { WithCampaign(&CampaignManager::RetryLevel); });
    GameObject* next = MakeButton("NextLevelButton", p, At({1.f, 0.f}, {-100, 40}, {160, 50}), "NEXT",
                                  [] { WithCampaign(&CampaignManager::NextLevel); });
    cm->nextLvlBtn = next->GetComponent<Button>();
    MakeButton("BackButton", p, At({0.5f, 0.f}, {0, 40}, {160, 50}), "BACK", BackToLevelSelect);
    end->AddComponent<ModalScreen>();
    end->SetActive(false);
    cm->endLevelCanvas = end;
}

GameObject* FindUnder(GameObject* root, const char* name) {
    if (!root) return nullptr;
    for (Transform* t : root->GetComponentsInChildren<Transform>(true))
        if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
}

// The level-select panels the preview keeps the structure clear of.
void BuildPreviewFraming(const CampaignSceneLinks& links, CampaignManager* cm) {
    GameObject* cam = links.player ? FindUnder(links.player, "MapPreviewCam") : nullptr;
    if (!cam) return;
    auto* framing = cam->AddComponent<MapPreviewCamera>();
    framing->panels = {links.levelView, cm->levelsParent, cm->notEnoughStarsPackPanel};
    if (GameObject* info = FindUnder(links.levelView, "LevelInfo")) framing->panels.push_back(info);
    if (GameObject* progress = FindUnder(links.interface, "ProgressBig")) framing->panels.push_back(progress);
    if (MoneyManager* m = links.weapons ? links.weapons->GetComponent<MoneyManager>() : nullptr)
        framing->panels.push_back(m->moneyCanvas);
}

// Keys and pad on the menus, the topmost showing screen first.
void BuildMenuFocus(const CampaignSceneLinks& links, CampaignManager* cm, GameObject* picker) {
    GameObject* root = cm->gameObject();
    auto* nav = root->AddComponent<FocusNavigator>();
    root->AddComponent<MenuKeys>();
    auto pressOn = [](GameObject* screen, const char* button) -> std::function<void()> {
        GameObject* b = FindUnder(screen, button);
        if (!b) return {};
        Ref<Button> ref(b->GetComponent<Button>());
        return [ref] {
            if (Button* btn = ref.get()) btn->Press();
        };
    };
    GameObject* u = links.interface;
    // Escape on the pause menu and the settings belongs to the desktop controls.
    for (const char* name : {"SettingsScreen", "PauseMenu", "MP_PauseMenu"})
        if (GameObject* s = FindUnder(u, name)) nav->screens.push_back({s, nullptr, {}});
    GameObject* end = cm->endLevelCanvas.get();
    if (end) nav->screens.push_back({end, FindUnder(end, "NextLevelButton"), pressOn(end, "BackButton")});
    if (GameObject* w = FindUnder(u, "WeaponsScreen"))
        nav->screens.push_back({w, nullptr, pressOn(w, "WeaponsBackButton")});
    if (picker)
        nav->screens.push_back(
            {picker, FindUnder(picker, "PickerStartButton"), pressOn(picker, "PickerBackButton")});
    // Escape opens and closes the level menu (the desktop controls), like the pause menu.
    if (GameObject* menu = FindUnder(u, "LevelMenu"))
        nav->screens.push_back({menu, FindUnder(menu, "BackButton"), {}});
    if (GameObject* view = links.levelView)
        nav->screens.push_back({view, FindUnder(view, "StartButton"), {}});
    // FINISH over play: Enter or A ends the level.
    if (DebriManager* dm = links.debrisManager ? links.debrisManager->GetComponent<DebriManager>() : nullptr)
        if (GameObject* finish = dm->finishLevelBtn.get())
            nav->screens.push_back({finish, finish, {}, false});
}

}  // namespace

GameObject* BuildCampaignScene(const CampaignSceneLinks& links) {
    GameObject* root = GameObject::Create("Campaign");
    root->SetActive(false);
    auto* cm = root->AddComponent<CampaignManager>();
    Transform* u = links.interface->transform();
    DebriManager* dm = links.debrisManager ? links.debrisManager->GetComponent<DebriManager>() : nullptr;
    MoneyManager* money = links.weapons ? links.weapons->GetComponent<MoneyManager>() : nullptr;
    BuildLevelInfo(u, links.levelView, cm);
    BuildHud(u, cm, dm, money);
    BuildEndScreen(u, cm, money);
    cm->campaignCanvas = links.levelView;
    cm->mobileControls = links.controls;

    // The weapon set-up: its START begins play instead of starting the level again.
    GameObject* picker = FindUnder(links.interface, "WeaponPicker");
    cm->weaponPickerCanvas = picker;
    if (GameObject* start = FindUnder(picker, "PickerStartButton")) {
        Button* b = start->GetComponent<Button>();
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([] { WithCampaign(&CampaignManager::StartCampaign); });
    }
    if (GameObject* back = FindUnder(picker, "PickerBackButton"))
        back->GetComponent<Button>()->onClick.AddListener(BackToLevelSelect);
    // The in-play screen lies under the set-up and the end screen; the balance over all of them.
    if (picker) cm->playingCanvas->transform()->SetSiblingIndex(picker->transform()->GetSiblingIndex());
    if (money && money->moneyCanvas) money->moneyCanvas->transform()->SetSiblingIndex(u->childCount() - 1);
    if (links.weapons && cm->endLevelCanvas) AddBalanceMenu(links.weapons, cm->endLevelCanvas.get());
    if (GameObject* run = FindUnder(links.interface, "RunPanel"); run && picker) {
        auto* hide = root->AddComponent<HiddenUnder>();
        hide->target = run;
        hide->cover = picker;
    }
    // A disabled START is drawn see-through: its caption would show under the locked face.
    if (GameObject* locked = cm->lockedLabel.get())
        if (Transform* start = locked->transform()->parent(); start && start->childCount() > 0) {
            auto* hide = root->AddComponent<HiddenUnder>();
            hide->target = start->GetChild(0)->gameObject();
            hide->cover = locked;
        }

    BuildPreviewFraming(links, cm);
    BuildMenuFocus(links, cm, picker);

    // The level view's START goes through the campaign (lock, set-up, sandbox).
    MapManager::campaign.RegenerateLevels = [](int pack) {
        if (CampaignManager* c = CampaignManager::instance) c->RegenerateLevels(pack);
    };
    MapManager::campaign.RefreshLevelStats = [] { WithCampaign(&CampaignManager::RefreshLevelStats); };
    MapManager::campaign.StartLevel = [](int level) {
        if (CampaignManager* c = CampaignManager::instance) c->StartLevel(level);
    };
    PlayerController::modes.campaignMode = [] {
        return CampaignManager::instance && CampaignManager::instance->isCampaignMode();
    };
    MoneyManager::link.campaignLevel = PlayerController::modes.campaignMode;
    return root;
}

// ---------------------------------------------------------------- runner hooks

namespace {
Status NeedCampaign() {
    if (!CampaignManager::instance) return Fail("there is no campaign manager");
    return Status();
}
// The campaign screen in front, as a player would name it.
std::string ShowingScreen(const CampaignManager& cm) {
    auto on = [](const Ref<GameObject>& g) { return g && g->activeInHierarchy(); };
    if (on(cm.endLevelCanvas)) return "end";
    if (on(cm.weaponPickerCanvas)) return "weapon_setup";
    if (on(cm.playingCanvas)) return on(cm.campaignCanvas) ? "playing_under_level_select" : "playing";
    if (on(cm.campaignCanvas)) return "level_select";
    return "none";
}

}  // namespace

void RegisterCampaignRunnerHooks() {
    RegisterScenarioAction("start_campaign", {}, [](const ScenarioStep&) -> Status {
        if (Status s = NeedCampaign(); !s) return s;
        CampaignManager::instance->StartCampaign();
        return Status();
    });
    RegisterScenarioAction("finish_level", {}, [](const ScenarioStep&) -> Status {
        if (!DebriManager::instance) return Fail("there is no debris manager");
        if (CampaignManager* c = CampaignManager::instance; c && !c->levelInPlay())
            return Fail(
                "no level is in play: a level ends once per start (start_level, retry or next_level)");
        DebriManager::instance->FinishLevel();
        return Status();
    });
    RegisterScenarioAction("retry", {}, [](const ScenarioStep&) -> Status {
        if (Status s = NeedCampaign(); !s) return s;
        CampaignManager::instance->RetryLevel();
        return Status();
    });
    RegisterScenarioAction("next_level", {}, [](const ScenarioStep&) -> Status {
        if (Status s = NeedCampaign(); !s) return s;
        CampaignManager::instance->NextLevel();
        return Status();
    });
    RegisterScenarioAction(
        "sandbox", {"on"},
        [](const ScenarioStep& step) -> Status {
            bool on = false;
            if (Status s = step.ReadBool("on", on); !s) return s;
            if (Status s = NeedCampaign(); !s) return s;
            if (Toggle* t = CampaignManager::instance->sandboxModTgl.get()) t->SetIsOn(on);
            return Status();
        },
        [](const ScenarioStep& step) { return step.CheckBool("on"); });
    RegisterReportSection("campaign", [] {
        const CampaignManager* cm = CampaignManager::instance;
        if (!cm) return nlohmann::json(nullptr);
        return nlohmann::json{
            {"pack", cm->curpack},
            {"level", cm->curLevel},
            {"stars_run", cm->MapStarsThisRun()},
            {"stars_stored",
             PreferenceStore::GetInt(CampaignManager::StarsKey(cm->curpack, cm->curLevel), 0)},
            {"tries", PreferenceStore::GetInt(CampaignManager::TriesKey(cm->curpack, cm->curLevel), 0)},
            {"playing", cm->playingCampaign},
            {"sandbox", !cm->isCampaignMode()},
            {"total_stars", PreferenceStore::GetInt("TotalStars", 0)},
            {"screen", ShowingScreen(*cm)},
            {"level_open", cm->LevelValid(cm->curLevel)},
            {"pack_stars", cm->GetPackStars(cm->curpack)},
            {"best_progress", cm->maxProgress()}};
    });
}

}  // namespace demolab
