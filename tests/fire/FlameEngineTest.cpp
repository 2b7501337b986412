// The fire engine: its variant table, the newest engine winning, the compatibility list's pruning,
// the settings' switches and pause.
#include "FireTestSupport.h"
#include "fire/FireTrigger.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab::test {
namespace {

// Checks behaviour that belongs to the engine as a whole: template choice, which engine is
// current, shader matching, the particle setting and pause. The fixture has no constructor here,
// so a test that needs the engine calls Engine(), which builds it on first use and then hands back
// the same one. The shader matching order is tested through a free function and needs no engine.
// Pruning the shader list and removing an older engine take effect when a frame runs, so those
// tests change the state first and step afterwards.
struct FlameEngineTest : FireFixture {};

TEST_F(FlameEngineTest, EveryVariantHasItsTemplateAndUnknownValuesGetTheCustomOne) {
    FlameEngine* fe = Engine();
    const FlameVariantTemplates& t = fe->flameVariantTemplates;
    // Values 0 to 7 each have a template of their own and 8 is the custom one; 9 and -3 lie
    // outside the table and must fall back to custom as well.
    const struct {
        int variant;
        GameObject* expected;
    } cases[] = {{0, t.fireBoxTemplate.get()},
                 {1, t.fireBoxLWVariantTemplate.get()},
                 {2, t.fireBoxLWTexturedVariantTemplate.get()},
                 {3, t.fireBoxWildVariantTemplate.get()},
                 {4, t.fireBoxGentleVariantTemplate.get()},
                 {5, t.fireBoxGentleStylizedVariantTemplate.get()},
                 {6, t.fireBoxOldSchoolVariantTemplate.get()},
                 {7, t.onlySmokeVariantTemplate.get()},
                 {8, t.fireBoxCustomVariantTemplate.get()},
                 {9, t.fireBoxCustomVariantTemplate.get()},
                 {-3, t.fireBoxCustomVariantTemplate.get()}};
    for (const auto& c : cases) {
        ASSERT_NE(c.expected, nullptr);
        EXPECT_EQ(fe->GetFireVFX(static_cast<FireVFXVariant>(c.variant)), c.expected) << c.variant;
        EXPECT_NE(c.expected->GetComponent<VisualEffect>(), nullptr);
    }
    fe->fireVFXVariant = FireVFXVariant::Gentle;
    // With false the engine's own fireVFXVariant decides and the requested variant is ignored;
    // with true the request wins.
    EXPECT_EQ(fe->GetFireVFX(FireVFXVariant::OnlySmoke, false), t.fireBoxGentleVariantTemplate.get());
    EXPECT_EQ(fe->GetFireVFX(FireVFXVariant::OnlySmoke, true), t.onlySmokeVariantTemplate.get());
}

TEST_F(FlameEngineTest, TheNewestEngineWins) {
    FlameEngine* first = Engine();
    EXPECT_EQ(FlameEngine::instance, first);
    GameObject* go = GameObject::Create("SecondEngine");
    FlameEngine* second = go->AddComponent<FlameEngine>();
    // The newer engine takes over as soon as it is added, before a frame has run; the frame is
    // needed only for the older one to go. From then on the fixture's engine pointer is stale, so
    // Engine() must not be used again in this test.
    EXPECT_EQ(FlameEngine::instance, second);
    Frames(1);
    EXPECT_EQ(FlameEngine::Lookup(), second);
    EXPECT_EQ(scene.FindObjectsOfType<FlameEngine>().size(), 1u) << "the older engine is destroyed";
}

TEST_F(FlameEngineTest, PruningDropsMissingShadersAndKeepsAnAssetThatNamesNone) {
    FlameEngine* fe = Engine();
    auto unknown = std::make_shared<ShaderCompatibilitySO>();
    unknown->ShaderName = "NoSuchShader";
    auto blank = std::make_shared<ShaderCompatibilitySO>();
    // Counted before the additions, so the check below also fails if an authored asset is pruned
    // by mistake.
    const size_t authored = fe->compatibleShaders.size();
    fe->compatibleShaders.push_back(nullptr);
    fe->compatibleShaders.push_back(unknown);
    fe->compatibleShaders.push_back(unknown);  // two in a row: the index is examined again
    fe->compatibleShaders.push_back(blank);
    Frames(1);
    // Of the four entries added, the null and both unknown ones go; only the blank one stays,
    // still in last place.
    ASSERT_EQ(fe->compatibleShaders.size(), authored + 1);
    EXPECT_EQ(fe->compatibleShaders.back(), blank);

    demolab::Material shaderless("NoShader", "");
    demolab::Material lit("Stone", kLitShaderName);
    EXPECT_TRUE(blank->Matches(shaderless));
    // The kept blank asset is no catch-all, so it does not claim materials that have a real
    // shader.
    EXPECT_FALSE(blank->Matches(lit));
    EXPECT_NE(fe->FindCompatible(lit), nullptr) << "the standard shader is animated while burning";
}

TEST_F(FlameEngineTest, CheckPropertyMatchesBeforeTheNameAndTheFirstMatchingAssetIsUsed) {
    auto byProp = std::make_shared<ShaderCompatibilitySO>();
    byProp->ShaderCheckProperty = "_MyGlow";
    // The material's shader is not this one, so byProp can match only through its check property.
    byProp->ShaderName = "Other";  // ignored while a check property is set
    auto byName = std::make_shared<ShaderCompatibilitySO>();
    byName->ShaderName = kLitShaderName;
    demolab::Material m("Glowing", kLitShaderName);
    m.SetFloat("_MyGlow", 1.f);
    // The material fits both assets, so list order alone decides. The result is a plain pointer;
    // the two local shared pointers keep the assets alive after the temporary list is gone.
    EXPECT_EQ(FindCompatibleShader({byProp, byName}, m), byProp.get());
    EXPECT_EQ(FindCompatibleShader({byName, byProp}, m), byName.get());
    demolab::Material plain("Plain", kLitShaderName);
    // Without _MyGlow the first asset fails and the search moves on to the second.
    EXPECT_EQ(FindCompatibleShader({byProp, byName}, plain), byName.get());
}

TEST_F(FlameEngineTest, AtZeroParticleMultiplierNewFiresGetOnlySoundsAndBurningOnesAreNoLongerDriven) {
    FlameEngine* fe = Engine();
    FlammableObject* lit = Plank({0, 1, 0});
    Frames(1);
    lit->TryToSetOnFireIgniteProgressIncrease({0, 1, 0}, 1.f);
    ASSERT_EQ(lit->fires.size(), 1u);
    VisualEffect* fx = lit->fires[0].get();

    ConfigBehaviour::SetFlamesParticlesMultiplier(0.f);
    EXPECT_EQ(fe->globalFireVFXMultiplier, 0.f);
    FlammableObject* later = Plank({5, 1, 0});
    Frames(1);
    later->TryToSetOnFireIgniteProgressIncrease({5, 1, 0}, 1.f);
    EXPECT_TRUE(later->onFire);
    EXPECT_TRUE(later->fires.empty());
    EXPECT_EQ(later->fireSFX.size(), 1u) << "the sound remains";
    // A fire without flames still gets its trigger.
    EXPECT_EQ(later->fireTriggers.size(), 1u);

    const float before = fx->GetFloat("Spread_radius");
    Seconds(1.f);
    // Exact equality holds because nothing writes the value any more, while a driven effect would
    // follow the front over this second.
    EXPECT_EQ(fx->GetFloat("Spread_radius"), before) << "the burning object's effect is left alone";
}

TEST_F(FlameEngineTest, PauseHoldsEveryFireAndStopsTheTriggers) {
    FlameEngine* fe = Engine();
    FlammableObject* f = Plank({0, 1, 0});
    Frames(1);
    f->TryToSetOnFireIgniteProgressIncrease({0, 1, 0}, 1.f);
    // Lets timer and spread move off their starting values before the pause, so that holding them
    // is not mistaken for a reset to zero.
    Seconds(1.f);
    fe->PauseFlames();
    EXPECT_TRUE(fe->pause);
    // All triggers hang under this one parent, so switching it off stops them together.
    EXPECT_FALSE(fe->triggerParent->gameObject()->activeSelf());
    const float t = f->onFireTimer, s = f->fireSpread;
    Seconds(2.f);
    EXPECT_EQ(f->onFireTimer, t);
    EXPECT_EQ(f->fireSpread, s);
    fe->ResumeFlames();
    EXPECT_FALSE(fe->pause);
    EXPECT_TRUE(fe->triggerParent->gameObject()->activeSelf());
    Seconds(1.f);
    EXPECT_GT(f->onFireTimer, t);
}

}  // namespace
}  // namespace demolab::test
