// content/materials.json: the ten block materials in map text order.
#include <string>
#include <vector>

#include "game/Catalogue.h"
#include "game/CatalogueInternal.h"

namespace demolab::catalogue {

namespace {

Status ReadMaterial(const JsonValue& j, MaterialDef& m) {
    if (!j.isObject()) return Fail(j.Error("expected a material object"));
    // Seeded from the default color, so a component that ReadNumbers does not write still holds a
    // proper value when the color is put together below.
    float color[4] = {m.color.r, m.color.g, m.color.b, m.color.a};
    // The braced list runs each read before FirstFault looks at the results, so on a failure m may
    // be partly filled and must be dropped, as LoadMaterials does.
    if (Status s = FirstFault(
            {j.Read("name", m.name), j.Read("displayName", m.displayName), j.Read("health", m.health),
             j.Read("connectionMultiplier", m.connectionMultiplier),
             j.Read("massMultiplier", m.massMultiplier), j.Read("singleMaterial", m.singleMaterial),
             j.Read("burnable", m.burnable), j.Read("texture", m.texture),
             j.ReadNumbers("color", color, 3, 4), j.Read("transparent", m.transparent),
             j.Read("friction", m.friction), j.Read("bounciness", m.bounciness)});
        !s)
        return s;
    if (m.name.empty()) return Fail(j.Error("has no name"));
    // Health and mass must be above zero; a connection multiplier of exactly 0 is accepted.
    if (m.health <= 0.f || m.massMultiplier <= 0.f || m.connectionMultiplier < 0.f)
        return Fail(j.Error("needs a positive health and mass multiplier"));
    if (m.displayName.empty()) m.displayName = m.name;
    m.color = Color(color[0], color[1], color[2], color[3]);
    return Status();
}

}  // namespace

// All or nothing: one bad record fails the list, because skipping it would shift the later
// materials to other numbers and change what stored maps are made of.
Result<std::vector<MaterialDef>> LoadMaterials(const fs::path& dir) {
    Result<JsonDocument> doc = JsonDocument::Load(Shown(dir / "materials.json"));
    if (!doc) return doc.status();
    const JsonValue root = doc->root();
    if (!root.isArray() || root.size() != kMaterialCount)
        return Fail(root.Error("expected a list of " + std::to_string(kMaterialCount) + " materials"));
    std::vector<MaterialDef> out;
    for (size_t i = 0; i < root.size(); ++i) {
        MaterialDef m;
        if (Status s = ReadMaterial(root[i], m); !s) return s;
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace demolab::catalogue
