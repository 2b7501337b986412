// Pre-fractured templates of the shapes other than the cube, five two-material and five
// single-material ones per shape, fractured from the shape's own solid when a block of it is first
// armed at the current resolution. Levels of cubes never pay for them.
#include <algorithm>
#include <vector>

#include "destruction/BlockShape.h"
#include "destruction/DebriManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

namespace demolab {

GameObject* DebriManager::GetShapeTemplate(const BlockShape& shape, bool single) {
    auto it = std::find_if(shapeTemplates_.begin(), shapeTemplates_.end(), [&](const ShapeTemplates& t) {
        return t.shape == shape.shape && t.resolution == destructionResolution;
    });
    if (it == shapeTemplates_.end()) {
        ShapeTemplates set;
        set.shape = shape.shape;
        set.resolution = destructionResolution;
        for (int i = 0; i < 10; ++i) {
            const bool twoMaterials = i < 5;
            GameObject* root = BuildTemplate(i, twoMaterials, shape.cuts.get(), shape.volume);
            (twoMaterials ? set.two : set.single).emplace_back(root);
        }
        shapeTemplates_.push_back(std::move(set));
        it = shapeTemplates_.end() - 1;
    }
    const std::vector<Ref<GameObject>>& list = single ? it->single : it->two;
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))].get();
}

void DebriManager::DestroyShapeTemplates() {
    for (ShapeTemplates& set : shapeTemplates_)
        for (auto* list : {&set.two, &set.single})
            for (auto& t : *list)
                if (GameObject* go = t.get()) Destroy(go);
    shapeTemplates_.clear();
}

}  // namespace demolab
