/*
 * Builds the ad screens and the another-shot button, then connects ad rewards to the game.
 * BuildAdsScene adds the three service components first, because the builders store the panels,
 * captions and icons they make in the fields of those components. Each screen is filled while
 * active and hidden at the end of its builder. Button and reward callbacks find their target only
 * when they run, through a static instance or a Ref, and skip the call when it is gone.
 */
#include "scene/AdsScene.h"

#include "game/CampaignManager.h"
#include "game/MoneyManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/ModalScreen.h"
#include "player/PlayerController.h"
#include "scene/SceneWidgets.h"
#include "services/AdsManager.h"
#include "services/AnotherShotReward.h"
#include "services/CrossPromo.h"
#include "weapons/WeaponIcon.h"
#include "weapons/Weaponry.h"

namespace demolab {

using namespace ui;

namespace {

// Black at 70 per cent, so what lies behind a screen stays faintly visible; BuildAdPanel replaces
// it with an opaque colour.
const Color kDim{0.f, 0.f, 0.f, 0.7f};

// Returns the first match by name, inactive objects included, since screens are built hidden. A
// null root gives null, so one search can feed the next without a check in between.
GameObject* FindUnder(GameObject* root, const char* name) {
    if (!root) return nullptr;
    for (Transform* t : root->GetComponentsInChildren<Transform>(true))
        if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
}

// A screen of the modal stack: hidden until its owner opens it.
GameObject* Screen(const char* name, Transform* u, bool aboveAll) {
    // The screen is returned still active; each builder hides it once its contents are in place.
    GameObject* s = Widget(name, u, Fill());
    Panel(s, kDim);
    auto* m = s->AddComponent<ModalScreen>();
    m->aboveAll = aboveAll;
    m->closesWithPlay = false;
    return s;
}

// ---- the drawn icons: groups of shapes under an icon's image, shown by sprite name

// A shape over a share of the icon (0 to 1 from its lower left corner).
Image* Part(Transform* group, const char* sprite, Vector2 min, Vector2 max, Color color) {
    // Position and size are zero, so the anchors alone set the rectangle and the shape scales with
    // its icon.
    GameObject* go = Widget("IconPart", group, {min, max, {0.f, 0.f}, {0.f, 0.f}});
    auto* img = go->AddComponent<Image>();
    img->sprite = sprite;
    img->color = color;
    // Shapes take no clicks, so an icon lying on a button does not block it.
    img->raycastTarget = false;
    return img;
}

// One star centred at `c`, its points `size` across: the five-star sprite cut to its first star.
void Star(Transform* group, Vector2 c, float size, Color color) {
    // The sprite spreads five stars over its width, so the rectangle is five sizes wide and the
    // 0.2 fill shows only the first. With c.x 0.5 and size 0.86 it runs from 0.07 to 4.37, and its
    // first fifth, 0.07 to 0.93, is centred on 0.5.
    Image* s = Part(group, "stars", {c.x - size * 0.5f, c.y - size * 0.5f},
                    {c.x + size * 4.5f, c.y + size * 0.5f}, color);
    s->fillMethod = ImageFill::Horizontal;
    s->fillAmount = 0.2f;
}

// The group starts hidden, and its name has to equal the sprite name by which it is later looked
// up.
Transform* IconGroup(Transform* icon, const std::string& name) {
    GameObject* g = Widget(name.c_str(), icon, Fill());
    g->SetActive(false);
    return g->transform();
}

// The icon's own image draws nothing: its groups are the picture.
Image* IconHolder(Transform* parent, const Rect& r) {
    GameObject* holder = Widget("RewardIcon", parent, r);
    auto* img = holder->AddComponent<Image>();
    img->color = Color{0.f, 0.f, 0.f, 0.f};
    img->raycastTarget = false;
    // Only the image component is disabled; the object stays active so that the groups under it
    // can still show.
    img->set_enabled(false);
    return img;
}

// Three stars' worth: a gold star on a darker rim, with a glint.
void BuildStarIcon(Transform* g) {
    // Later shapes cover earlier ones, so the order is rim, star, highlight, glint. The rim runs
    // from -0.04 to 1.04, slightly past the icon's edges.
    Star(g, {0.5f, 0.5f}, 1.08f, Color{0.62f, 0.32f, 0.04f, 1.f});
    Star(g, {0.5f, 0.5f}, 0.86f, Color{1.f, 0.8f, 0.18f, 1.f});
    Star(g, {0.5f, 0.53f}, 0.42f, Color{1.f, 0.92f, 0.55f, 1.f});
    Part(g, "circle", {0.36f, 0.6f}, {0.46f, 0.7f}, Color{1.f, 1.f, 1.f, 0.85f});
}

// Cash: a banknote with a gold coin in front of it.
void BuildCashIcon(Transform* g) {
    // The dark shape comes first and the light one lies 0.04 inside it on each side, which leaves
    // a border. The coin further down does the same, and comes after the note so as to cover its
    // corner.
    Part(g, "round", {0.f, 0.3f}, {0.84f, 0.86f}, Color{0.16f, 0.42f, 0.2f, 1.f});
    Part(g, "round", {0.04f, 0.34f}, {0.8f, 0.82f}, Color{0.3f, 0.66f, 0.34f, 1.f});
    Part(g, "ring", {0.3f, 0.43f}, {0.54f, 0.73f}, Color{0.16f, 0.42f, 0.2f, 1.f});
    Part(g, "circle", {0.44f, 0.02f}, {1.f, 0.58f}, Color{0.66f, 0.42f, 0.06f, 1.f});
    Part(g, "circle", {0.48f, 0.06f}, {0.96f, 0.54f}, Color{1.f, 0.79f, 0.22f, 1.f});
    Part(g, "ring", {0.54f, 0.12f}, {0.9f, 0.48f}, Color{0.8f, 0.55f, 0.1f, 1.f});
    Text* k = Label("Sign", g, {{0.48f, 0.06f}, {0.96f, 0.54f}, {0.f, 0.f}, {0.f, 0.f}}, "k", 20.f);
    k->color = Color{0.5f, 0.3f, 0.02f, 1.f};
}

// Takes the first Text found under the button, so text added to a button must not come ahead of
// its own caption. A null button gives null.
Text* CaptionOf(GameObject* button) {
    return button ? button->GetComponentInChildren<Text>(true) : nullptr;
}

// The two choices differ only in the value given to SetNPA: 0 for personalised, 1 for
// non-personalised. There is no close button, and neither handler hides the panel itself; npaPanel
// gives AdsManager the means to do so.
void BuildConsent(Transform* u, AdsManager* ads) {
    GameObject* s = Screen("ConsentPanel", u, true);
    GameObject* p = Widget("ConsentBox", s->transform(), At({0.5f, 0.5f}, {0, 0}, {600, 340}));
    Panel(p, kBoxColor, true, "panel");
    Transform* t = p->transform();
    Label("Title", t, At({0.5f, 1.f}, {0, -40}, {560, 40}), "ADS IN DEMOLAB", 28.f);
    Label("Line1", t, At({0.5f, 1.f}, {0, -95}, {560, 26}), "Demolab is free and shows a few ads.", 19.f);
    Label("Line2", t, At({0.5f, 1.f}, {0, -125}, {560, 26}),
          "Personalised ads also let us count how the game is played.", 17.f);
    Label("Line3", t, At({0.5f, 1.f}, {0, -152}, {560, 26}), "You can choose either; we ask once.", 17.f);
    MakeButton("PersonalisedButton", t, At({0.5f, 0.f}, {-140, 70}, {260, 64}), "PERSONALISED ADS", [] {
        if (AdsManager* a = AdsManager::instance) a->SetNPA(0);
    });
    MakeButton("NonPersonalisedButton", t, At({0.5f, 0.f}, {140, 70}, {260, 64}), "NON-PERSONALISED", [] {
        if (AdsManager* a = AdsManager::instance) a->SetNPA(1);
    });
    s->SetActive(false);
    ads->npaPanel = s;
}

void BuildOffer(Transform* u, AdsManager* ads) {
    GameObject* s = Screen("RewardedOfferPanel", u, false);
    // Overrides the false set by Screen: of the four screens here, only the offer closes with
    // play.
    s->GetComponent<ModalScreen>()->closesWithPlay = true;
    GameObject* p = Widget("OfferBox", s->transform(), At({0.5f, 0.5f}, {0, 0}, {460, 320}));
    Panel(p, kBoxColor, true, "panel");
    Transform* t = p->transform();
    Label("Title", t, At({0.5f, 1.f}, {0, -36}, {420, 36}), "A GIFT FOR YOU", 28.f);
    ads->rewardImg = IconHolder(t, At({0.5f, 1.f}, {-112, -110}, {68, 68}));
    // Both pictures are built now under the names held in starSprite and cashSprite, so changing
    // those strings afterwards would leave the groups under the old names.
    BuildStarIcon(IconGroup(ads->rewardImg->transform(), ads->starSprite));
    BuildCashIcon(IconGroup(ads->rewardImg->transform(), ads->cashSprite));
    ads->rewardAdOfferT = Label("Amount", t, At({0.5f, 1.f}, {0, -110}, {200, 60}), "+10k", 34.f);
    MakeButton("WatchButton", t, At({0.5f, 0.f}, {0, 100}, {300, 60}), "WATCH AN AD", [] {
        if (AdsManager* a = AdsManager::instance) a->ShowRewardedAdForCashStars();
    });
    // The handler holds a Ref rather than a raw pointer, so a press after the screen is gone does
    // nothing.
    MakeButton("NoThanksButton", t, At({0.5f, 0.f}, {0, 36}, {200, 44}), "NO, THANKS",
               [go = Ref<GameObject>(s)] {
                   if (GameObject* g = go.get()) g->SetActive(false);
               });
    s->SetActive(false);
    ads->rewardedAdOffer = s;
}

void BuildAdPanel(Transform* u, AdsManager* ads) {
    GameObject* s = Screen("AdPanel", u, true);
    // Opaque, unlike the other screens, so the game does not show through the ad.
    s->GetComponent<Image>()->color = Color{0.06f, 0.1f, 0.2f, 1.f};
    Transform* t = s->transform();
    Label("Sponsor", t, At({0.5f, 1.f}, {0, -60}, {700, 30}), "DEMOLAB AD NETWORK", 18.f);
    Label("Pitch", t, At({0.5f, 0.5f}, {0, 40}, {700, 60}), "Blocks. Physics. Bigger bangs.", 34.f);
    ads->adCaptionT = Label("Caption", t, At({0.5f, 0.5f}, {0, -20}, {700, 30}), "", 20.f);
    ads->adCountdownT = Label("Countdown", t, At({0.5f, 0.5f}, {0, -70}, {400, 50}), "", 36.f);
    GameObject* close = MakeButton("CloseAdButton", t, At({1.f, 1.f}, {-130, -40}, {230, 50}), "CLOSE", [] {
        if (AdsManager* a = AdsManager::instance) a->CloseShownAd();
    });
    // The caption is kept apart from the button so that AdsManager can change the button's text.
    ads->adCloseT = CaptionOf(close);
    s->SetActive(false);
    ads->adPanel = s;
}

// Both buttons go through a Ref to the CrossPromo passed in, not through a static instance as the
// ad buttons do.
void BuildCrossPromo(Transform* u, CrossPromo* promo) {
    GameObject* s = Screen("CrossPromoPanel", u, false);
    GameObject* p = Widget("PromoBox", s->transform(), At({0.5f, 0.5f}, {0, 0}, {560, 330}));
    Panel(p, kBoxColor, true, "panel");
    Transform* t = p->transform();
    Label("Title", t, At({0.5f, 1.f}, {0, -44}, {520, 40}), "DEMOLAB 2 IS OUT", 30.f);
    Label("Line", t, At({0.5f, 1.f}, {0, -100}, {520, 30}), "Bigger cities, more ways to bring them down.",
          18.f);
    MakeButton("VisitButton", t, At({0.5f, 0.f}, {0, 110}, {300, 60}), "SEE IT IN THE STORE",
               [c = Ref<CrossPromo>(promo)] {
                   if (CrossPromo* p = c.get()) p->SeeNewGamePage();
               });
    MakeButton("ClosePromoButton", t, At({0.5f, 0.f}, {0, 40}, {200, 46}), "CLOSE",
               [c = Ref<CrossPromo>(promo)] {
                   if (CrossPromo* p = c.get()) p->CloseFullPromo();
               });
    s->SetActive(false);
    promo->FullCrossPromo = s;
}

// The end screen must already exist, as the button goes under its Solo part. If that is not found,
// the reward keeps its default gun indexes and gets no button, icon or caption.
void BuildAnotherShotButton(GameObject* interface, const Weaponry* w, AnotherShotReward* reward) {
    GameObject* solo = FindUnder(interface, "EndLevelCanvas");
    solo = FindUnder(solo, "Solo");
    if (!solo) return;
    GameObject* b = MakeButton(
        "AnotherShotButton", solo->transform(), At({0.5f, 0.f}, {0, 128}, {400, 52}), "ANOTHER SHOT",
        [] {
            if (AnotherShotReward* r = AnotherShotReward::instance) r->ShowAnotherSHotMap();
        },
        22.f);
    b->GetComponent<Image>()->color = Color{0.55f, 0.35f, 0.1f, 0.95f};
    Image* icon = IconHolder(b->transform(), At({0.f, 0.5f}, {30, 0}, {40, 40}));
    // IconHolder gives every holder the same name, so this one is renamed to tell it apart.
    icon->gameObject()->set_name("GunIcon");
    reward->anotherShotGunImg = icon;
    // The weapons the offers give, found by kind in the catalogue, drawn as their list icons.
    const std::vector<GunPtr> none;
    // A missing Weaponry is treated as an empty gun list, so the code below needs no separate case
    // for it.
    const std::vector<GunPtr>& guns = w ? w->GetGunsArray() : none;
    // Gives the index of the first gun of a kind: with missiles at 4 and 7 it returns 4. With none
    // it returns the fallback, here the field's present value.
    auto first = [&](WeaponType type, int fallback) {
        for (size_t i = 0; i < guns.size(); ++i)
            if (guns[i] && guns[i]->type == type) return static_cast<int>(i);
        return fallback;
    };
    reward->missileGun = first(WeaponType::Missile, reward->missileGun);
    reward->lightningGun = first(WeaponType::Lightning, reward->lightningGun);
    const std::pair<const std::string*, int> offers[] = {{&reward->missileSprite, reward->missileGun},
                                                         {&reward->lightningSprite, reward->lightningGun}};
    for (const auto& [sprite, gun] : offers) {
        Transform* g = IconGroup(icon->transform(), *sprite);
        // A fallback index may lie outside the list or on an empty slot. The group then stays
        // without a drawing but still exists under its sprite name.
        if (gun >= 0 && gun < static_cast<int>(guns.size()) && guns[static_cast<size_t>(gun)])
            BuildWeaponIcon(g->gameObject(), *guns[static_cast<size_t>(gun)]);
    }
    reward->caption = CaptionOf(b);
    b->SetActive(false);
    reward->anotherShotBtn = b;
}

// The hooks are static and their lambdas capture nothing, so they hold no pointer into this scene,
// and building it again simply replaces them.
void ConnectRewards() {
    AdsManager::rewards.doubleRevenue = [] {
        if (MoneyManager* m = MoneyManager::instance) m->VerifyDoubleRevenue();
    };
    AdsManager::rewards.money = [](int k) {
        if (MoneyManager* m = MoneyManager::instance) m->IncreaseBalance(k);
    };
    AdsManager::rewards.stars = [](int n) {
        if (MoneyManager* m = MoneyManager::instance) m->IncreaseStars(n);
    };
    AdsManager::rewards.anotherShot = [] {
        if (AnotherShotReward* r = AnotherShotReward::instance) r->VerifyAnotherShot();
    };
    // Order of the resume: leave the preview camera, let the campaign take up the level again,
    // then hand over the shot with the offered gun. Each part is skipped on its own if its manager
    // is absent.
    AnotherShotReward::resume = [](int gun) {
        if (PlayerController* pc = PlayerController::instance) pc->DisableMapPreviewCam();
        if (CampaignManager* c = CampaignManager::instance) c->VerifyAnotherShot();
        if (Weaponry* w = Weaponry::instance) w->AdditionalShot(gun);
    };
    // Without an AdsManager both double-revenue hooks answer false, so the caller sees no ad ready
    // and none shown.
    MoneyManager::link.doubleRevReady = [] {
        return AdsManager::instance && AdsManager::instance->isAdReady(AdType::DoubleRev);
    };
    MoneyManager::link.showDoubleRevAd = [] {
        return AdsManager::instance && AdsManager::instance->ShowAd(AdType::DoubleRev);
    };
}

}  // namespace

void BuildAdsScene(const AdsSceneLinks& links) {
    // Services and interface are both required, and nothing is built without them. Weapons may be
    // null, which only leaves the offers without weapon drawings.
    if (!links.services || !links.interface) return;
    Transform* u = links.interface->transform();
    auto* ads = links.services->AddComponent<AdsManager>();
    auto* reward = links.services->AddComponent<AnotherShotReward>();
    auto* promo = links.services->AddComponent<CrossPromo>();
    BuildAnotherShotButton(links.interface, links.weapons ? links.weapons->GetComponent<Weaponry>() : nullptr,
                           reward);
    BuildOffer(u, ads);
    BuildCrossPromo(u, promo);
    BuildConsent(u, ads);
    BuildAdPanel(u, ads);
    ConnectRewards();
}

}  // namespace demolab
