/*
 * Builds a display of ten block materials, a burning wood pile, terrain with trees, sun, wind,
 * camera and HUD, entirely in code. The camera is built first because its position decides where
 * the back row of blocks goes, and one cube mesh is shared by the material groups and the fire.
 * Once the scene stands, two small components keep the fire alive by writing a light intensity and
 * a material value on each update, both worked out from Time::time. The HUD holds no pointers into
 * the 3D scene, so either can be changed without the other.
 */
#include "scene/DemoScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/terrain/Terrain.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Widgets.h"
#include "platform/vfx/VfxPresets.h"
#include "platform/vfx/VisualEffect.h"
#include "platform/vfx/WindZone.h"
#include "scene/SceneWidgets.h"

namespace demolab {
namespace {

// Fire light that breathes and flickers around its authored intensity.
class DemoFlicker final : public Component {
    DEMOLAB_COMPONENT(DemoFlicker)
  public:
    // The level the flicker is scaled from. BuildFire raises it to 3 for the flame light.
    float baseIntensity = 2.5f;
    // Recomputes the intensity from the base each time instead of adjusting the last value, so the
    // flicker can't drift. Without a Light on the same object it does nothing.
    void Update() override {
        auto* l = GetComponent<Light>();
        if (!l) return;
        const float t = static_cast<float>(Time::time);
        // With noise between 0 and 1 the factor runs from 0.7 to 1.25, so a base of 3 gives 2.1 to
        // 3.75. The sine adds a faster shimmer of about 3.7 cycles a second.
        l->intensity =
            baseIntensity * (0.8f + 0.35f * PerlinNoise(t * 6.f, 0.5f) + 0.1f * std::sin(t * 23.f));
    }
};

// Keeps the glowing wood's fire properties moving, as the fire code will.
class DemoEmbersGlow final : public Component {
    DEMOLAB_COMPONENT(DemoEmbersGlow)
  public:
    // Overwrites the Fire_bright value that BuildFire sets, so that one is just the starting look.
    // The guard skips objects without a renderer or with no material to write to.
    void Update() override {
        auto* mr = GetComponent<MeshRenderer>();
        if (!mr || mr->sharedMaterials.empty()) return;
        const float t = static_cast<float>(Time::time);
        // Noise between 0 and 1 gives a brightness of 0.55 to 0.85. Every glowing block samples
        // the same noise row at the same time, so the pile pulses in step.
        mr->material()->SetFloat("Fire_bright", 0.55f + 0.3f * PerlinNoise(t * 1.7f, 3.f));
    }
};

// Makes a new material on every call. The name matters beyond the material, since Block builds its
// object names from it.
MaterialPtr BlockMaterial(const std::string& name, const std::string& texture, Color tint = {1, 1, 1, 1}) {
    auto m = std::make_shared<Material>(name);
    m->texture = texture;
    m->color = tint;
    return m;
}

// Gives the object a mesh and a renderer and nothing else, so it is drawn but has no collider or
// body from here. Blocks made with the same mat share that one material, and their names are equal
// too, so a name can't pick out a single block.
GameObject* Block(const MeshPtr& cube, const MaterialPtr& mat, const Vector3& pos, float yaw = 0.f,
                  Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(mat->name + " block", parent);
    go->transform()->SetPositionAndRotation(pos, EulerDegrees({0.f, yaw, 0.f}));
    go->AddComponent<MeshFilter>()->mesh = cube;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    return go;
}

// A caption filling its parent.
Text* Label(Transform* parent, const char* text, float size, TextAnchor align, Color color = {1, 1, 1, 1}) {
    Text* t = ui::Label("Text", parent, ui::Fill(), text, size, align);
    t->color = color;
    return t;
}

// In each widget's braces come the lower and upper anchors, the offset, the size and the pivot.
// Where the anchors differ, the widget stretches with its parent and the size is added to that
// span, hence the negative sizes: the title's -36 makes it 394 wide in the 430 panel.
void BuildHud() {
    GameObject* canvasGo = GameObject::Create("HUD");
    canvasGo->AddComponent<Canvas>()->referenceResolution = {1280.f, 720.f};
    Transform* root = canvasGo->transform();

    // Title panel, top left.
    GameObject* panel = ui::Widget("TitlePanel", root, {{0, 1}, {0, 1}, {20, -20}, {430, 92}, {0, 1}});
    auto* pimg = panel->AddComponent<Image>();
    pimg->sprite = "Panel";
    pimg->color = {0.06f, 0.07f, 0.1f, 0.62f};
    GameObject* title =
        ui::Widget("Title", panel->transform(), {{0, 0.45f}, {1, 1}, {18, -6}, {-36, 0}, {0, 1}});
    Label(title->transform(), "DEMOLAB", 34.f, TextAnchor::MiddleLeft, {1.f, 0.78f, 0.35f, 1});
    GameObject* sub =
        ui::Widget("Subtitle", panel->transform(), {{0, 0}, {1, 0.45f}, {18, 8}, {-36, 0}, {0, 0}});
    Label(sub->transform(), "Ten materials, one fire. Bring it all down.", 17.f, TextAnchor::MiddleLeft,
          {0.9f, 0.92f, 0.95f, 1});

    // Stats, top right.
    GameObject* stats = ui::Widget("Stats", root, {{1, 1}, {1, 1}, {-20, -20}, {250, 56}, {1, 1}});
    auto* simg = stats->AddComponent<Image>();
    simg->sprite = "Panel";
    simg->color = {0.06f, 0.07f, 0.1f, 0.62f};
    Label(stats->transform(), "Destroyed 0%    125k", 22.f, TextAnchor::MiddleCenter);
    GameObject* bar =
        ui::Widget("Progress", stats->transform(), {{0, 0}, {1, 0}, {0, 6}, {-24, 6}, {0.5f, 0}});
    // The fill runs along the bar's width, so fillAmount is the share shown, from 0 to 1.
    auto* bimg = bar->AddComponent<Image>();
    bimg->color = {0.98f, 0.62f, 0.2f, 0.9f};
    bimg->fillMethod = ImageFill::Horizontal;
    bimg->fillAmount = 0.35f;

    // Fire button, bottom right.
    GameObject* fire = ui::Widget("FireButton", root, {{1, 0}, {1, 0}, {-30, 30}, {180, 64}, {1, 0}});
    auto* fimg = fire->AddComponent<Image>();
    fimg->sprite = "Button";
    fimg->color = {0.85f, 0.27f, 0.12f, 0.95f};
    auto* button = fire->AddComponent<Button>();
    Label(fire->transform(), "FIRE", 30.f, TextAnchor::MiddleCenter);
    button->onClick.AddListener([] { Log::Info("Fire!"); });

    // Movement joystick, bottom left.
    GameObject* zone = ui::Widget("MoveJoystick", root, {{0, 0}, {0.35f, 0.5f}, {0, 0}, {0, 0}, {0, 0}});
    auto* js = zone->AddComponent<Joystick>();
    // Centred at 115, 115 and 150 across, the disc covers 40 to 190 on both axes from the corner
    // of the larger joystick zone.
    GameObject* bg =
        ui::Widget("Background", zone->transform(), {{0, 0}, {0, 0}, {115, 115}, {150, 150}, {0.5f, 0.5f}});
    auto* bgi = bg->AddComponent<Image>();
    bgi->sprite = "Circle";
    bgi->color = {0.05f, 0.06f, 0.08f, 0.4f};
    // The disc, ring and knob are decoration and take no pointer hits. The Joystick sits on the
    // zone, their ancestor.
    bgi->raycastTarget = false;
    GameObject* ring = ui::Widget("Ring", bg->transform(), {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    auto* ri = ring->AddComponent<Image>();
    ri->sprite = "Ring";
    ri->color = {1, 1, 1, 0.55f};
    ri->raycastTarget = false;
    GameObject* handle =
        ui::Widget("Handle", bg->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {16, 9}, {64, 64}, {0.5f, 0.5f}});
    auto* hi = handle->AddComponent<Image>();
    hi->sprite = "Knob";
    hi->color = {0.95f, 0.95f, 0.97f, 0.85f};
    hi->raycastTarget = false;
    // The joystick is handed its two moving parts by pointer, so both must exist before this
    // point.
    js->background = bg->GetComponent<RectTransform>();
    js->handle = handle->GetComponent<RectTransform>();
    js->joystickType = JoystickType::Fixed;
    js->deadZone = 0.1f;

    // Time speed slider above the fire button.
    GameObject* speedPanel = ui::Widget("SpeedPanel", root, {{1, 0}, {1, 0}, {-30, 108}, {230, 62}, {1, 0}});
    // The panel's bottom is at 108 and the fire button's top at 30 + 64 = 94, which leaves a gap
    // of 14. Move or resize one and the other has to follow.
    auto* spimg = speedPanel->AddComponent<Image>();
    spimg->sprite = "Panel";
    spimg->color = {0.06f, 0.07f, 0.1f, 0.55f};
    GameObject* speedLabel =
        ui::Widget("SpeedLabel", speedPanel->transform(), {{0, 0.5f}, {1, 1}, {0, 0}, {-20, 0}, {0.5f, 1}});
    Label(speedLabel->transform(), "Time speed", 17.f, TextAnchor::MiddleCenter, {0.9f, 0.92f, 0.95f, 1});
    GameObject* slider =
        ui::Widget("Slider", speedPanel->transform(), {{0, 0}, {1, 0.5f}, {0, 6}, {-36, -8}, {0.5f, 0}});
    auto* sl = slider->AddComponent<Slider>();
    sl->minValue = 1;
    sl->maxValue = 5;
    sl->wholeNumbers = true;
    // Set after the bounds, so the value is at the top of the 1 to 5 range.
    sl->SetValueWithoutNotify(5);

    // Crosshair.
    GameObject* cross =
        ui::Widget("Crosshair", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {22, 22}, {0.5f, 0.5f}});
    auto* ci = cross->AddComponent<Image>();
    ci->sprite = "Ring";
    ci->color = {1, 1, 1, 0.8f};
    ci->raycastTarget = false;
}

// The camera, looking at the garden from the front; gives where it stands.
Vector3 BuildCamera() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->set_tag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 55.f;
    cam->farClipPlane = 600.f;
    cam->backgroundColor = {0.36f, 0.56f, 0.86f, 1};
    const Vector3 eye(-1.8f, 6.2f, -14.5f);
    camGo->transform()->SetPosition(eye);
    // The target shares the eye's x, so the view has no sideways turn. It drops 4.3 over 17.5,
    // about 14 degrees downwards.
    camGo->transform()->LookAt({-1.8f, 1.9f, 3.f});

    return eye;
}

// The sun, high, from behind the blocks and to the left, so the shadows fall towards the camera,
// and a light breeze for smoke and flames.
void BuildSunAndWind() {
    GameObject* sunGo = GameObject::Create("Sun");
    // At a pitch of 42 degrees a shadow on level ground is about 1.1 times as long as its block is
    // high.
    sunGo->transform()->SetRotation(EulerDegrees({42.f, 155.f, 0.f}));
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = {1.f, 0.95f, 0.86f, 1};
    sun->intensity = 1.05f;
    sun->shadows = true;

    // A light breeze for smoke and flames.
    GameObject* windGo = GameObject::Create("Wind");
    windGo->transform()->SetRotation(EulerDegrees({0.f, 70.f, 0.f}));
    auto* wind = windGo->AddComponent<WindZone>();
    wind->windMain = 0.6f;
    wind->windTurbulence = 0.4f;
}

// Terrain, centred on the play area, with a few trees close behind the blocks.
void BuildTerrain() {
    GameObject* terrainGo = GameObject::Create("Terrain");
    terrainGo->set_layer(layers::kGround);
    auto* terrain = terrainGo->AddComponent<Terrain>();
    terrain->terrainData = MakeDemolabTerrainData(7);
    const Vector3 tsize = terrain->terrainData->size;
    // Moves the terrain by half its size so its middle lies at the world origin. This has to come
    // before the tree loop, which reads the position back.
    terrainGo->transform()->SetPosition({-tsize.x * 0.5f, 0.f, -tsize.z * 0.5f});
    const Vector3 nearTrees[] = {{-16, 0, 14}, {-11, 0, 19}, {-5, 0, 24}, {7, 0, 21},
                                 {13, 0, 15},  {18, 0, 23},  {-21, 0, 6}, {23, 0, 9},
                                 {2, 0, 30},   {-14, 0, 30}, {26, 0, 28}};
    int k = 0;
    for (const Vector3& p : nearTrees) {
        TreeInstance t;
        // Turns world coordinates into fractions of the terrain's size: a tree at x = 0 gets 0.5,
        // the middle.
        t.position = {(p.x - terrainGo->transform()->position().x) / tsize.x, 0.f,
                      (p.z - terrainGo->transform()->position().z) / tsize.z};
        // Width and prototype both repeat every 3 trees and height every 4, so a combination comes
        // back only after 12, more than the 11 trees here. The terrain data needs at least three
        // tree prototypes.
        t.widthScale = 0.95f + 0.1f * static_cast<float>(k % 3);
        t.heightScale = 0.9f + 0.15f * static_cast<float>(k % 4);
        t.rotation = static_cast<float>(k) * 1.3f;
        t.prototypeIndex = k % 3;
        terrain->terrainData->AddTreeInstance(t);
        ++k;
    }
}

// A small group of every material, left to right, as seen from `eye`.
void BuildMaterialGroups(const MeshPtr& cube, const Vector3& eye) {
    struct Kind {
        const char* name;
        const char* texture;
        Color tint;
    };
    // The order sets the place: the first five form the front row, the rest the back row. The
    // loop's bound of 10 and its split by 5 are written out separately, so a change to the table
    // must be matched there.
    const Kind kinds[] = {
        {"HeavyMetal", "HeavyMetal", {1, 1, 1, 1}},
        {"LightMetal", "LightMetal", {1, 1, 1, 1}},
        {"DenseRock", "DenseRock", {1, 1, 1, 1}},
        {"PorousRock", "PorousRock", {1, 1, 1, 1}},
        {"Concrete", "Concrete", {1, 1, 1, 1}},
        {"Brick", "Brick", {1, 1, 1, 1}},
        {"Glass", "Glass", {1, 1, 1, 1}},
        {"Rubber", "Rubber", {1, 1, 1, 1}},
        {"Ice", "Ice", {1, 1, 1, 1}},
        {"Wood", "Wood", {1, 1, 1, 1}},
    };
    GameObject* structure = GameObject::Create("Structure");
    const float spacing = 3.1f;
    for (int i = 0; i < 10; ++i) {
        MaterialPtr mat = BlockMaterial(kinds[i].name, kinds[i].texture, kinds[i].tint);
        // Two staggered rows of five. The view looks along +z with +x to its left, so the first
        // material stands leftmost.
        const int row = i / 5, col = i % 5;
        const float z = row ? 4.2f : 0.f;
        // Columns 0 to 4 give x = 6.2, 3.1, 0, -3.1 and -6.2.
        float x = (2.f - static_cast<float>(col)) * spacing;
        // Behind the gaps of the front row as the camera sees them.
        if (row) x = eye.x + (x - spacing * 0.5f - eye.x) * (z - eye.z) / (0.f - eye.z);
        // The groups are not moved after creation; they only gather the blocks, whose positions
        // already include x and z.
        Transform* group =
            GameObject::Create(std::string(kinds[i].name) + " group", structure->transform())->transform();
        // Low stacks in front, taller shapes behind them.
        switch (row == 0 ? 0 : (col % 2 ? 1 : 2)) {
            // Two blocks 1.04 apart leave a sliver of space between unit cubes, and the third
            // rests across the joint, slightly turned.
            case 0:
                Block(cube, mat, {x - 0.52f, 0.5f, z}, 0.f, group);
                Block(cube, mat, {x + 0.52f, 0.5f, z}, 0.f, group);
                Block(cube, mat, {x, 1.5f, z}, 8.f, group);
                break;
            // Back row, odd columns, here Glass and Ice: a tower of three with small turns.
            case 1:
                Block(cube, mat, {x, 0.5f, z}, 0.f, group);
                Block(cube, mat, {x, 1.5f, z}, 5.f, group);
                Block(cube, mat, {x, 2.5f, z}, -6.f, group);
                break;
            // Back row, even columns, here Brick, Rubber and Wood: an L shape with a loose block
            // in front, towards the camera.
            default:
                Block(cube, mat, {x - 0.52f, 0.5f, z}, 0.f, group);
                Block(cube, mat, {x + 0.52f, 0.5f, z}, 0.f, group);
                Block(cube, mat, {x + 0.52f, 1.5f, z}, 0.f, group);
                Block(cube, mat, {x - 0.3f, 0.5f, z - 1.05f}, 20.f, group);
                break;
        }
    }
}

// The fire: glowing wood under flames, a burnt block beside it.
void BuildFire(const MeshPtr& cube) {
    // Just past the end of the front row, whose last group is centred at x = -6.2. The other
    // positions in this function are offsets from this point.
    const Vector3 firePos(-8.8f, 0.f, -0.8f);
    auto burning = BlockMaterial("BurningWood", "BurningWood");
    burning->SetFloat("Fire_bright", 0.7f);
    burning->SetFloat("Charred_wood_blend", 0.35f);
    burning->SetFloat("Fire_spread", 0.f);
    burning->SetColor("Fire_color", {1.f, 0.42f, 0.1f, 1});
    burning->SetFloat("Voronoi_move", 1.f);
    GameObject* b1 = Block(cube, burning, firePos + Vector3(-0.45f, 0.5f, 0.f), 10.f);
    b1->AddComponent<DemoEmbersGlow>();
    Block(cube, burning, firePos + Vector3(0.6f, 0.5f, 0.25f), -15.f)->AddComponent<DemoEmbersGlow>();
    Block(cube, burning, firePos + Vector3(0.1f, 1.5f, 0.1f), 35.f)->AddComponent<DemoEmbersGlow>();
    auto burnt = BlockMaterial("BurntWood", "BurntWood");
    Block(cube, burnt, firePos + Vector3(-1.7f, 0.5f, -0.2f), 25.f);
    Block(cube, burnt, firePos + Vector3(-1.9f, 0.5f, 0.95f), -10.f);
    Block(cube, burnt, firePos + Vector3(-1.8f, 1.5f, 0.4f), 5.f);

    // Flames start on the pile's top and sides, not inside the blocks.
    VisualEffect* flames = CreateFlameEffect(nullptr, firePos + Vector3(0.1f, 1.2f, 0.1f), true);
    // Given in world coordinates like the blocks. The box reaches from 1.1 to 2.3 in height,
    // around the top block, which spans 1 to 2.
    flames->SetVector3("Box_center", firePos + Vector3(0.1f, 1.7f, -0.2f));
    flames->SetVector3("Box_size", {1.7f, 1.2f, 2.2f});
    if (Transform* lt = flames->transform()->Find("FlameLight")) {
        // The light is found by its child name; if the effect has no such child, the flames simply
        // go without flicker.
        lt->gameObject()->AddComponent<DemoFlicker>()->baseIntensity = 3.f;
        if (auto* l = lt->gameObject()->GetComponent<Light>()) l->range = 10.f;
    }
    // The flicker drives the light now; the effect only drives the particles.
    std::erase_if(flames->bindings,
                  [](const VfxBinding& b) { return b.target == VfxTarget::LightIntensity; });
}

}  // namespace

// Seeding comes first so that whatever the builders draw from the shared random generator repeats
// from run to run. BuildCamera must precede BuildMaterialGroups, which projects the back row from
// the returned eye; the remaining builders don't depend on one another's results.
void BuildDemoScene(Scene& /*scene*/) {
    Random::InitState(7);
    const Vector3 eye = BuildCamera();
    BuildSunAndWind();
    BuildTerrain();
    MeshPtr cube = MakeCubeMesh();
    BuildMaterialGroups(cube, eye);
    BuildFire(cube);
    BuildHud();
}

}  // namespace demolab
