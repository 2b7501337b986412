/*
 * Builds the level assets in order of dependence: materials first, then one block template per
 * shape, then levels filled with copies of those templates through MakeBlock. A block record names
 * its material and shape by position, so the lists built here keep catalogue order. Shape and
 * level templates hang under one root marked as a template. A level with a bad record is logged
 * and dropped, and the rest of the catalogue still loads.
 */
#include "game/LevelContent.h"

#include "common/MapCompaign.h"
#include "common/MapInstance.h"
#include "destruction/BlockShape.h"
#include "destruction/Destructable.h"
#include "explosives/BlastContent.h"
#include "game/ShapePicture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/fracture/VoronoiFracture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

namespace {

// The cube is made on the first call and shared by later ones. An unknown name costs a warning,
// not the block: the caller gets the cube as well.
MeshPtr MeshFor(const std::string& name) {
    static const MeshPtr cube = MakeCubeMesh();
    if (name != "cube") Log::Warning("Block mesh \"" + name + "\" is not known; blocks use the cube");
    return cube;
}

// A shape's solid: its cell cut by the shape's planes, as one piece in cell coordinates.
struct ShapeSolid {
    std::shared_ptr<const FractureCuts> cuts;  // null for the cube
    Fragment whole;
};

ShapeSolid SolidFor(const ShapeDef& s) {
    auto cuts = std::make_shared<FractureCuts>();
    for (const ShapeCut& c : s.cuts) cuts->push_back({c.normal, c.offset});
    FractureSettings settings;
    // A fault is only logged, under the shape's name; the solid is still made from the same cuts.
    if (const std::string fault = ValidateFractureSettings(settings, *cuts); !fault.empty())
        Log::Warning("Shape \"" + s.name + "\": " + fault);
    ShapeSolid out;
    out.whole = SolidOf(settings, *cuts);
    // Moved only after SolidOf has read the cuts. A shape without cuts leaves the pointer null,
    // and MakeShapeTemplate then adds no BlockShape.
    if (!cuts->empty()) out.cuts = std::move(cuts);
    return out;
}

// The shape's block template: body, collider, mesh and destructible block; shapes other than the
// cube carry their cuts for their own fragments.
GameObject* MakeShapeTemplate(const ShapeDef& s, const ShapeSolid& solid, Transform* parent, int index) {
    GameObject* block = GameObject::Create(s.name, parent);
    block->set_layer(layers::kBlock);
    block->AddComponent<Rigidbody>()->set_mass(s.mass);
    if (s.hullCollider) {
        auto* mc = block->AddComponent<MeshCollider>();
        mc->set_convex(true);
        mc->set_sharedMesh(solid.whole.mesh);
        // The points are copied into shared ownership because the solid lives only for one pass of
        // the shape loop.
        mc->set_hullPoints(std::make_shared<const std::vector<Vector3>>(solid.whole.hullPoints));
    } else {
        auto* box = block->AddComponent<BoxCollider>();
        box->set_size(s.colliderSize);
        box->set_center(s.colliderCenter);
    }
    // The mesh name and the hull flag are separate choices: a shape may draw the plain cube and
    // still collide as its cut hull.
    block->AddComponent<MeshFilter>()->mesh = s.mesh == "solid" ? MeshPtr(solid.whole.mesh) : MeshFor(s.mesh);
    block->AddComponent<MeshRenderer>();
    block->AddComponent<Destructable>();
    if (solid.cuts) {
        auto* shape = block->AddComponent<BlockShape>();
        // The same number as the shape's position in LevelContent::shapes, since the shape loop
        // appends one entry per index.
        shape->shape = index;
        shape->cuts = solid.cuts;
        shape->volume = solid.whole.volume;
    }
    return block;
}
}  // namespace

MaterialPtr MakeSurface(const MaterialDef& def) {
    // Burnable surfaces use the fire's own shader, which glows along the fire front and chars.
    auto m = std::make_shared<Material>(def.name, def.burnable ? "Demolab/Flammable" : "Lit");
    m->texture = def.texture;
    m->color = def.color;
    if (def.transparent) m->renderQueue = 3000;
    return m;
}

// Copies the shape's template unrotated, then dresses the copy. Returns null when the template is
// gone or the copy fails. A null material is accepted and leaves the renderer with a single null
// entry.
GameObject* MakeBlock(const BuildObject& shape, const MaterialTypePtr& material, const Vector3& position,
                      Transform* parent) {
    GameObject* tmpl = shape.gameTemplate.get();
    if (!tmpl) return nullptr;
    GameObject* go = Scene::Current()->Instantiate(tmpl, position, kIdentityRotation, parent);
    if (!go) return nullptr;
    // The material goes on the copy, never on the template, so one template serves every material.
    if (auto* d = go->GetComponent<Destructable>()) d->materialType = material;
    if (auto* r = go->GetComponent<MeshRenderer>())
        r->sharedMaterials = {material ? material->mainMaterial : nullptr};
    return go;
}

LevelContent BuildLevelContent(const CatalogueData& data) {
    LevelContent out;
    out.mapEnds = data.mapEnds;
    out.levelBox = data.levelBox;
    out.groundY = data.groundY;

    GameObject* root = GameObject::Create("LevelTemplates");
    // Marked before any child exists, so no block or level is created under an unmarked root.
    root->SetTemplate(true);
    out.templatesRoot = root;

    // Runs parallel to out.materials: entry m of both comes from the same definition. Keep the two
    // appends together, or blocks get another material's friction.
    std::vector<PhysicsMaterial> surfaces;
    for (const MaterialDef& def : data.materials) {
        auto mt = std::make_shared<MaterialType>();
        mt->name = def.name;
        mt->sprite = def.texture;
        mt->mainMaterial = MakeSurface(def);
        mt->health = def.health;
        mt->connectionMultiplier = def.connectionMultiplier;
        mt->massMultiplier = def.massMultiplier;
        mt->singleMaterial = def.singleMaterial;
        mt->burnable = def.burnable;
        out.materials.push_back(std::move(mt));
        surfaces.push_back(PhysicsMaterial{def.friction, def.bounciness});
    }

    // The two cut-face materials stay out of out.materials, so no block record can name them.
    out.innerMat = std::make_shared<Material>("Inner", "Lit");
    out.innerMat->color = Color{0.55f, 0.53f, 0.5f, 1.f};
    out.emptyMat2 = std::make_shared<Material>("EmptyInner", "Lit");
    out.emptyMat2->color = Color{0.3f, 0.3f, 0.3f, 1.f};

    for (size_t i = 0; i < data.shapes.size(); ++i) {
        const ShapeDef& s = data.shapes[i];
        const ShapeSolid solid = SolidFor(s);
        GameObject* block = MakeShapeTemplate(s, solid, root->transform(), static_cast<int>(i));
        BuildObject bo;
        // The picture is taken from the cut solid, even when the block itself draws the cube mesh.
        bo.previewSprite = ShapePictureSprite(*solid.whole.mesh);
        bo.editorTemplate = block;
        bo.gameTemplate = block;
        out.shapes.push_back(std::move(bo));
    }

    // Taken once both lists are complete; the level check below relies on them as upper bounds.
    const int materialCount = static_cast<int>(out.materials.size());
    const int shapeCount = static_cast<int>(out.shapes.size());
    // One inert level template from its definition, or why a record is unusable.
    auto buildLevel = [&](const LevelDef& ld) -> Result<GameObject*> {
        // All records are checked before the level object is created, so a bad one leaves no
        // half-built level under the root. With ten materials, 0 to 9 pass while -1 and 10 fail.
        // The message counts records from 1.
        for (size_t bi = 0; bi < ld.blocks.size(); ++bi) {
            const BlockRecord& b = ld.blocks[bi];
            if (b.material < 0 || b.material >= materialCount || b.shape < 0 || b.shape >= shapeCount)
                return Fail(ld.sourceFile + ":" + std::to_string(ld.sourceLine) + ": level \"" + ld.name +
                            "\" record " + std::to_string(bi + 1) + " names material " +
                            std::to_string(b.material) + " and shape " + std::to_string(b.shape) +
                            ", which do not exist");
        }
        GameObject* level = GameObject::Create(ld.name, root->transform());
        auto* mi = level->AddComponent<MapInstance>();
        mi->username = ld.instance.username;
        mi->author = static_cast<Creation>(ld.instance.author);
        mi->played = ld.instance.played;
        mi->terrainID = ld.instance.terrainID;
        mi->gravity = ld.instance.gravity;
        mi->connectionForceMult = ld.instance.connectionForceMult;
        mi->objectHealth = ld.instance.objectHealth;
        mi->maxEarnings = ld.instance.maxEarnings;
        auto* mc = level->AddComponent<MapCompaign>();
        mc->star1Precentage = ld.campaign.star1Precentage;
        mc->star2Precentage = ld.campaign.star2Precentage;
        mc->star3Precentage = ld.campaign.star3Precentage;
        mc->star4Precentage = ld.campaign.star4Precentage;
        mc->maxFirePower = ld.campaign.maxFirePower;
        for (const BlockRecord& b : ld.blocks) {
            const size_t m = static_cast<size_t>(b.material);
            GameObject* block = MakeBlock(out.shapes[static_cast<size_t>(b.shape)], out.materials[m],
                                          Vector3(b.x, b.y, b.z), level->transform());
            // MakeBlock sets only the look and the MaterialType; friction and bounciness are
            // applied here, from the same index m.
            if (auto* col = block->GetComponent<Collider>()) col->set_material(surfaces[m]);
        }
        for (const auto& c : ld.barrels) MakeLevelBarrel(Vector3(c[0], c[1], c[2]), level->transform());
        return level;
    };
    // A level that cannot be built is reported and left out.
    auto buildOrSkip = [&](const LevelDef& ld) -> GameObject* {
        Result<GameObject*> level = buildLevel(ld);
        if (!level) Log::Error(level.message() + "; the level is skipped");
        // A failed build becomes null, which callers take as "leave it out".
        return level.valueOr(nullptr);
    };
    // Without blocks startTemplate stays null. This structure is not added to levelCount or
    // blockCount.
    if (!data.startStructure.blocks.empty()) out.startTemplate = buildOrSkip(data.startStructure);

    for (const PackDef& pd : data.packs) {
        auto pack = std::make_shared<MapPackSO>();
        pack->packName = pd.packName;
        pack->starsRequiredForPack = pd.starsRequiredForPack;
        // The index follows the authored list, not pack->maps, so star requirements stay with
        // their levels. If the second of three levels is skipped, maps and starsRequired both take
        // authored entries 0 and 2. A short authored star list leaves starsRequired shorter than
        // maps.
        for (size_t li = 0; li < pd.levels.size(); ++li) {
            const LevelDef& ld = pd.levels[li];
            GameObject* level = buildOrSkip(ld);
            if (!level) continue;
            pack->maps.emplace_back(level);
            if (li < pd.starsRequired.size()) pack->starsRequired.push_back(pd.starsRequired[li]);
            ++out.levelCount;
            out.blockCount += static_cast<int>(ld.blocks.size());
        }
        // Dropping a pack moves later ones forward: if the first of three is left out, the second
        // becomes pack 0.
        if (pack->maps.empty()) {
            Log::Error("Pack \"" + pd.packName + "\" has no playable level; it is left out");
            continue;
        }
        out.packs.push_back(std::move(pack));
    }
    return out;
}

}  // namespace demolab
