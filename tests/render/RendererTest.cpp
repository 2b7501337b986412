#include <gtest/gtest.h>

#include <vector>

#include "platform/app/WindowedApp.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/QualitySettings.h"
#include "platform/vfx/ParticleSystem.h"
#include "platform/ui/Widgets.h"

namespace demolab {
namespace {

constexpr int kW = 200, kH = 150;

struct Pixel {
    float r, g, b;
};

Pixel At(const std::vector<unsigned char>& px, int x, int y) {  // y from the top
    const size_t i = static_cast<size_t>((y * kW + x) * 4);
    return {px[i] / 255.f, px[i + 1] / 255.f, px[i + 2] / 255.f};
}

// Pixel of a world point as the main camera sees it (top-left origin).
void Project(const Vector3& p, int& x, int& y) {
    Camera* cam = Camera::main();
    const Vector4 c =
        cam->projectionMatrix(static_cast<float>(kW) / kH) * cam->viewMatrix() * Vector4(p, 1.f);
    x = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kW);
    y = static_cast<int>((1.f - (c.y / c.w * 0.5f + 0.5f)) * kH);
}

GameObject* Mesh(MeshPtr mesh, Color color, Vector3 pos, Vector3 scale = Vector3(1.f)) {
    GameObject* go = GameObject::Create("Mesh");
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto m = std::make_shared<Material>("Plain");
    m->color = color;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    return go;
}

void Rig(Vector3 eye, Vector3 target, Vector3 sunEuler) {
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>();
    cam->transform()->SetPosition(eye);
    cam->transform()->LookAt(target);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(EulerDegrees(sunEuler));
    auto* l = sun->AddComponent<Light>();
    l->type = LightType::Directional;
    l->intensity = 1.f;
    l->shadows = true;
}

TEST(RendererTest, FrameShowsTheSkyAndALitBlock) {
    Scene scene;
    Rig({0, 1.f, -5}, {0, 1.2f, 0}, {50, 20, 0});
    Mesh(MakeCubeMesh(), {0.9f, 0.1f, 0.1f, 1}, {0, 0.5f, 0});
    std::vector<unsigned char> px;
    ASSERT_TRUE(RenderSceneToImage(scene, kW, kH, 1, px, false));
    const Pixel sky = At(px, kW / 2, 2);
    EXPECT_GT(sky.b, 0.55f);
    EXPECT_GT(sky.b, sky.r + 0.1f);
    int bx = 0, by = 0;
    Project({0, 0.5f, -0.5f}, bx, by);  // the middle of the face towards the camera
    const Pixel block = At(px, bx, by);
    EXPECT_GT(block.r, 0.35f);
    EXPECT_GT(block.r, 3.f * block.g);
    EXPECT_GT(block.r, 3.f * block.b);
    EXPECT_GE(WindowedApp::lastStats().triangles, 12);
    EXPECT_GT(WindowedApp::lastStats().drawCalls, 1);
}

// Hides its object's renderer at the end of the first frame, as the game's end-of-frame routines
// (mesh combining, level end) change what is drawn.
Routine HideAtEndOfFrame(MeshRenderer* r) {
    co_await WaitForEndOfFrame();
    r->set_enabled(false);
}
struct EndOfFrameHider : Component {
    DEMOLAB_COMPONENT(EndOfFrameHider)
    void Start() override { StartRoutine(HideAtEndOfFrame(GetComponent<MeshRenderer>())); }
};

// The frame is drawn between LateUpdate and the end-of-frame routines: what such a routine changes
// shows from the next frame on.
TEST(RendererTest, EndOfFrameRoutinesRunAfterTheFrameIsDrawn) {
    for (int frames : {1, 2}) {
        SCOPED_TRACE(frames);
        Scene scene;
        Rig({0, 1.f, -5}, {0, 1.2f, 0}, {50, 20, 0});
        Mesh(MakeCubeMesh(), {0.9f, 0.1f, 0.1f, 1}, {0, 0.5f, 0})->AddComponent<EndOfFrameHider>();
        std::vector<unsigned char> px;
        ASSERT_TRUE(RenderSceneToImage(scene, kW, kH, frames, px, false));
        int bx = 0, by = 0;
        Project({0, 0.5f, -0.5f}, bx, by);
        const Pixel p = At(px, bx, by);
        if (frames == 1)
            EXPECT_GT(p.r, 3.f * p.g) << "the end-of-frame routine ran before the frame was drawn";
        else
            EXPECT_LT(p.r, 2.f * p.g) << "the hidden block is still drawn";
    }
}

TEST(RendererTest, ABlockCastsAShadowOnTheGround) {
    Scene scene;
    Rig({0, 6, -6}, {0, 0, 0}, {90, 0, 0});  // the sun straight overhead
    Mesh(MakePlaneMesh(20.f), {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0});
    Mesh(MakeCubeMesh(), {0.8f, 0.8f, 0.8f, 1}, {0, 1.5f, 0});
    std::vector<unsigned char> px;
    ASSERT_TRUE(RenderSceneToImage(scene, kW, kH, 1, px, false));
    int sx, sy, lx, ly;
    Project({0, 0, 0}, sx, sy);
    Project({2.5f, 0, 0}, lx, ly);
    const Pixel shade = At(px, sx, sy), lit = At(px, lx, ly);
    EXPECT_LT(shade.g + 0.2f, lit.g);
}

TEST(RendererTest, CopiesOfOneMeshDrawOncePerMaterialAndCastInOneCall) {
    // What a frame costs beyond the sky, the sun's pass and one block: a heap of copies of one
    // mesh in four materials adds three calls (one per further material) and none for shadows;
    // glass copies of it add two (back faces, then front faces), however many there are.
    auto calls = [](int blocks, int glass) {
        Scene scene;
        Rig({0, 8, -14}, {0, 0, 0}, {50, 20, 0});
        MeshPtr cube = MakeCubeMesh();
        std::vector<MaterialPtr> mats;
        for (int m = 0; m < 4; ++m) mats.push_back(std::make_shared<Material>("Plain"));
        auto clear = std::make_shared<Material>("Glass");
        clear->color.a = 0.4f;
        for (int i = 0; i < blocks + glass; ++i) {
            GameObject* go = GameObject::Create("Block");
            go->transform()->SetPosition(Vector3(static_cast<float>(i % 10) - 5.f,
                                                 0.5f + static_cast<float>(i / 50),
                                                 static_cast<float>((i / 10) % 5)));
            go->AddComponent<MeshFilter>()->mesh = cube;
            go->AddComponent<MeshRenderer>()->SetSharedMaterial(i < blocks ? mats[static_cast<size_t>(i % 4)]
                                                                           : clear);
        }
        std::vector<unsigned char> px;
        EXPECT_TRUE(RenderSceneToImage(scene, kW, kH, 1, px, false));
        return WindowedApp::lastStats().drawCalls;
    };
    const int one = calls(1, 0);
    EXPECT_EQ(calls(200, 0), one + 3);
    EXPECT_EQ(calls(200, 60), one + 3 + 2);
}

TEST(RendererTest, TheUIDrawsOverTheFrame) {
    Scene scene;
    Rig({0, 1, -5}, {0, 1, 0}, {50, 20, 0});
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* panel = GameObject::Create("Panel", canvas->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = {0, 0};
    panel->AddComponent<Image>()->color = {1, 1, 0, 1};
    std::vector<unsigned char> px;
    ASSERT_TRUE(RenderSceneToImage(scene, kW, kH, 1, px, true));
    const Pixel p = At(px, kW / 4, kH * 3 / 4);  // inside the bottom-left quarter
    EXPECT_GT(p.r, 0.95f);
    EXPECT_GT(p.g, 0.95f);
    EXPECT_LT(p.b, 0.05f);
    EXPECT_GT(At(px, kW * 3 / 4, 2).b, 0.55f);  // the sky elsewhere
}

// Switches the graphics level at a given frame, as the settings screen does in play.
struct QualitySwitch : Component {
    DEMOLAB_COMPONENT(QualitySwitch)
    int atFrame = 0, frame = 0, level = QualitySettings::kLowered;
    void Update() override {
        if (++frame == atFrame) QualitySettings::SetQualityLevel(level);
    }
};

// A scene with everything the passes draw: a shadowed block on the ground, glass, and particles
// in both blends, played at full graphics and then lowered. The warm-up at start covered every
// state: none is drawn with for the first time later, and no program is linked. Lowered draws the
// scene at half the size, without the shadow map and with fewer particles.
TEST(RendererTest, NoStateIsFirstUsedAfterTheWarmUpAndLoweredDrawsLess) {
    QualitySettings::SetQualityLevel(QualitySettings::kFull);
    auto run = [](int switchAt, int frames) {
        Scene scene;
        Rig({0, 2, -6}, {0, 1, 0}, {50, 20, 0});
        Mesh(MakePlaneMesh(20.f), {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0});
        Mesh(MakeCubeMesh(), {0.9f, 0.1f, 0.1f, 1}, {-1, 0.5f, 0});
        Mesh(MakeCubeMesh(), {0.6f, 0.8f, 1.f, 0.4f}, {1, 0.5f, 0});
        for (ParticleBlendMode mode : {ParticleBlendMode::Additive, ParticleBlendMode::Alpha}) {
            GameObject* go = GameObject::Create("Particles");
            go->transform()->SetPosition({0, 1, -1});
            auto* ps = go->AddComponent<ParticleSystem>();
            ps->blendMode = mode;
            ps->texture = mode == ParticleBlendMode::Alpha ? "Smoke" : "Spark";
            ps->Emit(40);
        }
        GameObject::Create("Switch")->AddComponent<QualitySwitch>()->atFrame = switchAt;
        std::vector<unsigned char> px;
        EXPECT_TRUE(RenderSceneToImage(scene, kW, kH, frames, px, false));
        QualitySettings::SetQualityLevel(QualitySettings::kFull);
        return WindowedApp::lastStats();
    };
    const RenderStats full = run(0, 2);
    const RenderStats lowered = run(2, 3);
    EXPECT_FALSE(full.lowered);
    EXPECT_EQ(full.renderScale, 1.f);
    EXPECT_TRUE(lowered.lowered);
    EXPECT_EQ(lowered.renderScale, 0.5f);
    EXPECT_GT(full.particles, 0);
    EXPECT_LT(lowered.particles, full.particles);
    EXPECT_LT(lowered.drawCalls, full.drawCalls);  // no shadow pass
    for (const RenderStats& st : {full, lowered}) {
        EXPECT_EQ(st.statesFirstUsedAfterStart, 0);
        EXPECT_EQ(st.programsLinkedAfterStart, 0);
    }
}

struct Look {
    float r = 0, g = 0, b = 0, a = 0, glow = 0;
};
Look Average(const std::string& name) {
    TextureImage img;
    EXPECT_TRUE(ProceduralTextures::Generate(name, 64, img)) << name;
    Look l;
    const size_t n = img.albedo.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        l.r += img.albedo[i * 4] / 255.f;
        l.g += img.albedo[i * 4 + 1] / 255.f;
        l.b += img.albedo[i * 4 + 2] / 255.f;
        l.a += img.albedo[i * 4 + 3] / 255.f;
        l.glow += img.detail[i * 4 + 2] / 255.f;
    }
    for (float* v : {&l.r, &l.g, &l.b, &l.a, &l.glow}) *v /= static_cast<float>(n);
    return l;
}

TEST(ProceduralTexturesTest, NamesResolveWhateverTheirSpelling) {
    const std::pair<const char*, const char*> cases[] = {
        {"HeavyMetal", "HeavyMetal"},
        {"heavy metal", "HeavyMetal"},
        {"Heavy_Metal", "HeavyMetal"},
        {"BURNT-WOOD", "BurntWood"},
        {"ice", "Ice"},
        {"marble", ""},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(ProceduralTextures::Canonical(in), out) << in;
    TextureImage img;
    EXPECT_FALSE(ProceduralTextures::Generate("marble", 64, img));
    for (const std::string& n : ProceduralTextures::Names())
        EXPECT_TRUE(ProceduralTextures::Generate(n, 32, img)) << n;
}

TEST(ProceduralTexturesTest, EachMaterialHasItsOwnLook) {
    const Look brick = Average("Brick"), glass = Average("Glass"), ice = Average("Ice");
    const Look heavy = Average("HeavyMetal"), light = Average("LightMetal");
    const Look rubber = Average("Rubber"), burnt = Average("BurntWood"), burning = Average("BurningWood");
    const Look wood = Average("Wood"), porous = Average("PorousRock"), dense = Average("DenseRock");
    EXPECT_GT(brick.r, brick.g + 0.15f);  // red clay
    EXPECT_GT(wood.r, wood.b + 0.2f);     // warm brown
    EXPECT_GT(porous.r, dense.r + 0.2f);  // sandstone is light and warm, granite dark
    EXPECT_LT(glass.a, 0.7f);             // see-through
    EXPECT_GT(ice.a, glass.a);            // frosted, less clear
    EXPECT_LT(ice.a, 1.f);
    EXPECT_GT(ice.b, ice.r);             // bluish
    EXPECT_LT(heavy.g + 0.2f, light.g);  // dark steel, bright aluminium
    EXPECT_LT(rubber.g, 0.2f);
    EXPECT_LT(burnt.g, 0.2f);
    EXPECT_GT(burning.glow, 0.02f);  // glowing cracks
    EXPECT_EQ(wood.glow, 0.f);
    for (const Look& opaque : {brick, heavy, light, rubber, wood, porous, dense})
        EXPECT_FLOAT_EQ(opaque.a, 1.f);
}

}  // namespace
}  // namespace demolab
