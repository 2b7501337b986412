/*
 * Sets up a small campaign scene in memory and hands each test raw pointers to its managers and
 * widgets. The constructor resets the clock, the random seed and the preference store. A test then
 * writes whatever results should already be stored, calls Start to create and wire the managers,
 * and moves time on with Frames or Seconds. Some managers reach each other through static hooks
 * that Start fills and the destructor empties.
 */
#pragma once
// A small campaign: pack 0 with three levels (the second needs 2 of the pack's stars, the third
// 5), pack 1 opening at 6 stars over all packs, with two levels. The managers are the game's own.
#include <gtest/gtest.h>

#include <memory>

#include "common/MapCompaign.h"
#include "common/MapInstance.h"
#include "common/MapPackSO.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "game/CampaignManager.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "game/MoneyManager.h"
#include "game/TimerClock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerController.h"
#include "weapons/Weaponry.h"

namespace demolab::test {

struct CampaignFixture : ::testing::Test {
    CampaignFixture() {
        Time::Reset();
        Random::InitState(5);
        PreferenceStore::OpenInMemory();
    }
    // The hooks Start installs capture this fixture and are static, so they outlive it unless
    // emptied here. This body runs before the members are destroyed, so the hooks are already gone
    // when the scene goes.
    ~CampaignFixture() override {
        MoneyManager::link = {};
        PlayerController::modes = {};
    }

    static GameObject* LevelTemplate(const char* name) {
        GameObject* t = GameObject::Create(name);
        t->AddComponent<MapInstance>();
        t->AddComponent<MapCompaign>();
        t->SetTemplate(true);
        return t;
    }
    // Entry i of required is the star need of level i, so callers pass one entry per level.
    // Pack(2, 6, {0, 0}) gives two levels that need none of the pack's own stars, behind a pack
    // need of 6.
    static std::shared_ptr<MapPackSO> Pack(int levels, int forPack, std::vector<int> required) {
        auto p = std::make_shared<MapPackSO>();
        p->starsRequiredForPack = forPack;
        p->starsRequired = std::move(required);
        for (int i = 0; i < levels; ++i) p->maps.emplace_back(LevelTemplate("Level"));
        return p;
    }
    // The grid's button: child 0 the number, child 1 the star group with its fill, child 2 the lock.
    static GameObject* ButtonTemplate() {
        GameObject* b = GameObject::Create("LevelButton");
        b->AddComponent<Button>();
        // GridFill and the lock test find these children by index, so the order of creation has to
        // stay Number, Stars, Lock.
        GameObject::Create("Number", b->transform())->AddComponent<Text>();
        GameObject* stars = GameObject::Create("Stars", b->transform());
        GameObject::Create("Fill", stars->transform())->AddComponent<Image>();
        GameObject::Create("Lock", b->transform());
        b->SetTemplate(true);
        return b;
    }

    // Stars already stored before the managers wake.
    void Start() {
        GameObject* game = GameObject::Create("GameManager");
        game->AddComponent<GameManager>();
        timer = game->AddComponent<TimerClock>();
        GameObject* mmGo = GameObject::Create("MapManager");
        mm = mmGo->AddComponent<MapManager>();
        mm->mappacks = {Pack(3, 0, {0, 2, 5}), Pack(2, 6, {0, 0})};
        dm = GameObject::Create("DebriManager")->AddComponent<DebriManager>();
        finishBtn = GameObject::Create("FinishButton");
        finishBtn->SetActive(false);  // as the manager hides it when it wakes
        dm->finishLevelBtn = finishBtn;
        money = GameObject::Create("MoneyManager")->AddComponent<MoneyManager>();
        weaponry = GameObject::Create("Weaponry")->AddComponent<Weaponry>();  // no guns: all used
        GameObject* cmGo = GameObject::Create("CampaignManager");
        grid = GameObject::Create("Grid");
        lockedPanel = GameObject::Create("LockedPack");
        packNeed = GameObject::Create("PackNeed")->AddComponent<Text>();
        toggle = GameObject::Create("Sandbox")->AddComponent<Toggle>();
        next = GameObject::Create("NextLevel")->AddComponent<Button>();
        cm = cmGo->AddComponent<CampaignManager>();
        cm->levelsParent = grid;
        cm->levelButtonTemplate = ButtonTemplate();
        cm->notEnoughStarsPackPanel = lockedPanel;
        cm->starsRequieredT = packNeed;
        cm->sandboxModTgl = toggle;
        cm->nextLvlBtn = next;
        // The hooks capture the fixture, not the manager, and read cm and dm at call time. A test
        // that calls Start again therefore gets answers from the new managers.
        PlayerController::modes.campaignMode = [this] { return cm && cm->isCampaignMode(); };
        MoneyManager::link.campaignLevel = PlayerController::modes.campaignMode;
        MoneyManager::link.currentProgress = [this] { return dm->mapProgress(); };
        // Comes last because the grid is built from the packs, the parent and the button template
        // set above.
        cm->RegenerateLevels(0);
        Frames(1);
    }

    // A level of n intact blocks, as the assignment leaves it.
    std::vector<Destructable*> Blocks(int n) {
        std::vector<Destructable*> out;
        for (int i = 0; i < n; ++i) {
            GameObject* b = GameObject::Create("Block");
            b->transform()->SetPosition(Vector3(static_cast<float>(i) * 2.f, 1.f, 0.f));
            out.push_back(b->AddComponent<Destructable>());
        }
        Frames(1);
        // The total comes from the manager's list rather than from n, so it agrees with whatever
        // is registered at that moment, including blocks left from an earlier call.
        dm->totalDestructables = static_cast<int>(dm->destructableList.size());
        return out;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Tick(1.f / 60.f);
    }
    // Adding a half rounds to the nearest frame, so a product that lands just under a whole number
    // loses none: 0.25 s gives 15.5, cut to 15 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }

    // Looks only in pack 0. It goes from the level to its grid button, then to child 1, the star
    // group, and that group's child 0, the fill. Returns null while the level has no button.
    Image* GridFill(int level) {
        GameObject* b = mm->mappacks[0]
                            ->maps[static_cast<size_t>(level)]
                            ->GetComponent<MapCompaign>()
                            ->levelPickObj.get();
        return b ? b->transform()->GetChild(1)->GetChild(0)->gameObject()->GetComponent<Image>() : nullptr;
    }
    MapCompaign* Level(int pack, int level) {
        return mm->mappacks[static_cast<size_t>(pack)]
            ->maps[static_cast<size_t>(level)]
            ->GetComponent<MapCompaign>();
    }

    // The pointers below are borrowed from objects created in the running scene and are never
    // deleted here. After DestroyAll they must not be used until Start sets them again.
    Scene scene;
    MapManager* mm = nullptr;
    DebriManager* dm = nullptr;
    MoneyManager* money = nullptr;
    Weaponry* weaponry = nullptr;
    CampaignManager* cm = nullptr;
    TimerClock* timer = nullptr;
    GameObject *grid = nullptr, *lockedPanel = nullptr, *finishBtn = nullptr;
    Text* packNeed = nullptr;
    Toggle* toggle = nullptr;
    Button* next = nullptr;
};

}  // namespace demolab::test
