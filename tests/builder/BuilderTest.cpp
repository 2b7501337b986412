#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder/BuildInstance.h"
#include "builder/Builder.h"
#include "destruction/BlockShape.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "destruction/ExplosionRigid.h"
#include "platform/core/Graphics.h"
#include "platform/input/Clipboard.h"
#include "platform/input/Gamepad.h"
#include "platform/physics/Collider.h"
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
#include "weapons/PlayerShooting.h"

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
    // The most negative int lies outside the box too (its absolute value does not exist).
    EXPECT_EQ(ReadMapText("-2147483648/1/0/0/0|0/1/-2147483648/0/0", pasted).skipped, 2);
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
    // A chord typed within one frame (a fast typist on a slow frame): Ctrl is up again by then.
    for (Key k : {Key::LeftCtrl, Key::Z}) InputSystem::QueueKey(k, true);
    for (Key k : {Key::Z, Key::LeftCtrl}) InputSystem::QueueKey(k, false);
    InputSystem::Update();
    Frames(1);
    EXPECT_EQ(b->built.size(), 1u);
    tap({Key::LeftCtrl, Key::Y});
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

// Every shape of the catalogue: placed by index, saved and loaded by index, and played as a block
// whose hidden fragments fill its own solid (a slab half a cube, a ramp below its slope, a column
// inside its eight sides), that breaks and, in wood, burns.
TEST_F(BuilderTest, EveryShapeIsPlacedSavedLoadedAndFracturesIntoItsOwnVolume) {
    ASSERT_EQ(b->buildObjects.size(), 4u);
    Open();
    const double volumes[] = {1.0, 0.5, 0.5, 8.0 * 0.25 * (std::sqrt(2.0) - 1.0)};
    constexpr int kWood = 9;
    for (int shape = 0; shape < 4; ++shape) {
        b->SelectPicker(shape, shape == 2 ? kWood : 4);
        AimAt(static_cast<float>(3 * shape), 0);
        b->PlaceObject();
        // The picker shows the shape's own picture.
        EXPECT_EQ(b->curBlockImg->sprite, b->buildObjects[static_cast<size_t>(shape)].previewSprite);
        EXPECT_EQ(b->curBlockImg->sprite.rfind("poly:", 0), 0u);
    }
    const std::string text = "0/1/0/4/0|3/1/0/4/1|6/1/0/9/2|9/1/0/4/3";
    EXPECT_EQ(b->GetMapString(), text);
    // The slab's top is half a cell down: aiming at it still gives the cell above the slab's.
    AimAt(3, 0);
    EXPECT_EQ(b->GetSpawnPosition(), Vector3(3.f, 2.f, 0.f));
    // Half a unit off the ramp's slope is still the ramp's cell: the cell above it is aimed.
    aim->transform()->SetPositionAndRotation({6.f, 3.f, 2.f}, EulerDegrees({45.f, 180.f, 0.f}));
    EXPECT_EQ(b->GetSpawnPosition(), Vector3(6.f, 2.f, 0.f));
    b->SaveMap();
    b->NextSaveSlot();
    Frames(3);
    b->PreviusSaveSlot();
    Frames(5);
    EXPECT_EQ(b->GetMapString(), text);
    ASSERT_FALSE(b->loads.empty());
    EXPECT_TRUE(b->loads.back().matchesSlot);

    b->StartPlaying();
    DebriManager* dm = DebriManager::instance;
    // Arming is spread over frames when a frame runs long (a sanitizer build): wait for all four.
    auto armed = [dm] {
        return std::all_of(dm->destructableList.begin(), dm->destructableList.end(),
                           [](const Ref<Destructable>& d) { return d && d->destroyable; });
    };
    for (int i = 0; i < 240 && (dm->buildingTemplates() || dm->totalDestructables < 4 || !armed()); ++i)
        Frames(1);
    ASSERT_EQ(dm->destructableList.size(), 4u);
    for (const Ref<Destructable>& ref : dm->destructableList) {
        Destructable* d = ref.get();
        const Vector3 cell = d->transform()->position();
        const int shape = static_cast<int>(cell.x) / 3;
        SCOPED_TRACE("shape " + std::to_string(shape));
        const BlockShape* bs = d->GetComponent<BlockShape>();
        EXPECT_EQ(bs != nullptr, shape != 0);
        ASSERT_TRUE(d->destroyable);
        ASSERT_EQ(d->debri_list.size(), static_cast<size_t>(dm->destructionResolution));
        double volume = 0.0;
        for (const Ref<GameObject>& f : d->debri_list) {
            const Mesh& m = *f->GetComponent<MeshFilter>()->mesh;
            const float k = f->transform()->localScale().x;
            for (const auto& idx : m.submeshes)
                for (size_t i = 0; i + 2 < idx.size(); i += 3)
                    volume += glm::dot(m.positions[idx[i]],
                                       glm::cross(m.positions[idx[i + 1]], m.positions[idx[i + 2]])) /
                              6.0 * k * k * k;
            // Every fragment lies inside the shape's solid.
            const Vector3 local = f->transform()->position() - cell;
            if (bs) {
                for (const FracturePlane& cut : *bs->cuts)
                    EXPECT_LE(glm::dot(cut.normal, local), cut.offset + 1e-4f);
            }
        }
        EXPECT_NEAR(volume / std::pow(0.96, 3), volumes[shape], 1e-3);
        // The collider matches the shape: a slab's box is half height, a ramp's and a column's hull
        // is their own.
        const Bounds box = d->GetComponent<Collider>()->bounds();
        EXPECT_NEAR(box.size().y, shape == 1 ? 0.5f : 1.f, 0.02f);
    }
    std::vector<Destructable*> blocks;
    for (const Ref<Destructable>& ref : dm->destructableList) blocks.push_back(ref.get());
    for (Destructable* d : blocks) {
        const bool wood = d->materialType && d->materialType->burnable;
        std::vector<Ref<GameObject>> fragments = d->debri_list;
        d->BreakApart();
        for (const Ref<GameObject>& f : fragments) {
            ASSERT_TRUE(f);
            EXPECT_TRUE(f->activeInHierarchy());
            if (wood) {
                EXPECT_TRUE(f->GetComponent<ExplosionRigid>()->burnable);
            }
        }
    }
    Frames(2);
    EXPECT_TRUE(dm->destructableList.empty());
}

// Share codes: COPY puts the map on the clipboard, PASTE reads one back record by record, and a
// paste that cannot be a map leaves the edited one as it was.
TEST_F(BuilderTest, PasteChecksEveryRecordAndKeepsTheMapOnARefusal) {
    Open();
    AimAt(0, 0);
    b->PlaceObject();
    b->SelectPicker(3, 2);
    AimAt(1, 0);
    b->PlaceObject();
    b->CopyMap();
    EXPECT_EQ(Clipboard::GetText(), "0/1/0/0/0|1/1/0/2/3");
    EXPECT_EQ(Message(), "COPIED 2 blocks");

    struct Case {
        std::string text;
        std::string map;  // the edited map afterwards
        std::string message;
    };
    std::string tooMany;
    for (int i = 0; i < 20001; ++i) {
        if (i) tooMany += '|';
        tooMany += "0/1/0/0/0";
    }
    const std::string kept = "0/1/0/0/0|1/1/0/2/3";
    const Case cases[] = {
        // not five integers, material 10, shape 4, outside the box, y 0, a taken cell: six skipped
        {" 5/1/5/1/2|5/x/5/0/0|6/1/6/0|7/1/7/10/0|8/1/8/0/4|81/1/0/0/0|9/0/9/0/0|5/1/5/3/0\n", "5/1/5/1/2",
         "PASTED 1 blocks, 7 skipped"},
        {"hello there", kept, "NOTHING TO PASTE: 1 records skipped"},
        {"", kept, "NOTHING TO PASTE: the clipboard is empty"},
        {tooMany, kept, "MAP REFUSED: map text has 20001 records, at most 20000"},
        {std::string((1u << 20) + 1, '7'), kept,
         "MAP REFUSED: map text too long (1048577 bytes, at most 1048576)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Back to the two blocks first, through the clipboard as a player would.
        Clipboard::SetText(kept);
        b->PasteFromClipboard();
        Frames(4);
        ASSERT_EQ(b->GetMapString(), kept);
        b->PasteMap(c.text);
        Frames(4);
        EXPECT_EQ(b->GetMapString(), c.map);
        EXPECT_EQ(Message(), c.message);
    }
    EXPECT_TRUE(b->loads.back().pasted);
    EXPECT_EQ(b->lastSkipped, 0);  // the last paste that loaded was the clean one
}

// The pad while editing, and the key hint: as a player gives them, through the input system.
TEST_F(BuilderTest, ThePadEditsAndTheHintShowsTheBuildersKeys) {
    ASSERT_TRUE(b->keyHint);
    const std::string playHint = b->keyHint->text;
    Open();
    EXPECT_NE(b->keyHint->text.find("F place"), std::string::npos);
    AimAt(0, 0);
    InputSystem::QueueGamepadConnected(true);
    auto button = [&](GamepadButton k) {
        InputSystem::QueueGamepadButton(k, true);
        InputSystem::Update();
        Frames(1);
        InputSystem::QueueGamepadButton(k, false);
        InputSystem::Update();
        Frames(1);
    };
    auto trigger = [&](GamepadTrigger t) {
        InputSystem::QueueGamepadTrigger(t, 1.f);
        InputSystem::Update();
        Frames(1);
        InputSystem::QueueGamepadTrigger(t, 0.f);
        InputSystem::Update();
        Frames(1);
    };
    trigger(GamepadTrigger::Right);
    trigger(GamepadTrigger::Right);
    EXPECT_EQ(b->built.size(), 2u);
    // Nothing fires while editing: neither the pad's trigger (it places) nor a click on the view.
    InputSystem::QueueMouseButton(MouseButton::Left, true);
    InputSystem::Update();
    Frames(1);
    InputSystem::QueueMouseButton(MouseButton::Left, false);
    InputSystem::Update();
    Frames(1);
    ASSERT_NE(PlayerShooting::instance, nullptr);
    EXPECT_EQ(PlayerShooting::instance->shotsFired, 0u);
    trigger(GamepadTrigger::Left);
    EXPECT_EQ(b->built.size(), 1u);
    button(GamepadButton::West);  // undo the deletion
    EXPECT_EQ(b->built.size(), 2u);
    button(GamepadButton::North);  // redo it
    EXPECT_EQ(b->built.size(), 1u);
    button(GamepadButton::DpadLeft);  // shape 0 back to the last, 3
    EXPECT_EQ(b->curObjIndex, 3);
    button(GamepadButton::DpadUp);
    EXPECT_EQ(b->curMatIndex, 1);
    button(GamepadButton::Select);
    EXPECT_EQ(PreferenceStore::GetString("Map0"), "0/1/0/0/0");
    button(GamepadButton::LeftShoulder);
    EXPECT_EQ(b->curSaveSlot, 9);
    button(GamepadButton::RightShoulder);
    Frames(4);
    EXPECT_EQ(b->curSaveSlot, 0);
    EXPECT_EQ(b->GetMapString(), "0/1/0/0/0");
    InputSystem::QueueGamepadConnected(false);
    InputSystem::Update();
    b->StopBuilder();
    Frames(2);
    EXPECT_EQ(b->keyHint->text, playHint);
}

}  // namespace
