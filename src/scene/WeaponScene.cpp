/*
 * Builds the weapon menus, slot bar and balance panel from code and wires them to the managers
 * that run them. BuildWeaponScene makes an inactive root, loads the guns, then lets the screen
 * builders create their widgets and leave references in a Screens value. Those references are
 * copied into MoneyManager, Weaponry and SlotsWeaponry, so the screens must be built before the
 * managers are filled. List items are templates whose children are found by index, which makes the
 * order of creation part of the layout. Once the root is awake, MenuBalance shows or hides the
 * balance to match the open menus.
 */
#include "scene/WeaponScene.h"

#include <string>
#include <vector>

#include "destruction/DebriManager.h"
#include "game/Catalogue.h"
#include "game/MapManager.h"
#include "game/MoneyManager.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/ScrollRect.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "scene/SceneWidgets.h"
#include "weapons/DesktopWeaponKeys.h"
#include "weapons/GunCatalogue.h"
#include "weapons/PlayerShooting.h"
#include "weapons/SlotsWeaponry.h"
#include "weapons/Weaponry.h"

namespace demolab {

using namespace ui;

namespace {

// The colours carry meaning across the screens: orange for bar fills, shot counts and fire power,
// green for cash, gold for stars.
const Color kFillColor{0.95f, 0.6f, 0.15f, 1.f};
const Color kBarBack{1.f, 1.f, 1.f, 0.12f};
const Color kLockColor{0.02f, 0.02f, 0.04f, 0.78f};
const Color kStarColor{1.f, 0.84f, 0.2f, 1.f};
const Color kCashColor{0.55f, 0.95f, 0.45f, 1.f};

// The widgets inside an item use fixed offsets, so a new height means checking them too. In the
// 116-high item the 84-high icon, centred 8 below the middle, spans 8 to 92 from the bottom.
constexpr float kUpgradeItemHeight = 116.f;
constexpr float kPickerItemHeight = 96.f;
constexpr float kSlotHeight = 84.f;
// Serves both as object names and as captions. The item templates loop over exactly three entries.
const char* const kParamNames[] = {"Radius", "Force", "Duration"};

// A scroll list: the frame clips and scrolls, the content grows with the items.
GameObject* ScrollList(const char* name, Transform* parent, const Rect& r, GameObject*& content) {
    // Returns the frame and hands the content back through the reference, since callers put their
    // items under the content and not under the frame.
    GameObject* frame = Widget(name, parent, r);
    Panel(frame, Color{0.f, 0.f, 0.f, 0.25f}, true, "round");
    auto* scroll = frame->AddComponent<ScrollRect>();
    // Stretched along the top edge with no height of its own; the height has to be set as items
    // are added.
    content = Widget("Content", frame->transform(), {{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}});
    if (auto* rt = content->GetComponent<RectTransform>()) {
        // The rect came with a centred pivot. Moving it to the top edge makes added height extend
        // downwards instead of both ways.
        rt->pivot = {0.5f, 1.f};
        scroll->content = rt;
    }
    return frame;
}

// An item stretched across its list, placed by the catalogue from the top.
GameObject* ListItem(const char* name, Transform* content, float height) {
    // With stretched anchors the -16 is taken off the list's width, which leaves 8 units free on
    // both sides.
    GameObject* item = Widget(name, content, {{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {-16.f, height}});
    Panel(item, Color{0.12f, 0.14f, 0.19f, 0.95f}, false, "round");
    return item;
}

GameObject* IconHolder(Transform* parent, const Rect& r) {
    GameObject* icon = Widget("Icon", parent, r);
    Panel(icon, Color{0.2f, 0.23f, 0.3f, 1.f}, false, "round");
    return icon;
}

// A fill bar: child 0 the fill (0.2 per level), then the caption and the value.
GameObject* Bar(Transform* parent, const char* name, const Rect& r, const char* caption, bool withValue) {
    GameObject* row = Widget(name, parent, r);
    // The fill takes the lower 35% of the row and the texts the rest: in a 40-high row that is 14
    // for the fill and 26 above it.
    GameObject* fill = Widget("Fill", row->transform(), {{0.f, 0.f}, {1.f, 0.35f}, {0.f, 0.f}, {0.f, 0.f}});
    Image* img = Panel(fill, kFillColor, false);
    img->fillMethod = ImageFill::Horizontal;
    img->fillAmount = 0.f;
    // A child of the fill rather than of the row, so that the row keeps its indexes: 0 fill, 1
    // caption, 2 value.
    GameObject* back = Widget("Back", fill->transform(), Fill());
    Panel(back, kBarBack, false);
    back->transform()->SetSiblingIndex(0);
    Label("Caption", row->transform(), {{0.f, 0.35f}, {0.6f, 1.f}, {0.f, 0.f}, {0.f, 0.f}}, caption, 16.f,
          TextAnchor::MiddleLeft);
    // Rows built without a value have two children, so index 2 must not be read on them.
    if (withValue)
        Label("Value", row->transform(), {{0.6f, 0.35f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}}, "", 17.f,
              TextAnchor::MiddleRight);
    return row;
}

// The upgrade-list item, in the layout the catalogue addresses by index.
GameObject* UpgradeItemTemplate(Transform* content) {
    // The numbers at the line ends are child indexes and follow from the order of creation. A
    // widget inserted between two others shifts those behind it; a new one belongs after the name.
    GameObject* item = ListItem("WeaponItem", content, kUpgradeItemHeight);
    Transform* t = item->transform();
    IconHolder(t, At({0.f, 0.5f}, {62.f, -8.f}, {96.f, 84.f}));                                         // 0
    GameObject* rows = Widget("Params", t, {{0.f, 0.f}, {1.f, 1.f}, {0.f, -10.f}, {0.f, -30.f}});       // 1
    // Has the same rect as the bars' holder, so equal offsets line up and button r sits under bar
    // r.
    GameObject* buttons = Widget("Upgrades", t, {{0.f, 0.f}, {1.f, 1.f}, {0.f, -10.f}, {0.f, -30.f}});  // 2
    for (int r = 0; r < 3; ++r) {
        // Columns start at 130, 380 and 630. Adding 80 gives the centre of a 160-wide bar, so the
        // first spans 130 to 290.
        const float x = 130.f + 250.f * static_cast<float>(r);
        Bar(rows->transform(), kParamNames[r], At({0.f, 0.5f}, {x + 80.f, 10.f}, {160.f, 40.f}),
            kParamNames[r], true);
        // Spans -41 to -11 about the middle while the bar above spans -10 to 30, so the two do not
        // overlap. It is built with no text and no listener.
        GameObject* b = MakeButton("UpgradeButton", buttons->transform(),
                                   At({0.f, 0.5f}, {x + 80.f, -26.f}, {160.f, 30.f}), "", {}, 15.f);
        // The Image is there without a test because MakeButton puts a Panel on the object it
        // returns.
        b->GetComponent<Image>()->sprite = "button";
        // Child 0 is the price label: the caption the button builder made.
        if (Text* cap = b->transform()->GetChild(0)->gameObject()->GetComponent<Text>())
            cap->color = kCashColor;
    }
    // Made after the icon, bars and buttons so that it lies over them, and its panel takes input,
    // which keeps the upgrade buttons from being pressed while it is active. The name is made
    // later still and stays readable on top.
    GameObject* lock = Widget("Lock", t, Fill());  // 3
    Panel(lock, kLockColor, true, "round");
    GameObject* unlock = MakeButton("UnlockButton", lock->transform(),
                                    At({1.f, 0.5f}, {-110.f, -8.f}, {180.f, 48.f}), "", {}, 22.f);
    unlock->GetComponent<Image>()->sprite = "button";
    unlock->GetComponent<Image>()->color = Color{0.55f, 0.42f, 0.08f, 0.95f};
    if (Text* cap = unlock->transform()->GetChild(0)->gameObject()->GetComponent<Text>())
        cap->color = kStarColor;
    // Added after the caption, so the caption remains child 0 of the unlock button.
    Label("StarMark", unlock->transform(), At({0.f, 0.5f}, {26.f, 0.f}, {40.f, 40.f}), "\xE2\x98\x85", 26.f)
        ->color = kStarColor;
    Label("Locked", lock->transform(), At({0.5f, 0.5f}, {0.f, -8.f}, {400.f, 40.f}),
          "LOCKED  \xC2\xB7  unlock with stars", 20.f);
    Label("Name", t, {{0.f, 1.f}, {1.f, 1.f}, {14.f, -14.f}, {-28.f, 24.f}}, "", 19.f,
          TextAnchor::MiddleLeft);  // 4
    return item;
}

// Differs from the upgrade item in its indexes: there is no lock layer, the shop is child 2 and
// the name child 3. The shop's own children are numbered in the same way, as 2/0 to 2/3.
GameObject* PickerItemTemplate(Transform* content) {
    GameObject* item = ListItem("PickerItem", content, kPickerItemHeight);
    Transform* t = item->transform();
    IconHolder(t, At({0.f, 0.5f}, {52.f, -6.f}, {80.f, 70.f}));                                   // 0
    GameObject* rows = Widget("Params", t, {{0.f, 0.f}, {1.f, 1.f}, {0.f, -8.f}, {0.f, -24.f}});  // 1
    // Centres fall at 160, 280 and 400; with a width of 110 that leaves 10 between neighbouring
    // bars.
    for (int r = 0; r < 3; ++r)
        Bar(rows->transform(), kParamNames[r],
            At({0.f, 0.5f}, {160.f + 120.f * static_cast<float>(r), 0.f}, {110.f, 36.f}), kParamNames[r],
            false);
    GameObject* shop = Widget("Shots", t, Fill());  // 2
    Transform* s = shop->transform();
    Label("Amount", s, At({1.f, 0.5f}, {-190.f, -6.f}, {60.f, 40.f}), "0", 26.f);                      // 2/0
    Label("Spent", s, At({1.f, 0.5f}, {-190.f, -36.f}, {90.f, 20.f}), "0", 14.f)->color = kFillColor;  // 2/1
    // Offsets count from the right edge: remove spans -294 to -230, the amount -220 to -160 and
    // add -144 to -80. The small price label goes in after the built caption, so it is child 1 of
    // its button.
    GameObject* rem =
        MakeButton("RemoveButton", s, At({1.f, 0.5f}, {-262.f, -6.f}, {64.f, 56.f}), "-", {}, 30.f);  // 2/2
    Label("Refund", rem->transform(), At({0.5f, 0.f}, {0.f, -10.f}, {64.f, 18.f}), "", 13.f)->color =
        kCashColor;
    GameObject* add =
        MakeButton("AddButton", s, At({1.f, 0.5f}, {-112.f, -6.f}, {64.f, 56.f}), "+", {}, 30.f);  // 2/3
    Label("Cost", add->transform(), At({0.5f, 0.f}, {0.f, -10.f}, {64.f, 18.f}), "", 13.f)->color =
        kFillColor;
    for (GameObject* b : {rem, add}) b->GetComponent<Image>()->sprite = "button";
    Label("Name", t, {{0.f, 1.f}, {1.f, 1.f}, {14.f, -12.f}, {-28.f, 20.f}}, "", 17.f,
          TextAnchor::MiddleLeft);  // 3
    return item;
}

// The balance shows whenever a menu that spends it or leads to it is open.
class MenuBalance : public Component {
    DEMOLAB_COMPONENT(MenuBalance)
  public:
    // Switched by LateUpdate, which does nothing while this is empty.
    Ref<GameObject> panel;
    // Filled by BuildWeaponScene and extended by AddBalanceMenu. Empty entries are allowed and
    // count as closed.
    std::vector<Ref<GameObject>> menus;
    // Polls the menus instead of being told of changes, so the balance follows however a menu was
    // opened or closed.
    void LateUpdate() override {
        GameObject* p = panel.get();
        if (!p) return;
        bool open = false;
        for (const Ref<GameObject>& m : menus) open = open || (m && m->activeInHierarchy());
        // Keeps the panel last among its siblings while it shows, so that screens added later do
        // not cover it. The index is compared first, so nothing moves when it is already last:
        // with 6 siblings that is index 5.
        if (open && p->transform()->parent() &&
            p->transform()->GetSiblingIndex() != p->transform()->parent()->childCount() - 1)
            p->transform()->SetSiblingIndex(p->transform()->parent()->childCount() - 1);
        // Acts on a change of state only. Opening goes through MoneyManager when there is one;
        // closing, or opening without a manager, switches the panel directly.
        if (open != p->activeSelf()) {
            if (open && MoneyManager::instance)
                MoneyManager::instance->ShowMoneyCanvas();
            else
                p->SetActive(open);
        }
    }
};

// A level started without the campaign (no campaign manager in the scene) gets the sandbox bar.
void ArmStartedLevel() {
    // Either manager may be absent, in which case its step is skipped.
    if (Weaponry* w = Weaponry::instance) w->WeaponsToSlots();
    if (MoneyManager* m = MoneyManager::instance) m->HideMoneyCanvas();
}

// Carries what the screen builders made over to BuildWeaponScene, which copies it into the
// managers. It lives only as long as that call.
struct Screens {
    Ref<GameObject> weapons, picker, balance;
    Ref<Text> cash, stars, firePower;
    Ref<GameObject> upgradeTmpl, pickerTmpl, startBtn;
};

// Cash and stars, shown with the menus.
GameObject* BalancePanel(Transform* u, Screens& s) {
    // Covers 9 to 59 units below the top edge and takes no input, so it does not block what lies
    // under it.
    GameObject* panel = Widget("BalancePanel", u, At({0.5f, 1.f}, {0.f, -34.f}, {300.f, 50.f}));
    Panel(panel, kPanelColor, false, "round");
    Transform* p = panel->transform();
    Label("CashMark", p, At({0.f, 0.5f}, {26.f, 0.f}, {30.f, 40.f}), "$", 24.f)->color = kCashColor;
    s.cash =
        Label("Cash", p, At({0.f, 0.5f}, {90.f, 0.f}, {100.f, 40.f}), "0k", 24.f, TextAnchor::MiddleLeft);
    Label("StarMark", p, At({0.5f, 0.5f}, {30.f, 0.f}, {30.f, 40.f}), "\xE2\x98\x85", 26.f)->color =
        kStarColor;
    s.stars =
        Label("Stars", p, At({0.5f, 0.5f}, {95.f, 0.f}, {100.f, 40.f}), "0", 24.f, TextAnchor::MiddleLeft);
    return panel;
}

// The full-size dim layer takes input and so shields what is behind the screen; the actual box is
// its child.
void BuildWeaponsScreen(Transform* u, Screens& s) {
    GameObject* screen = Widget("WeaponsScreen", u, Fill());
    Panel(screen, Color{0.f, 0.f, 0.f, 0.6f});
    GameObject* panel =
        Widget("WeaponsPanel", screen->transform(), At({0.5f, 0.5f}, {0.f, -20.f}, {1040.f, 600.f}));
    Panel(panel, kPanelColor, true, "panel");
    Transform* p = panel->transform();
    Label("Title", p, At({0.5f, 1.f}, {0.f, -30.f}, {500.f, 44.f}), "WEAPONS", 32.f);
    Label("Hint", p, At({0.5f, 1.f}, {0.f, -62.f}, {900.f, 24.f}),
          "Upgrades cost cash, unlocks cost stars. Each parameter has five upgrades.", 16.f)
        ->color = Color{1, 1, 1, 0.7f};
    GameObject* content = nullptr;
    // In the 600-high panel the list is 420 high and sits 10 above the middle, from 100 to 520.
    // That clears the back button, which ends at 58, and the hint, which begins at 526.
    ScrollList("UpgradeList", p, {{0.f, 0.f}, {1.f, 1.f}, {0.f, 10.f}, {-40.f, -180.f}}, content);
    s.upgradeTmpl = UpgradeItemTemplate(content->transform());
    // The button's action outlives this function, so it holds its own Ref and tests it before use.
    Ref<GameObject> ref(screen);
    MakeButton("WeaponsBackButton", p, At({0.5f, 0.f}, {0.f, 34.f}, {220.f, 48.f}), "BACK", [ref] {
        if (ref) ref->SetActive(false);
    });
    screen->AddComponent<ModalScreen>();
    // Hidden once its children are in place; the WEAPONS button of the level view shows it again.
    screen->SetActive(false);
    s.weapons = screen;
}

void BuildPickerScreen(Transform* u, Screens& s) {
    GameObject* screen = Widget("WeaponPicker", u, Fill());
    Panel(screen, Color{0.f, 0.f, 0.f, 0.6f});
    GameObject* panel =
        Widget("PickerPanel", screen->transform(), At({0.5f, 0.5f}, {0.f, -20.f}, {820.f, 600.f}));
    Panel(panel, kPanelColor, true, "panel");
    Transform* p = panel->transform();
    Label("Title", p, At({0.5f, 1.f}, {0.f, -30.f}, {500.f, 44.f}), "CHOOSE YOUR SHOTS", 30.f);
    Label("FirePowerCaption", p, At({0.5f, 1.f}, {-70.f, -68.f}, {200.f, 30.f}), "Fire power", 20.f)->color =
        kFillColor;
    s.firePower = Label("FirePower", p, At({0.5f, 1.f}, {70.f, -68.f}, {120.f, 30.f}), "0/50", 24.f);
    GameObject* content = nullptr;
    // Ten units shorter than the upgrade list because the fire power line needs room: it ends 83
    // below the top edge and the list starts at 85.
    ScrollList("PickerList", p, {{0.f, 0.f}, {1.f, 1.f}, {0.f, 10.f}, {-40.f, -190.f}}, content);
    s.pickerTmpl = PickerItemTemplate(content->transform());
    Ref<GameObject> ref(screen);
    MakeButton("PickerBackButton", p, At({0.f, 0.f}, {130.f, 34.f}, {200.f, 48.f}), "BACK", [ref] {
        if (ref) ref->SetActive(false);
    });
    // START begins play with the bought shots; the campaign binds it.
    GameObject* start =
        MakeButton("PickerStartButton", p, At({1.f, 0.f}, {-130.f, 34.f}, {200.f, 48.f}), "START", [ref] {
            if (ref) ref->SetActive(false);
        });
    start->GetComponent<Image>()->color = Color{0.2f, 0.55f, 0.2f, 0.95f};
    s.startBtn = start;
    screen->AddComponent<ModalScreen>();
    screen->SetActive(false);
    s.picker = screen;
}

// The slot bar: the picked weapon (icon, name, shots) opens the list of slots.
SlotsWeaponry* BuildSlotBar(GameObject* root, Transform* controls) {
    // The component sits on the weapons root while its widgets sit under the controls, so hiding
    // the controls hides the bar without switching the component off.
    auto* slots = root->AddComponent<SlotsWeaponry>();
    GameObject* btn = MakeButton(
        "SlotsButton", controls, At({0.f, 1.f}, {75.f, -130.f}, {130.f, 104.f}), "",
        [] {
            // Looked up when pressed, so the button holds no pointer to the component and does
            // nothing when there is none.
            if (SlotsWeaponry* s = SlotsWeaponry::instance) s->ShowSlots();
        },
        14.f);
    btn->GetComponent<Image>()->sprite = "button";
    Transform* b = btn->transform();
    // The button's caption (child 0) reads the picked gun's name at the bottom.
    if (auto* rt = b->GetChild(0)->gameObject()->GetComponent<RectTransform>()) {
        // MakeButton stretched the caption over the whole button. This turns it into a strip 22
        // high, from 2 to 24 above the bottom edge, which leaves the icon's area free.
        rt->anchorMin = {0.f, 0.f};
        rt->anchorMax = {1.f, 0.f};
        rt->sizeDelta = {0.f, 22.f};
        rt->anchoredPosition = {0.f, 13.f};
    }
    // Renamed because IconHolder calls its object "Icon" wherever it is used.
    IconHolder(b, At({0.5f, 1.f}, {0.f, -40.f}, {64.f, 60.f}))->set_name("PickedIcon");
    Label("PickedShots", b, At({1.f, 1.f}, {-20.f, -16.f}, {36.f, 24.f}), "", 18.f)->color = kFillColor;
    // The list opens in the button's place and grows down from its top edge; the slot bar sizes it
    // (at most 600 high, which fits under the top row on a phone-sized and a desktop window).
    GameObject* content = nullptr;
    GameObject* frame =
        ScrollList("SlotList", controls, At({0.f, 1.f}, {80.f, -78.f}, {140.f, 400.f}), content);
    // The button is centred at -130 and 104 high, so its top edge is at -78, the list's own
    // position. With the pivot at the top the 400-high list runs from -78 to -478; a centred pivot
    // would push half of it above that edge.
    if (auto* rt = frame->GetComponent<RectTransform>()) rt->pivot = {0.5f, 1.f};
    // The children's order counts here as well: amount 0, icon 1.
    GameObject* tmpl = Widget("SlotTemplate", content->transform(),
                              {{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {-12.f, kSlotHeight}});
    Panel(tmpl, kButtonColor, true, "button");
    tmpl->AddComponent<Button>();
    Label("Amount", tmpl->transform(), At({1.f, 1.f}, {-18.f, -14.f}, {34.f, 22.f}), "", 18.f)->color =
        kFillColor;                                                              // 0
    IconHolder(tmpl->transform(), At({0.5f, 0.5f}, {-8.f, 0.f}, {70.f, 66.f}));  // 1
    slots->showSlotsBtn = btn;
    slots->slotTemplate = tmpl;
    slots->scrollRect = frame->GetComponent<RectTransform>();
    // The desktop keys, under the button and hidden with it while the list is open.
    Label("SlotKeys", b, At({0.5f, 0.f}, {0.f, -13.f}, {170.f, 20.f}), "1-9 / wheel: weapon", 14.f)->color =
        Color{1, 1, 1, 0.65f};
    return slots;
}

}  // namespace

// `links.interface` is used untested and must be given. The player, controls, level view and map
// manager may be null, and their parts are then left out.
GameObject* BuildWeaponScene(const WeaponSceneLinks& links) {
    GameObject* root = GameObject::Create("Weapons");
    // Inactive before any component is added, so the fields set below are in place by the time the
    // caller wakes the root.
    root->SetActive(false);
    GameObject* holder = GameObject::Create("GunTemplates", root->transform());
    holder->SetTemplate(true);
    Result<std::vector<GunPtr>> catalogue = LoadGunCatalogue(FindContentDir(), holder->transform());
    if (!catalogue) Log::Error(catalogue.message() + "; there are no weapons");
    // A failed load leaves an empty list and the rest of the scene is still built. The value is
    // moved out, so `catalogue` must not be read after this.
    std::vector<GunPtr> guns = catalogue ? std::move(catalogue).value() : std::vector<GunPtr>{};

    Transform* u = links.interface->transform();
    Screens s;
    GameObject* balance = BalancePanel(u, s);
    BuildWeaponsScreen(u, s);
    BuildPickerScreen(u, s);
    // The balance stays over the screens that spend it.
    balance->transform()->SetSiblingIndex(u->childCount() - 1);

    auto* money = root->AddComponent<MoneyManager>();
    money->moneyBalanceT = s.cash;
    money->starsBalanceT = s.stars;
    money->moneyCanvas = balance;
    // The link is static and not tied to this root, so the function looks the debris manager up at
    // each call and reports 0 when there is none.
    MoneyManager::link.currentProgress = [] {
        return DebriManager::instance ? DebriManager::instance->mapProgress() : 0.f;
    };
    MoneyManager::link.campaignLevel = PlayerController::modes.campaignMode;

    auto* weaponry = root->AddComponent<Weaponry>();
    weaponry->guns = guns;
    weaponry->weaponItemTemplate = s.upgradeTmpl;
    weaponry->weaponItemCompanyTemplate = s.pickerTmpl;
    weaponry->startCampaignBtn = s.startBtn;
    weaponry->firePowerCampaignT = s.firePower;

    SlotsWeaponry* slots = nullptr;
    if (MobileControls* mc = links.controls) {
        slots = BuildSlotBar(root, mc->transform());
        slots->fireBut = mc->fireBtn;
        slots->detonateBut = mc->detonateBtn;
        mc->levelWeaponryBtn = slots->showSlotsBtn;
        // The controls get the list's frame rather than its content, so that switching it takes
        // the whole list along.
        mc->levelWeaponryPanel = slots->scrollRect ? slots->scrollRect->gameObject() : nullptr;
    } else {
        // Without touch controls the component still exists, but with no button, list or template
        // set.
        root->AddComponent<SlotsWeaponry>();
    }

    // The collider is found step by step, and a missing part leaves the field as it was. The
    // desktop keys are added even when the player has no PlayerShooting.
    if (GameObject* player = links.player) {
        if (auto* shooting = player->GetComponent<PlayerShooting>()) {
            if (auto* pc = player->GetComponent<PlayerController>())
                if (Transform* body = pc->physBody.get())
                    shooting->physPlayerCollider = body->gameObject()->GetComponent<Collider>();
        }
        player->AddComponent<DesktopWeaponKeys>();
    }

    // The level view: the weapons screen; the balance shows while browsing. The picker opens when a
    // campaign level starts.
    if (GameObject* view = links.levelView) {
        // A copy for the button's action, since `s` is gone when this function returns.
        Ref<GameObject> w(s.weapons);
        MakeButton("WeaponsButton", view->transform(), At({0.f, 0.f}, {75.f, 28.f}, {120.f, 44.f}), "WEAPONS",
                   [w] {
                       if (w) w->SetActive(true);
                       if (MoneyManager* m = MoneyManager::instance) m->ShowMoneyCanvas();
                   });
    }
    auto* menuBalance = root->AddComponent<MenuBalance>();
    menuBalance->panel = balance;
    // A null level view is harmless here, as LateUpdate counts an empty entry as closed.
    menuBalance->menus = {links.levelView, s.weapons, s.picker};
    // Over the level view and the menus that spend it; not over the settings or the pause menu.
    balance->AddComponent<HudElement>()->shownOver = {s.weapons, s.picker};
    if (auto* mm = links.mapManager ? links.mapManager->GetComponent<MapManager>() : nullptr) {
        mm->onStandaloneStart.AddListener([] { ArmStartedLevel(); });
    }
    return root;
}

// Adds the menu to both lists, which have to agree: `menus` decides when the panel is active,
// `shownOver` names the screens it may show over. A null root, or one without MenuBalance, changes
// nothing.
void AddBalanceMenu(GameObject* weaponsRoot, GameObject* menu) {
    if (MenuBalance* mb = weaponsRoot ? weaponsRoot->GetComponent<MenuBalance>() : nullptr) {
        mb->menus.push_back(menu);
        if (GameObject* panel = mb->panel.get())
            if (auto* hud = panel->GetComponent<HudElement>()) hud->shownOver.push_back(menu);
    }
}

}  // namespace demolab
