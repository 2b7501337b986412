#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/geometric.hpp>

#include "../level/LevelTestSupport.h"
#include "destruction/Destructable.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace demolab::test {
namespace {

// Every level of the catalogue stands for 60 s of game time without input: no block breaks or
// falls, through the settling, the joints' relaxing and the arming of the blocks.
struct StandingStructuresTest : LevelFixture {};

TEST_F(StandingStructuresTest, EveryLevelStandsForAMinute) {
    const char* dir = std::getenv("DEMOLAB_CONTENT");
    const CatalogueData data = LoadCatalogue(dir ? dir : FindContentDir());
    ASSERT_FALSE(data.packs.empty());
    Build(data);
    // The game's own speed and physics step (speed level 2), many steps per (large) frame.
    GameManager::instance->ForceSetSpeedLevel(2);
    const float frame = 1.f;
    for (size_t p = 0; p < mm->mappacks.size(); ++p)
        for (int l = 0; l < mm->LevelCount(static_cast<int>(p)); ++l) {
            StartLevel(static_cast<int>(p), l);
            const std::string name = mm->SelectedTemplate()->name();
            ASSERT_GT(dm->totalDestructables, 0) << name;
            std::vector<std::pair<Ref<Destructable>, Vector3>> start;
            for (auto& r : dm->destructableList) start.emplace_back(r, r->transform()->position());
            const double until = Time::time + 60.0;
            while (Time::time < until) Frames(1, frame);
            EXPECT_EQ(static_cast<int>(dm->destructableList.size()), dm->totalDestructables) << name;
            float worst = 0.f;
            for (auto& [ref, at] : start)
                if (ref) worst = std::max(worst, glm::length(ref->transform()->position() - at));
            EXPECT_LT(worst, 0.1f) << name;
            Log::Info("stood: " + name + " blocks " + std::to_string(dm->totalDestructables) + " moved " +
                      std::to_string(worst));
        }
}

}  // namespace
}  // namespace demolab::test
