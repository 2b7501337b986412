#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/BuildInstance.h"
#include "builder/Builder.h"
#include "game/Catalogue.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "game/MoneyManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerController.h"
#include "prefs/TempPrefs.h"
#include "scene/GameScene.h"
#include "services/AdsManager.h"
#include "services/UserLogger.h"

using namespace demolab;
using demolab::testing::TempPrefs;

namespace {

TEST(BuilderGrid, SnapsTiesToEvenAndKeepsHeightInOneTo200) {
    struct Case {
        Vector3 in, out;
    };
    const Case cases[] = {
        {{2.5f, 1.f, 0.f}, {2.f, 1.f, 0.f}},       {{3.5f, 1.f, 0.f}, {4.f, 1.f, 0.f}},
        {{-2.5f, 1.f, -3.5f}, {-2.f, 1.f, -4.f}},  {{0.f, 250.f, 0.f}, {0.f, 200.f, 0.f}},
        {{0.f, 0.3f, 0.f}, {0.f, 1.f, 0.f}},       {{0.f, -7.f, 0.f}, {0.f, 1.f, 0.f}},
        {{0.f, 1.49f, 0.f}, {0.f, 1.f, 0.f}},      {{0.f, 2.5f, 0.f}, {0.f, 3.f, 0.f}},
        {{0.4f, 199.6f, 0.6f}, {0.f, 200.f, 1.f}},
    };
    for (const Case& c : cases) {
        const Vector3 g = Builder::Vector3ToGrid(c.in);
        EXPECT_EQ(g.x, c.out.x) << c.in.x;
        EXPECT_EQ(g.y, c.out.y) << c.in.y;
        EXPECT_EQ(g.z, c.out.z) << c.in.z;
    }
}

TEST(BuilderMapText, SkipsAndCountsWhatTheBuilderCannotUse) {
    MapTextLimits stored;
    stored.materialCount = 10;
    stored.shapeCount = 1;
    stored.unparsableAsZero = true;
    MapTextLimits pasted = stored;
    pasted.unparsableAsZero = false;
    // good, bad field, four fields, material 10, shape 1, outside the box, y 0, good, empty record
    const std::string text =
        "1/1/1/2/0|2/x/2/0/0|3/1/3/0|4/1/4/10/0|5/1/5/0/1|81/1/0/0/0|6/0/6/0/0|7/3/7/9/0|";
    const MapTextRead s = ReadMapText(text, stored);
    EXPECT_TRUE(s.refused.empty());
    ASSERT_EQ(s.blocks.size(), 2u);  // the unparsable y reads as 0, which is then below the ground
    EXPECT_EQ(s.blocks[0], (BlockRecord{1, 1, 1, 2, 0}));
    EXPECT_EQ(s.blocks[1], (BlockRecord{7, 3, 7, 9, 0}));
    EXPECT_EQ(s.skipped, 7);
    // Stored text: an unparsable material reads as material 0.
    EXPECT_EQ(ReadMapText("1/1/1/zz/0", stored).blocks, (std::vector<BlockRecord>{{1, 1, 1, 0, 0}}));
    EXPECT_EQ(ReadMapText("1/1/1/zz/0", pasted).skipped, 1);
    EXPECT_EQ(ReadMapText("1/1/1/+2/0|1/1/1/2/0/", pasted).skipped, 2);
    EXPECT_TRUE(ReadMapText("", pasted).blocks.empty());
}

TEST(BuilderMapText, RefusesTooBigATextWhole) {
    MapTextLimits l;
    l.materialCount = 10;
    l.shapeCount = 1;
    std::string many;
    for (int i = 0; i < 20001; ++i) {
        if (i) many += '|';
        many += "0/1/0/0/0";
    }
    const MapTextRead r = ReadMapText(many, l);
    EXPECT_FALSE(r.refused.empty());
    EXPECT_TRUE(r.blocks.empty());
    EXPECT_FALSE(ReadMapText(std::string((1u << 20) + 1, '1'), l).refused.empty());
    EXPECT_TRUE(ReadMapText(many.substr(0, many.rfind('|')), l).refused.empty());  // 20,000 is fine
}

struct BuilderTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        Application::ResetQuit();
        MultiplayerManager::SetConnected(false);
        PreferenceStore::SetInt(AdsManager::kNpaKey, 1);  // a player who answered the consent panel
        objects = BuildGameScene();
        Frames(3);
        b = Builder::instance;
        ASSERT_NE(b, nullptr);
        aim = GameObject::Create("Aim");
        b->cameraTransform = aim->transform();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Tick(1.f / 60);
    }
    // Looks straight down onto cell (x, z) from above.
    void AimAt(float x, float z) {
        aim->transform()->SetPositionAndRotation({x, 40.f, z}, EulerDegrees({90.f, 0.f, 0.f}));
    }
    std::string Message() const {
        return UserLogger::instance && UserLogger::instance->logT ? UserLogger::instance->logT->text : "";
    }
    GameObject* At(const Vector3& cell) const {
        for (const Ref<BuildInstance>& r : b->built)
            if (r && r->gameObject()->activeSelf() && r->transform()->position() == cell)
                return r->gameObject();
        return nullptr;
    }
    void Open() {
        b->StartBuilder();
        Frames(3);
    }
    TempPrefs prefs;
    Scene scene;
    GameSceneObjects objects;
    Builder* b = nullptr;
    GameObject* aim = nullptr;
};

TEST_F(BuilderTest, PlacesOnTheGroundAndOnTopOfABlock) {
    Open();
    EXPECT_TRUE(b->isBuilding());
    EXPECT_TRUE(PlayerController::modes.buildingNotPlayTesting());
    AimAt(3.2f, -4.1f);
    EXPECT_EQ(b->GetSpawnPosition(), Vector3(3.f, 1.f, -4.f));
    b->PlaceObject();
    b->PlaceObject();  // the aim now hits the block's top face: the cell above
    ASSERT_EQ(b->built.size(), 2u);
    EXPECT_NE(At({3.f, 1.f, -4.f}), nullptr);
    EXPECT_NE(At({3.f, 2.f, -4.f}), nullptr);
    EXPECT_EQ(b->GetMapString(), "3/1/-4/0/0|3/2/-4/0/0");
    EXPECT_EQ(b->GetObjectsAmount(), 2);
    // The preview follows the aim and is not hit by it.
    Frames(1);
    EXPECT_EQ(b->previewTransform->position(), Vector3(3.f, 3.f, -4.f));
    // An occupied cell makes nothing and records nothing.
    EXPECT_EQ(b->SpawnBuilderObject(0, 0, {3.f, 1.f, -4.f}), nullptr);
    EXPECT_EQ(b->changes.size(), 2u);
    // Aiming at the sky keeps the last aimed cell.
    aim->transform()->SetPositionAndRotation({0.f, 40.f, 0.f}, EulerDegrees({-90.f, 0.f, 0.f}));
    EXPECT_EQ(b->GetSpawnPosition(), Vector3(3.f, 3.f, -4.f));
}

TEST_F(BuilderTest, UndoAndRedoFollowTheirRecords) {
    Open();
    const Vector3 A{0.f, 1.f, 0.f}, B{2.f, 1.f, 0.f};
    // Place A, place B, undo, undo: both gone, the redo list holds two deletions; redo twice.
    AimAt(0, 0);
    b->PlaceObject();
    AimAt(2, 0);
    b->PlaceObject();
    b->BackLastChange();
    b->BackLastChange();
    EXPECT_EQ(At(A), nullptr);
    EXPECT_EQ(At(B), nullptr);
    ASSERT_EQ(b->forwardchanges.size(), 2u);
    for (auto& c : b->forwardchanges) EXPECT_EQ(c->changeType, Builder::ChangeType::deletion);
    b->ForwardChange();
    EXPECT_NE(At(A), nullptr);
    EXPECT_EQ(At(B), nullptr);
    b->ForwardChange();
    EXPECT_NE(At(B), nullptr);
    EXPECT_EQ(b->changes.size(), 2u);
    Frames(1);

    // Delete A, undo: A is back, and the older placement record now removes the new A.
    AimAt(0, 0);
    b->DeleteObject();
    EXPECT_EQ(At(A), nullptr);
    b->BackLastChange();  // the deletion
    GameObject* again = At(A);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(b->changes.size(), 2u);  // placement of A (re-pointed), placement of B
    b->BackLastChange();               // placement of B
    b->BackLastChange();               // placement of A: removes the block that stands there now
    EXPECT_EQ(At(A), nullptr);
    EXPECT_TRUE(b->built.empty());
    EXPECT_TRUE(b->changes.empty());
    b->BackLastChange();  // empty history: nothing
    Frames(1);

    // Undo, place a new block, redo: the undone block comes back as well.
    const Vector3 C{5.f, 1.f, 5.f};
    b->forwardchanges.clear();
    AimAt(0, 0);
    b->PlaceObject();
    b->BackLastChange();
    AimAt(5, 5);
    b->PlaceObject();
    b->ForwardChange();
    EXPECT_NE(At(A), nullptr);
    EXPECT_NE(At(C), nullptr);
    // Deleting with nothing aimed (the sky) does nothing.
    aim->transform()->SetPositionAndRotation({0.f, 40.f, 0.f}, EulerDegrees({-90.f, 0.f, 0.f}));
    b->DeleteObject();
    EXPECT_EQ(b->built.size(), 2u);
}

TEST_F(BuilderTest, TwentyFiveBlocksLoadOverFourFramesAfterTwo) {
    std::string text;
    for (int i = 0; i < 25; ++i) {
        if (i) text += '|';
        text += std::to_string(i % 5) + "/1/" + std::to_string(i / 5) + "/0/0";
    }
    PreferenceStore::SetString("Map0", text);
    b->StartBuilder();
    std::vector<size_t> perFrame;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        perFrame.push_back(b->built.size());
    }
    EXPECT_EQ(perFrame, (std::vector<size_t>{0, 1, 11, 21, 25, 25, 25, 25}));
    EXPECT_EQ(Message(), "LOAD-1 object:25");
    EXPECT_EQ(b->lastLoaded, 25);
    EXPECT_EQ(b->lastSkipped, 0);
    EXPECT_EQ(b->GetMapString(), text);  // round trip, same order
}

TEST_F(BuilderTest, ACorruptedSlotLoadsItsGoodRecordsAndCountsTheRest) {
    PreferenceStore::SetString("Map0", "0/1/0/0/0|0/1/0/1/0|bad|1/1/0/99/0|2/1/0/0/7|300/1/0/0/0|3/1/0/x/0");
    Open();
    Frames(3);
    // Good: the first, the last (material reads as 0). Skipped: a duplicate cell, a short record,
    // an unknown material and shape, a cell outside the box.
    EXPECT_EQ(b->GetMapString(), "0/1/0/0/0|3/1/0/0/0");
    EXPECT_EQ(b->lastLoaded, 2);
    EXPECT_EQ(b->lastSkipped, 5);
    EXPECT_EQ(Message(), "LOAD-1 object:2 skipped:5");
    // A pasted text that is too big is refused and the builder keeps what it had.
    std::string big((1u << 20) + 10, '1');
    b->PasteMap(big);
    Frames(3);
    EXPECT_EQ(b->built.size(), 2u);
    EXPECT_NE(Message().find("MAP REFUSED"), std::string::npos);
}

TEST_F(BuilderTest, SlotsWrapAndSavingKeepsTheMap) {
    Open();
    EXPECT_EQ(Message(), "SLOT-1 is empty");
    AimAt(1, 1);
    b->PlaceObject();
    b->SaveMap();
    EXPECT_EQ(Message(), "SAVED 1 objects");
    EXPECT_EQ(PreferenceStore::GetString("Map0"), "1/1/1/0/0");
    EXPECT_EQ(b->changes.size(), 1u);  // saving leaves the history alone
    PreferenceStore::SetString("Map9", "4/1/4/3/0");
    b->PreviusSaveSlot();  // 1 -> 10
    EXPECT_EQ(b->curSaveSlot, 9);
    EXPECT_EQ(b->curMapT->text, "10");
    Frames(4);
    EXPECT_EQ(b->GetMapString(), "4/1/4/3/0");
    EXPECT_TRUE(b->changes.empty());
    b->NextSaveSlot();  // 10 -> 1
    EXPECT_EQ(b->curMapT->text, "1");
    Frames(4);
    EXPECT_EQ(b->GetMapString(), "1/1/1/0/0");
    EXPECT_EQ(Message(), "LOAD-1 object:1");
    // Pickers wrap both ways.
    b->PreviusMaterialType();
    EXPECT_EQ(b->curMatIndex, static_cast<int>(b->materialTypes.size()) - 1);
    b->NextMaterialType();
    EXPECT_EQ(b->curMatIndex, 0);
    b->PreviusObjectType();
    EXPECT_EQ(b->curObjIndex, static_cast<int>(b->buildObjects.size()) - 1);
    // Saving an empty map writes the empty text.
    b->ClearBuilt();
    b->SaveMap();
    EXPECT_EQ(PreferenceStore::GetString("Map0"), "");
}

TEST_F(BuilderTest, PlayingTheMapAndComingBackCreditsTheRunOnce) {
    Open();
    for (int i = 0; i < 3; ++i) {
        AimAt(static_cast<float>(i), 0);
        b->PlaceObject();
    }
    b->StartPlaying();
    Frames(10);
    EXPECT_TRUE(b->playMode);
    EXPECT_FALSE(b->isBuilding());
    MapManager* mm = MapManager::instance;
    ASSERT_NE(mm->currentMap.get(), nullptr);
    EXPECT_EQ(mm->currentMap->name(), "BuilderMapParent");
    EXPECT_EQ(mm->currentMap->transform()->childCount(), 3);
    EXPECT_FALSE(b->buildParent->gameObject()->activeSelf());
    EXPECT_TRUE(b->backToEditorBtn->activeSelf());
    EXPECT_FALSE(GameManager::instance->playingCustomMap);

    const int before = MoneyManager::instance->moneyBalance;
    int credited = 0;
    // Count credits through the balance: back to the editor credits the run once, reopening later
    // credits nothing more.
    b->StartBuilder();
    Frames(3);
    credited = MoneyManager::instance->moneyBalance - before;
    EXPECT_EQ(b->GetMapString(), "0/1/0/0/0|1/1/0/0/0|2/1/0/0/0");  // unsaved edits survive play
    EXPECT_TRUE(b->buildParent->gameObject()->activeSelf());
    EXPECT_FALSE(b->playMode);
    EXPECT_TRUE(b->isBuilding());
    EXPECT_GE(credited, 0);
    const int afterFirst = MoneyManager::instance->moneyBalance;
    b->StartBuilder();
    Frames(3);
    EXPECT_EQ(MoneyManager::instance->moneyBalance, afterFirst);
    b->StopBuilder();
    Frames(3);
    EXPECT_FALSE(b->inUse);
    EXPECT_FALSE(PlayerController::modes.buildingNotPlayTesting());
}

// Keys as a player presses them: through the input system, one frame each.
TEST_F(BuilderTest, KeysPlaceDeleteUndoRedoAndPick) {
    Open();
    AimAt(0, 0);
    auto tap = [&](std::initializer_list<Key> keys) {
        for (Key k : keys) InputSystem::QueueKey(k, true);
        InputSystem::Update();
        Frames(1);
        for (Key k : keys) InputSystem::QueueKey(k, false);
        InputSystem::Update();
        Frames(1);
    };
    tap({Key::F});
    EXPECT_EQ(b->built.size(), 1u);
    tap({Key::Delete});
    EXPECT_TRUE(b->built.empty());
    tap({Key::LeftCtrl, Key::Z});  // the deletion undone
    EXPECT_EQ(b->built.size(), 1u);
    tap({Key::LeftCtrl, Key::Y});  // and done again
    EXPECT_TRUE(b->built.empty());
    tap({Key::RightBracket});
    tap({Key::Period});
    EXPECT_EQ(b->curMatIndex, 1);
    tap({Key::Minus});
    EXPECT_EQ(b->curSaveSlot, 9);
}

// The panel's buttons, pressed as the interface presses them.
TEST_F(BuilderTest, TheButtonsOpenEditAndCloseTheBuilder) {
    auto find = [&](const std::string& name) -> GameObject* {
        for (Transform* t : objects.interface->GetComponentsInChildren<Transform>(true))
            if (t->gameObject()->name() == name) return t->gameObject();
        return nullptr;
    };
    auto press = [&](const std::string& name) {
        GameObject* go = find(name);
        ASSERT_NE(go, nullptr) << name;
        ASSERT_TRUE(go->activeInHierarchy()) << name << " is not on screen";
        go->GetComponent<Button>()->Press();
        Frames(3);
    };
    GameObject* view = find("LevelView");
    ASSERT_NE(view, nullptr);
    press("BuilderButton");
    EXPECT_TRUE(b->isBuilding());
    EXPECT_FALSE(view->activeSelf());
    AimAt(2, 2);
    press("PlaceButton");
    press("PlaceButton");
    EXPECT_EQ(b->built.size(), 2u);
    press("UndoButton");
    EXPECT_EQ(b->built.size(), 1u);
    press("RedoButton");
    press("SaveButton");
    EXPECT_EQ(PreferenceStore::GetString("Map0"), "2/1/2/0/0|2/2/2/0/0");
    press("SlotNext");
    EXPECT_EQ(b->curMapT->text, "2");
    press("SlotPrev");
    Frames(3);
    EXPECT_EQ(b->built.size(), 2u);
    press("BuilderPlayButton");
    Frames(5);
    EXPECT_TRUE(b->playMode);
    press("BackToEditorButton");
    EXPECT_TRUE(b->isBuilding());
    EXPECT_EQ(b->creditedRuns, 1);
    press("BuilderBackButton");
    EXPECT_FALSE(b->inUse);
    EXPECT_TRUE(view->activeSelf());
    EXPECT_FALSE(find("BuilderPanel")->activeSelf());
}

}  // namespace
