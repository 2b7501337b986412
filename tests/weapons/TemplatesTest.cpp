// The game's weapon templates: what a shot creates lives until its own logic ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WeaponsTestSupport.h"
#include "common/PlayerPrefKeys.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "weapons/WeaponTemplates.h"

namespace demolab::test {
namespace {

using TemplatesTest = WeaponsFixture;

// A weapon's running sound (a rocket's roar, a fuse, a beep, the wind) must not take the weapon,
// or a part of it such as the warning light, away when its clip ends, nor when effect sounds are
// switched off.
TEST_F(TemplatesTest, NoWeaponEndsWithItsSound) {
    for (float fxVolume : {0.25f, 0.f}) {
        PreferenceStore::SetFloat(prefkeys::kFXV, fxVolume);
        GameObject* holder = GameObject::Create("Templates");
        holder->SetTemplate(true);
        struct Copy {
            std::string kind;
            Ref<GameObject> root;
            size_t parts;
        };
        std::vector<Copy> copies;
        float x = 0.f;
        for (const char* kind : kTemplateKinds) {
            GunPtr gun = TestGun(kind, WeaponType::Missile);
            GameObject* t = MakeWeaponTemplate(kind, {}, holder->transform(), gun);
            ASSERT_NE(t, nullptr) << kind;
            // High in the air, far apart: nothing to hit, nothing to set them off.
            GameObject* go = Instantiate(t, {x, 500.f, 0.f}, kIdentityRotation, nullptr);
            x += 50.f;
            copies.push_back({kind, go, go->GetComponentsInChildren<Transform>(true).size()});
        }
        Frames(6 * 60);  // longer than every clip
        for (const Copy& c : copies) {
            ASSERT_TRUE(c.root) << c.kind << " at effects volume " << fxVolume;
            EXPECT_EQ(c.root->GetComponentsInChildren<Transform>(true).size(), c.parts)
                << c.kind << " lost a part at effects volume " << fxVolume;
        }
        scene.DestroyAll();
    }
}

// A seeded run must replay the same: building a template (and synthesising its sound the first
// time) takes nothing from the game's random sequence, so a second session in the same process
// draws what the first drew.
TEST_F(TemplatesTest, BuildingATemplateLeavesTheRandomSequenceAlone) {
    GameObject* holder = GameObject::Create("Templates");
    holder->SetTemplate(true);
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* kind : kTemplateKinds) {
            Random::InitState(11);
            const float expected = Random::value();
            Random::InitState(11);
            ASSERT_NE(MakeWeaponTemplate(kind, {}, holder->transform(), TestGun(kind, WeaponType::Missile)),
                      nullptr);
            EXPECT_EQ(Random::value(), expected) << kind << ", pass " << pass;
        }
    }
}

}  // namespace
}  // namespace demolab::test
