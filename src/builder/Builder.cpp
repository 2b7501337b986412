/*
 * Runs an in-game block editor whose map is a list of blocks under one parent object, each tagged
 * with a BuildInstance. While editing, Update moves a preview to the aimed cell and turns key and
 * pad presses into placing, deleting, undoing, picking and slot changes. Blocks enter through
 * SpawnBuilderObject and leave through Remove or ClearBuilt, which keep the built list in step
 * with the scene, and undo and redo use the same paths. Maps are saved and loaded as text, rebuilt
 * over several frames by a coroutine. Playing makes game blocks from the edited ones in a fresh
 * map and hides the originals until StartBuilder shows them again.
 */
#include "builder/Builder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "builder/BuildInstance.h"
#include "common/AuthoredDefaults.h"
#include "common/PlayerPrefKeys.h"
#include "destruction/DebriManager.h"
#include "game/CampaignManager.h"
#include "game/GameManager.h"
#include "game/LevelContent.h"
#include "game/MapManager.h"
#include "game/MoneyManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Clipboard.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Keyboard.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/Widgets.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "services/UserLogger.h"
#include "weapons/PlayerShooting.h"
#include "weapons/Weaponry.h"

namespace demolab {

// Set by Awake and cleared by OnDestroy; the hooks given to PlayerController and MoneyManager read
// it on each call.
Builder* Builder::instance = nullptr;

namespace {

// A reference that is unset or whose object is gone is skipped, so callers pass optional screen
// objects without checking them.
void Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

void Write(const Ref<Text>& t, const std::string& s) {
    if (Text* text = t.get()) text->text = s;
}

// An edited block stands still: the shape's mesh and collider on the block layer, no body, so
// aiming finds its real surface (a slab's top, a ramp's slope).
GameObject* MakeEditorTemplate(const BuildObject& bo, Transform* holder) {
    GameObject* game = bo.gameTemplate.get();
    // A shape without a game template gets no editor template, and SpawnBuilderObject then refuses
    // to place it.
    if (!game) return nullptr;
    GameObject* t = GameObject::Create(game->name() + "Editor", holder);
    t->set_layer(layers::kBlock);
    t->AddComponent<MeshFilter>()->mesh =
        game->GetComponent<MeshFilter>() ? game->GetComponent<MeshFilter>()->mesh : nullptr;
    // No material is set here: SpawnBuilderObject gives each copy the one picked for it.
    t->AddComponent<MeshRenderer>();
    if (const auto* hull = game->GetComponent<MeshCollider>()) {
        auto* mc = t->AddComponent<MeshCollider>();
        mc->set_convex(true);
        mc->set_sharedMesh(hull->sharedMesh());
        mc->set_hullPoints(hull->hullPoints());
    } else {
        const auto* box = game->GetComponent<BoxCollider>();
        auto* own = t->AddComponent<BoxCollider>();
        // A shape with neither a hull nor a box still gets a unit cube, so that it can be aimed at
        // and takes up its cell.
        own->set_size(box ? box->size() : Vector3(1.f));
        if (box) own->set_center(box->center());
    }
    return t;
}

// The plain lit shader whatever the material's own (the fire's shader draws no see-through).
MaterialPtr SeeThrough(const MaterialPtr& m) {
    // A new material on each call: fading the block's own would turn every block that shares it
    // see-through.
    auto out = std::make_shared<Material>("Preview", "Lit");
    if (m) {
        out->texture = m->texture;
        out->color = m->color;
    }
    // Set after the colour is copied, which would otherwise bring back the material's own alpha.
    out->color.a = 0.45f;
    out->renderQueue = 3000;
    return out;
}

}  // namespace

void Builder::Awake() {
    instance = this;
    // Both hooks look up the instance when called instead of capturing this, so with no builder
    // they answer false and 0 rather than reach a dead object.
    PlayerController::modes.buildingNotPlayTesting = [] { return instance && instance->isBuilding(); };
    MoneyManager::link.builderObjectsAmount = [] { return instance ? instance->GetObjectsAmount() : 0; };
    GameObject* parent = GameObject::Create("BuildParent");
    // Edited blocks and the preview share this parent, so switching it on or off shows or hides
    // the whole edited map.
    parent->SetActive(false);
    buildParent = parent->transform();

    // Editor templates live inert under the builder: copies of them are the edited blocks.
    GameObject* holder = GameObject::Create("BuilderTemplates", transform());
    holder->SetTemplate(true);
    // A shape that names its game template as its editor template also gets a new one, since the
    // game template is the playable block and not a still copy.
    for (BuildObject& bo : buildObjects)
        if (!bo.editorTemplate || bo.editorTemplate == bo.gameTemplate)
            bo.editorTemplate = MakeEditorTemplate(bo, holder->transform());

    // The preview: a see-through mesh with no collider, so aiming and the overlap test miss it.
    GameObject* preview = previewTemplate
                              ? Scene::Current()->Instantiate(previewTemplate, parent->transform())
                              : GameObject::Create("Preview", parent->transform());
    preview->set_layer(layers::kIgnoreRaycast);
    for (Collider* c : preview->GetComponentsInChildren<Collider>(true)) Scene::Current()->Destroy(c);
    // RefreshPreview uses the mesh filter and the renderer without checking for them, so both must
    // exist from here on.
    if (!preview->GetComponent<MeshFilter>()) preview->AddComponent<MeshFilter>();
    if (!preview->GetComponent<MeshRenderer>()) preview->AddComponent<MeshRenderer>()->castShadows = false;
    previewTransform = preview->transform();
    previewMesh_ = preview;

    Show(backToEditorBtn, false);
    // Must come after the templates and the preview are made: it ends by copying the picked
    // shape's mesh onto the preview.
    ShowSelection();
    Write(curMapT, std::to_string(curSaveSlot + 1));
    // Starts switched off; StartBuilder enables the component and StopBuilder disables it again.
    set_enabled(false);
}

void Builder::OnDestroy() {
    // If another builder has since become the instance, the hooks serve that one and must stay.
    if (instance != this) return;
    instance = nullptr;
    PlayerController::modes.buildingNotPlayTesting = nullptr;
    MoneyManager::link.builderObjectsAmount = nullptr;
}

void Builder::Update() {
    if (Transform* p = previewTransform.get()) p->SetPosition(GetSpawnPosition());
    // Runs before the check for modal screens, so the hint follows the editing state even while
    // one is open.
    ShowKeyHint(isBuilding());
    // An open modal screen takes the input: F or G pressed there must not place or delete a block.
    if (isBuilding() && !ModalScreen::AnyOpen()) {
        Keys();
        Pad();
    }
}

void Builder::FixedUpdate() {
    if (!playMode) return;
    const PhysicsStats st = Physics::stats();
    // An unchanged step count means no physics step has run since the last look; going on would
    // record the same duration twice.
    if (st.steps == stepsSeen_) return;
    stepsSeen_ = st.steps;
    const double t = Time::unscaledTime - playStarted_;
    playSteps.push_back({t, st.lastStepMs});
    // Only the first break is timed. The value stays negative until the total exceeds the list of
    // those left: 120 counted with 119 still listed marks a break.
    if (firstBreakSeconds < 0.0)
        if (DebriManager* dm = DebriManager::instance;
            dm && dm->totalDestructables > static_cast<int>(dm->destructableList.size()))
            firstBreakSeconds = t;
}

namespace {
const char* const kBuilderKeys =
    "F place \xC2\xB7 G/Del delete \xC2\xB7 Ctrl+Z/Y undo/redo \xC2\xB7 [ ] shape \xC2\xB7 , . material "
    "\xC2\xB7 - = slot \xC2\xB7 Ctrl+S save \xC2\xB7 Ctrl+C/V copy/paste";
}  // namespace

// Called every frame, so the label's own text serves as the record of whether the swap has been
// made.
void Builder::ShowKeyHint(bool editing) {
    Text* hint = keyHint.get();
    if (!hint) return;
    if (editing) {
        // Without this return the second frame of editing would save the builder's keys as the
        // play hint, and the original text would be lost.
        if (hint->text == kBuilderKeys) return;
        playKeys_ = hint->text;
        hint->text = kBuilderKeys;
    } else if (hint->text == kBuilderKeys) {
        // Restores only over the builder's own text, so a hint written by something else in the
        // meantime is kept.
        hint->text = playKeys_;
    }
}

// F places, Delete or G deletes, Ctrl+Z / Ctrl+Y (or Ctrl+Shift+Z) undo and redo, [ ] the shape,
// , . the material, - = the slot, Ctrl+S saves, Ctrl+C / Ctrl+V copy and paste the share code.
void Builder::Keys() {
    const Keyboard& kb = Keyboard::current();
    auto pressed = [&](Key k) { return kb.WasPressedThisFrame(k); };
    // A chord typed within one slow frame has its modifier up again by the time the frame looks:
    // a modifier that went up this frame still counts.
    auto held = [&](Key k) { return kb.IsPressed(k) || kb.WasReleasedThisFrame(k); };
    const bool ctrl = held(Key::LeftCtrl) || held(Key::RightCtrl);
    const bool shift = held(Key::LeftShift) || held(Key::RightShift);
    if (ctrl) {
        if (pressed(Key::Z)) shift ? ForwardChange() : BackLastChange();
        if (pressed(Key::Y)) ForwardChange();
        if (pressed(Key::S)) SaveMap();
        if (pressed(Key::C)) CopyMap();
        if (pressed(Key::V)) PasteFromClipboard();
        // Leaves even when no chord matched, so Ctrl held with F or a bracket does not also act as
        // the plain key.
        return;
    }
    if (pressed(Key::F)) PlaceObject();
    if (pressed(Key::Delete) || pressed(Key::G)) DeleteObject();
    if (pressed(Key::LeftBracket)) PreviusObjectType();
    if (pressed(Key::RightBracket)) NextObjectType();
    if (pressed(Key::Comma)) PreviusMaterialType();
    if (pressed(Key::Period)) NextMaterialType();
    if (pressed(Key::Minus)) PreviusSaveSlot();
    if (pressed(Key::Equals)) NextSaveSlot();
}

// The pad while editing: the sticks fly and look as in play, A rises; right trigger places, left
// trigger deletes, X undoes, Y redoes, the d-pad moves the shape (left, right) and material (up,
// down) pickers, the shoulders the slot, Back saves.
void Builder::Pad() {
    const Gamepad& pad = Gamepad::current();
    // While menu navigation holds the pad, its buttons must not edit the map as well.
    if (!pad.connected() || FocusNavigator::HoldsPad()) return;
    auto pressed = [&](GamepadButton b) { return pad.WasPressedThisFrame(b); };
    if (pad.WasTriggerPressedThisFrame(GamepadTrigger::Right)) PlaceObject();
    if (pad.WasTriggerPressedThisFrame(GamepadTrigger::Left)) DeleteObject();
    if (pressed(GamepadButton::West)) BackLastChange();
    if (pressed(GamepadButton::North)) ForwardChange();
    if (pressed(GamepadButton::DpadLeft)) PreviusObjectType();
    if (pressed(GamepadButton::DpadRight)) NextObjectType();
    if (pressed(GamepadButton::DpadUp)) NextMaterialType();
    if (pressed(GamepadButton::DpadDown)) PreviusMaterialType();
    if (pressed(GamepadButton::LeftShoulder)) PreviusSaveSlot();
    if (pressed(GamepadButton::RightShoulder)) NextSaveSlot();
    if (pressed(GamepadButton::Select)) SaveMap();
}

// The assigned camera comes first, then the main one. The result may be null: GetSpawnPosition
// then keeps its last cell and DeleteObject does nothing.
Transform* Builder::Aim() const {
    if (Transform* t = cameraTransform.get()) return t;
    Camera* cam = Camera::main();
    return cam ? cam->transform() : nullptr;
}

Vector3 Builder::Vector3ToGrid(const Vector3& p) {
    // nearbyint rounds to nearest with ties to even in the default rounding mode.
    const double x = std::nearbyint(static_cast<double>(p.x));
    const double z = std::nearbyint(static_cast<double>(p.z));
    // Height rounds halves up, unlike x and z: with kMaxHeight above 3, the point (2.5, 2.5, 3.5)
    // becomes the cell (2, 3, 4).
    double y = std::trunc(static_cast<double>(p.y) + 0.5);
    y = std::min(y, static_cast<double>(kMaxHeight));
    // The lowest cell is 1, so a point at or below the ground, such as y = -4, still gives a cell
    // to build in.
    if (y < 2.0) y = 1.0;
    return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// lastSpawnPos outlives the call: when the ray hits nothing within kAimRange, the preview stays at
// the last aimed cell and PlaceObject uses that cell.
Vector3 Builder::GetSpawnPosition() {
    if (Transform* cam = Aim()) {
        RaycastHit hit;
        if (Physics::Raycast(cam->position(), cam->forward(), hit, kAimRange)) {
            // Half a unit along the normal leads from a cube's face to the centre of the next
            // cell: the top of a block at y 1 is hit at 1.5, which gives 2.
            lastSpawnPos = hit.point + hit.normal * 0.5f;
            // Half a unit off a sloped face (a ramp's) can still lie in the aimed block's own cell:
            // then the cell beyond the face's steepest axis is aimed (upwards on a tie).
            const BuildInstance* bi =
                hit.gameObject() ? hit.gameObject()->GetComponent<BuildInstance>() : nullptr;
            // Exact comparison works because blocks stand on whole coordinates, whether placed by
            // aim or read from map text.
            if (bi && Vector3ToGrid(lastSpawnPos) == bi->transform()->position()) {
                const Vector3 n = hit.normal;
                constexpr float kTie = 0.01f;  // a 45-degree slope reads a little off either way
                // Starting from the vertical axis makes it win ties. A ramp at (3, 1, 0) hit at
                // its centre with normal (0.71, 0.71, 0) gives (3.36, 1.36, 0), which rounds to
                // its own cell; x does not exceed y by kTie, so the target becomes (3, 2, 0).
                int axis = 1;
                if (std::abs(n.x) > std::abs(n[axis]) + kTie) axis = 0;
                if (std::abs(n.z) > std::abs(n[axis]) + kTie) axis = 2;
                lastSpawnPos = bi->transform()->position();
                lastSpawnPos[axis] += n[axis] < 0.f ? -1.f : 1.f;
            }
        }
    }
    return Vector3ToGrid(lastSpawnPos);
}

// Returns null and leaves the map unchanged when an index is out of range, the cell is taken or
// the shape has no template. Placing, undo, redo and loading all rely on that null to skip their
// own bookkeeping.
GameObject* Builder::SpawnBuilderObject(int bo, int mt, const Vector3& pos) {
    if (bo < 0 || bo >= static_cast<int>(buildObjects.size()) || mt < 0 ||
        mt >= static_cast<int>(materialTypes.size()))
        return nullptr;
    // Also what keeps repeated records in a map text from stacking: the second one finds the first
    // block's collider and is refused.
    if (!Physics::OverlapSphere(pos, kOverlapRadius).empty()) {
        Log::Info("Overlapping colliders");
        return nullptr;
    }
    GameObject* tmpl = buildObjects[static_cast<size_t>(bo)].editorTemplate.get();
    if (!tmpl || !buildParent) return nullptr;
    GameObject* go = Scene::Current()->Instantiate(tmpl, pos, kIdentityRotation, buildParent.get());
    if (!go) return nullptr;
    if (auto* r = go->GetComponent<MeshRenderer>())
        r->sharedMaterials = {materialTypes[static_cast<size_t>(mt)]->mainMaterial};
    // The indices are kept on the block because saving, undo records and the conversion for play
    // all read them back from here.
    auto* bi = go->AddComponent<BuildInstance>();
    bi->buildObject = bo;
    bi->materialType = mt;
    // Being in this list is what makes a block part of saving, clearing and playing.
    built.emplace_back(bi);
    return go;
}

namespace {

// Links both ways: the record finds its block to undo it, and the block carries the record so that
// a later deletion can pass it on.
std::shared_ptr<Builder::EditorChangePlacement> PlacementOf(GameObject* go) {
    auto rec = std::make_shared<Builder::EditorChangePlacement>();
    rec->Object = go;
    if (auto* bi = go->GetComponent<BuildInstance>()) bi->placementChange = rec;
    return rec;
}

// Copies what is needed to build the block again, since the block itself is about to go. Call it
// before Remove.
std::shared_ptr<Builder::EditorChangeDeletion> DeletionOf(const BuildInstance& bi) {
    auto rec = std::make_shared<Builder::EditorChangeDeletion>();
    rec->position = bi.transform()->position();
    rec->buildObject = bi.buildObject;
    rec->materialType = bi.materialType;
    rec->placementChange = bi.placementChange;
    return rec;
}

}  // namespace

void Builder::Remove(BuildInstance* bi) {
    // Entries whose block is already gone are dropped in the same pass.
    std::erase_if(built, [bi](const Ref<BuildInstance>& r) { return r.get() == bi || !r; });
    GameObject* go = bi->gameObject();
    // Off at once, so the cell is free for a block made in this same frame.
    go->SetActive(false);
    Scene::Current()->Destroy(go);
}

void Builder::PlaceObject() {
    // A refused placement leaves no record, so undo does not spend a step on it.
    if (GameObject* go = SpawnBuilderObject(curObjIndex, curMatIndex, GetSpawnPosition()))
        changes.push_back(PlacementOf(go));
}

void Builder::DeleteObject() {
    Transform* cam = Aim();
    if (!cam) return;
    RaycastHit hit;
    if (!Physics::Raycast(cam->position(), cam->forward(), hit, kDeleteRange)) return;
    GameObject* go = hit.gameObject();
    auto* bi = go ? go->GetComponent<BuildInstance>() : nullptr;
    // Something not built here, such as the ground, carries no BuildInstance and cannot be
    // deleted.
    if (!bi) return;
    // The record reads the block's position and indices, so it has to be made before the removal.
    changes.push_back(DeletionOf(*bi));
    Remove(bi);
}

// Takes the newest record and pushes its opposite onto forwardchanges: undoing a placement stores
// a deletion, and undoing a deletion stores a placement. A record that can no longer be applied is
// used up without effect.
void Builder::BackLastChange() {
    if (changes.empty()) return;
    ChangePtr rec = changes.back();
    changes.pop_back();
    // The type tag decides the cast, so it must match the record's real class.
    if (rec->changeType == ChangeType::placement) {
        auto* p = static_cast<EditorChangePlacement*>(rec.get());
        GameObject* go = p->Object.get();
        auto* bi = go ? go->GetComponent<BuildInstance>() : nullptr;
        // Remove switches a block off at once, so this flag tells a removed block from a standing
        // one even while the reference still resolves.
        if (!bi || !go->activeSelf()) return;  // deleted again meanwhile
        forwardchanges.push_back(DeletionOf(*bi));
        Remove(bi);
        return;
    }
    auto* d = static_cast<EditorChangeDeletion*>(rec.get());
    GameObject* go = SpawnBuilderObject(d->buildObject, d->materialType, d->position);
    // The cell may have been filled since the deletion; then nothing is restored and no redo
    // record is made.
    if (!go) return;
    auto placed = PlacementOf(go);
    forwardchanges.push_back(placed);
    // Older records that placed the deleted block now act on the one standing in its place.
    if (d->placementChange) {
        // Place, delete, undo, undo: the first undo creates a new block and points the original
        // placement record at it, so the second undo finds that block and removes it.
        d->placementChange->Object = go;
        go->GetComponent<BuildInstance>()->placementChange = d->placementChange;
    }
}

// The mirror of BackLastChange: it takes from forwardchanges and pushes the opposite record onto
// changes, so a redone step can be undone again.
void Builder::ForwardChange() {
    if (forwardchanges.empty()) return;
    ChangePtr rec = forwardchanges.back();
    forwardchanges.pop_back();
    if (rec->changeType == ChangeType::placement) {
        auto* p = static_cast<EditorChangePlacement*>(rec.get());
        GameObject* go = p->Object.get();
        auto* bi = go ? go->GetComponent<BuildInstance>() : nullptr;
        if (!bi || !go->activeSelf()) return;
        changes.push_back(DeletionOf(*bi));
        Remove(bi);
        return;
    }
    auto* d = static_cast<EditorChangeDeletion*>(rec.get());
    GameObject* go = SpawnBuilderObject(d->buildObject, d->materialType, d->position);
    if (!go) return;
    changes.push_back(PlacementOf(go));
    // The earlier placement record still names the destroyed block, so it is pointed at the new
    // one.
    if (d->placementChange) d->placementChange->Object = go;
}

// ---- pickers and slots

void Builder::ShowSelection() {
    const int shapes = static_cast<int>(buildObjects.size());
    const int mats = static_cast<int>(materialTypes.size());
    // The pickers step past either end and are wrapped here. The remainder of a negative number is
    // negative in C++, hence the added count: with 4 shapes, -1 becomes 3 and 4 becomes 0. An
    // empty catalogue is skipped, as it would divide by zero.
    if (shapes) curObjIndex = ((curObjIndex % shapes) + shapes) % shapes;
    if (mats) curMatIndex = ((curMatIndex % mats) + mats) % mats;
    if (mats) {
        const MaterialTypePtr& m = materialTypes[static_cast<size_t>(curMatIndex)];
        if (Image* img = curMaterialImg.get()) {
            img->sprite = m->sprite;
            if (m->mainMaterial) img->color = m->mainMaterial->color;
        }
        Write(curMaterialT, m->name);
    }
    if (shapes) {
        const BuildObject& b = buildObjects[static_cast<size_t>(curObjIndex)];
        if (Image* img = curBlockImg.get()) {
            img->sprite = b.previewSprite;
            img->color = Color{0.85f, 0.85f, 0.88f, 1.f};
        }
        const GameObject* game = b.gameTemplate.get();
        Write(curBlockT, game ? game->name() : std::string());
    }
    // Comes last because it indexes both catalogues with the values wrapped above.
    RefreshPreview();
}

void Builder::RefreshPreview() {
    GameObject* p = previewMesh_.get();
    if (!p || buildObjects.empty() || materialTypes.empty()) return;
    const BuildObject& b = buildObjects[static_cast<size_t>(curObjIndex)];
    if (GameObject* t = b.editorTemplate.get())
        if (auto* src = t->GetComponent<MeshFilter>()) p->GetComponent<MeshFilter>()->mesh = src->mesh;
    p->GetComponent<MeshRenderer>()->sharedMaterials = {
        SeeThrough(materialTypes[static_cast<size_t>(curMatIndex)]->mainMaterial)};
}

void Builder::NextMaterialType() {
    ++curMatIndex;
    ShowSelection();
}
void Builder::PreviusMaterialType() {
    --curMatIndex;
    ShowSelection();
}
void Builder::NextObjectType() {
    ++curObjIndex;
    ShowSelection();
}
void Builder::PreviusObjectType() {
    --curObjIndex;
    ShowSelection();
}

// Takes any integers, since ShowSelection wraps them into range.
void Builder::SelectPicker(int shape, int material) {
    curObjIndex = shape;
    curMatIndex = material;
    ShowSelection();
}

// Wraps like the pickers, so stepping back from slot 0 reaches the last one. The slot's map is
// loaded straight away in place of the edited one, and nothing is saved first.
void Builder::SelectSlot(int slot) {
    curSaveSlot = ((slot % kSlotCount) + kSlotCount) % kSlotCount;
    Write(curMapT, std::to_string(curSaveSlot + 1));
    LoadMap(PreferenceStore::GetString(SlotKey(curSaveSlot)));
}

void Builder::NextSaveSlot() {
    SelectSlot(curSaveSlot + 1);
}
void Builder::PreviusSaveSlot() {
    SelectSlot(curSaveSlot - 1);
}

// ---- map text

std::string Builder::GetObjectString(const BuildInstance& bi) const {
    const Vector3 p = bi.transform()->position();
    // Map text holds whole cells, so a coordinate that drifted to 2.9999 is written as 3.
    auto round = [](float v) { return static_cast<int>(std::nearbyint(static_cast<double>(v))); };
    return WriteMapText({BlockRecord{round(p.x), round(p.y), round(p.z), bi.materialType, bi.buildObject}});
}

std::string Builder::GetMapString() const {
    std::string s;
    for (const Ref<BuildInstance>& r : built) {
        const BuildInstance* bi = r.get();
        if (!bi) continue;
        // The separator goes only between records, so an empty map gives an empty string, which
        // LoadRecords treats as an empty slot.
        if (!s.empty()) s += '|';
        s += GetObjectString(*bi);
    }
    return s;
}

int Builder::GetObjectsAmount() const {
    Transform* p = buildParent.get();
    // The preview is a child of the same parent and is not a block: 13 children mean 12 blocks.
    return p ? std::max(0, p->childCount() - 1) : 0;
}

void Builder::Message(const std::string& text) const {
    if (UserLogger* l = UserLogger::instance) l->LogMessage(text, kMessageSeconds);
}

void Builder::SaveMap() {
    PreferenceStore::SetString(SlotKey(curSaveSlot), GetMapString());
    Message("SAVED " + std::to_string(built.size()) + " objects");
}

void Builder::ClearBuilt() {
    for (const Ref<BuildInstance>& r : built)
        if (BuildInstance* bi = r.get()) {
            // Switched off before the destroy, so the blocks of the next map are not refused for
            // overlapping the old ones.
            bi->gameObject()->SetActive(false);
            Scene::Current()->Destroy(bi->gameObject());
        }
    built.clear();
}

void Builder::ClearChangesHistory() {
    changes.clear();
    forwardchanges.clear();
}

void Builder::LoadMap(const std::string& mapstr) {
    // Stored text is read with unparsable numbers as zero; pasted text is read without that
    // allowance.
    LoadRecords(mapstr, true);
}

void Builder::PasteMap(const std::string& text) {
    const std::string code = TrimShareCode(text);
    if (code.empty()) {
        Message("NOTHING TO PASTE: the clipboard is empty");
        return;
    }
    LoadRecords(code, false);
}

void Builder::CopyMap() {
    const std::string text = GetMapString();
    if (!Clipboard::SetText(text)) {
        Message("COPY FAILED: the clipboard took nothing");
        return;
    }
    Message("COPIED " + std::to_string(built.size()) + " blocks");
}

void Builder::PasteFromClipboard() {
    PasteMap(Clipboard::GetText());
}

void Builder::LoadRecords(const std::string& text, bool stored) {
    MapTextLimits limits;
    limits.materialCount = static_cast<int>(materialTypes.size());
    limits.shapeCount = static_cast<int>(buildObjects.size());
    limits.unparsableAsZero = stored;
    // The whole text is read before anything is cleared, so a refusal leaves the map, the history
    // and a running load untouched.
    MapTextRead read = ReadMapText(text, limits);
    if (!read.refused.empty()) {
        // Refused whole: what the builder holds stays.
        Log::Warning("Map text refused: " + read.refused);
        Message("MAP REFUSED: " + read.refused);
        return;
    }
    // A pasted text with nothing usable in it is no map: keep the one being edited.
    if (!stored && read.blocks.empty()) {
        Message("NOTHING TO PASTE: " + std::to_string(read.skipped) + " records skipped");
        return;
    }
    // A load still in progress would otherwise go on adding the previous map's blocks to the new
    // one.
    StopRoutine(runningRoutine);
    ClearBuilt();
    // The old records describe blocks of the map just cleared and must not act on the next one.
    ClearChangesHistory();
    lastLoaded = 0;
    // Starts from the records the reader dropped; the coroutine adds those whose cell is taken.
    lastSkipped = read.skipped;
    // Checked after the clearing, so choosing an empty slot leaves a blank map to build in.
    if (text.empty()) {
        Message("SLOT-" + std::to_string(curSaveSlot + 1) + " is empty");
        return;
    }
    runningRoutine = StartRoutine(LoadMapFromString(std::move(read.blocks), !stored));
}

// Takes the records by value: the coroutine runs on after LoadRecords has returned, so it needs
// its own copy.
Routine Builder::LoadMapFromString(std::vector<BlockRecord> records, bool pasted) {
    co_await WaitForEndOfFrame();
    co_await WaitForEndOfFrame();
    const auto started = std::chrono::steady_clock::now();
    for (size_t i = 0; i < records.size(); ++i) {
        const BlockRecord& r = records[i];
        const Vector3 pos(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z));
        if (SpawnBuilderObject(r.shape, r.material, pos))
            ++lastLoaded;
        else
            ++lastSkipped;  // the cell was taken
        // Spreads a large map over frames: 25 records pause after numbers 0, 10 and 20.
        if (i % 10 == 0) co_await WaitForEndOfFrame();
    }
    // Wall time from the first record to the last, including the frames waited in between.
    lastLoadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // Drops the oldest entry first, so the log holds at most kMaxLoadLog loads.
    if (loads.size() == kMaxLoadLog) loads.erase(loads.begin());
    // The last field tells whether the blocks now standing write back to exactly the text saved in
    // the current slot.
    loads.push_back({curSaveSlot, pasted, lastLoaded, lastSkipped,
                     GetMapString() == PreferenceStore::GetString(SlotKey(curSaveSlot))});
    if (pasted) {
        Message("PASTED " + std::to_string(lastLoaded) + " blocks, " + std::to_string(lastSkipped) +
                " skipped");
        co_return;
    }
    std::string msg = "LOAD-" + std::to_string(curSaveSlot + 1) + " object:" + std::to_string(built.size());
    if (lastSkipped > 0) msg += " skipped:" + std::to_string(lastSkipped);
    Message(msg);
}

// ---- opening, closing, playing

void Builder::StartBuilder() {
    inUse = true;
    if (MoneyManager* m = MoneyManager::instance) m->HideMoneyCanvas();
    // Either coroutine could otherwise resume later: a load would add more blocks, and a play
    // start would hand the controls back to shooting in the middle of editing.
    StopRoutine(runningRoutine);
    StopRoutine(playRoutine_);
    // Kept before playMode is cleared below, because the end of the method needs it to decide
    // whether to load the slot.
    const bool fromPlay = playMode;
    if (playMode) {
        if (MoneyManager* m = MoneyManager::instance) lastCredit = m->LevelDoneEarnings();
        ++creditedRuns;
        // Clearing the flag here means a second call does not collect the same run's earnings
        // again.
        playMode = false;
    }
    if (GameManager* gm = GameManager::instance) gm->SetTimeFreeze(false);
    if (MobileControls* mc = MobileControls::instance) mc->BuildingMode();
    if (MapManager* mm = MapManager::instance) mm->DestroyCurMap();
    if (PlayerController* pc = PlayerController::instance) {
        pc->set_enabled(true);
        pc->DisableMapPreviewCam();
    }
    // Editing places blocks; the shooter stays quiet until play (the pad's and the mouse's fire
    // reach it directly).
    if (PlayerShooting* ps = PlayerShooting::instance) {
        ps->set_enabled(false);
        ps->PlaceModeOnly();
    }
    set_enabled(true);
    // The parent was hidden for play or by StopBuilder; showing it brings the edited blocks and
    // the preview back.
    if (Transform* p = buildParent.get()) p->gameObject()->SetActive(true);
    Show(backToEditorBtn, false);
    Show(playingCanvas, false);
    // The level browser steps aside while editing.
    Show(levelView, false);
    if (CampaignManager* cm = CampaignManager::instance) {
        Show(cm->playingCanvas, false);
        Show(cm->campaignCanvas, false);
    }
    // Back from playing, the edited map is still in the build parent: reloading the slot would
    // throw away edits not saved before PLAY.
    if (!fromPlay) LoadMap(PreferenceStore::GetString(SlotKey(curSaveSlot)));
}

void Builder::StopBuilder() {
    inUse = false;
    // Update no longer runs once the component is disabled, so the play hint has to be restored
    // here.
    ShowKeyHint(false);
    if (MoneyManager* m = MoneyManager::instance) m->ShowMoneyCanvas();
    StopRoutine(runningRoutine);
    StopRoutine(playRoutine_);
    playMode = false;
    MapManager* mm = MapManager::instance;
    if (mm) mm->DestroyCurMap();
    if (MobileControls* mc = MobileControls::instance) mc->DisableControls();
    if (PlayerController* pc = PlayerController::instance) pc->EnableMapPreviewCam();
    set_enabled(false);
    // The edited blocks are hidden, not destroyed; the next StartBuilder clears them when it loads
    // the slot.
    if (Transform* p = buildParent.get()) p->gameObject()->SetActive(false);
    Show(backToEditorBtn, false);
    Show(playingCanvas, false);
    if (CampaignManager* cm = CampaignManager::instance) Show(cm->playingCanvas, false);
    Show(starsImg, true);
    Show(levelView, true);
    if (CampaignManager* cm = CampaignManager::instance) Show(cm->campaignCanvas, true);
    // Comes last, after the build parent is hidden, so the edited blocks are out of the way when
    // the map is made again.
    if (mm) mm->RecreateMap();
}

void Builder::StartPlaying() {
    // Play starts only from an open builder, as StartBuilder sets inUse and StopBuilder clears it.
    if (!inUse) return;
    if (CampaignManager* cm = CampaignManager::instance) cm->SetSandboxMode();
    playMode = true;
    Show(backToEditorBtn, true);
    if (GameManager* gm = GameManager::instance) gm->SetObjectHealth(1.f);
    // A load left running would keep adding editor blocks during play.
    StopRoutine(runningRoutine);
    StopRoutine(playRoutine_);
    playSteps.clear();
    firstBreakSeconds = -1.0;
    // Unscaled time, so freezing or slowing the game does not distort the recorded times.
    playStarted_ = Time::unscaledTime;
    // Takes the current count as the baseline, so a step made before play is not recorded as the
    // first one.
    stepsSeen_ = Physics::stats().steps;
    playRoutine_ = StartRoutine(PlayRoutine());
}

Routine Builder::ConvertRoutine() {
    const auto started = std::chrono::steady_clock::now();
    MapManager* mm = MapManager::instance;
    Transform* root = mm ? mm->GetNewEmptyMap() : nullptr;
    // Hidden before the game blocks are made at the same positions, so the two sets of colliders
    // are not active together.
    if (Transform* p = buildParent.get()) p->gameObject()->SetActive(false);
    if (root) {
        // The edited blocks are only read here, which is why returning from play needs no reload.
        for (const Ref<BuildInstance>& r : built) {
            const BuildInstance* bi = r.get();
            if (!bi) continue;
            const Transform* t = bi->transform();
            // The indices need no check: SpawnBuilderObject refused any that were out of range.
            GameObject* go =
                MakeBlock(buildObjects[static_cast<size_t>(bi->buildObject)],
                          materialTypes[static_cast<size_t>(bi->materialType)], t->position(), root);
            if (go) go->transform()->SetRotation(t->rotation());
        }
    }
    // Taken before the frame wait below, so it covers the conversion alone.
    lastConvertMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    co_await NextFrame();
}

Routine Builder::PlayRoutine() {
    // What an earlier run left in the debris manager goes before the new blocks are made.
    if (DebriManager* dm = DebriManager::instance) dm->ClearAll();
    co_await WaitForRoutine(StartRoutine(ConvertRoutine()));
    // Read at every start of play, so a changed preference takes effect on the next run.
    if (DebriManager* dm = DebriManager::instance)
        dm->connectionForce =
            PreferenceStore::GetFloat(prefkeys::kConnectionForce, defaults::kConnectionForce_N);
    co_await NextFrame();
    // Requested only once the blocks exist and the connection force is set, a frame after the
    // conversion.
    if (DebriManager* dm = DebriManager::instance) dm->RequiresDestructableUpdate();
    if (GameManager* gm = GameManager::instance) {
        // Controls are handed over after the map is ready, so the player cannot act on a
        // half-converted one.
        gm->EnablePlayerControls();
        gm->SetTimeFreeze(false);
    }
    if (PlayerShooting* ps = PlayerShooting::instance) ps->ExplosionMode();
    if (MobileControls* mc = MobileControls::instance) mc->StartPlacementCampaign();
    if (Weaponry* w = Weaponry::instance) w->AllWeaponsToSlots();
    Show(playingCanvas, true);
    if (CampaignManager* cm = CampaignManager::instance) Show(cm->playingCanvas, true);
    Show(starsImg, false);
    if (GameManager* gm = GameManager::instance) gm->playingCustomMap = false;
}

}  // namespace demolab
