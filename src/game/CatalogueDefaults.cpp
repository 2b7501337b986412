// The built-in catalogue pieces: what stands in when a content file cannot be read.
#include <vector>

#include "game/Catalogue.h"
#include "game/CatalogueInternal.h"

namespace demolab {

// An entry's position is the material number that map records carry, so entries can be edited in
// place but not moved. The count equals kMaterialCount, the same length LoadMaterials demands of
// the file.
std::vector<MaterialDef> DefaultMaterials() {
    auto m = [](const char* name, const char* display, float health, float conn, float mass, bool single,
                bool burnable, const char* texture, Color color, float friction, float bounce) {
        MaterialDef d;
        d.name = name;
        d.displayName = display;
        d.health = health;
        d.connectionMultiplier = conn;
        d.massMultiplier = mass;
        d.singleMaterial = single;
        d.burnable = burnable;
        d.texture = texture;
        d.color = color;
        // Derived from alpha here, while ReadMaterial takes the flag as a field of its own: Glass
        // (0.35) and Ice (0.6) come out transparent.
        d.transparent = color.a < 1.f;
        d.friction = friction;
        d.bounciness = bounce;
        return d;
    };
    return {
        m("HeavyMetal", "Heavy metal", 400, 2.0f, 3.0f, false, false, "heavy_metal", {0.36f, 0.38f, 0.42f},
          0.5f, 0.05f),
        m("LightMetal", "Light metal", 200, 1.4f, 1.2f, false, false, "light_metal", {0.72f, 0.75f, 0.8f},
          0.45f, 0.1f),
        m("DenseRock", "Dense rock", 320, 1.8f, 2.6f, false, false, "dense_rock", {0.42f, 0.4f, 0.38f}, 0.8f,
          0.f),
        m("PorousRock", "Porous rock", 130, 0.8f, 1.6f, false, false, "porous_rock", {0.76f, 0.68f, 0.52f},
          0.9f, 0.f),
        m("Concrete", "Concrete", 220, 1.2f, 2.0f, false, false, "concrete", {0.66f, 0.66f, 0.64f}, 0.75f,
          0.f),
        m("Brick", "Brick", 150, 1.0f, 1.6f, false, false, "brick", {0.66f, 0.3f, 0.22f}, 0.8f, 0.f),
        m("Glass", "Glass", 25, 0.4f, 0.7f, true, false, "glass", {0.7f, 0.88f, 0.95f, 0.35f}, 0.3f, 0.05f),
        m("Rubber", "Rubber", 600, 0.9f, 0.8f, true, false, "rubber", {0.15f, 0.15f, 0.16f}, 1.0f, 0.8f),
        m("Ice", "Ice", 45, 0.5f, 0.8f, true, false, "ice", {0.8f, 0.93f, 1.0f, 0.6f}, 0.05f, 0.1f),
        m("Wood", "Wood", 90, 0.7f, 0.5f, false, true, "wood", {0.6f, 0.42f, 0.24f}, 0.7f, 0.05f),
    };
}

std::vector<ShapeDef> DefaultShapes() {
    // The same four as content/blocks.json, in its order: stored maps name shapes by index.
    auto shape = [](const char* name, float mass, std::vector<ShapeCut> cuts) {
        ShapeDef s;
        s.name = s.displayName = name;
        s.mass = mass;
        s.cuts = std::move(cuts);
        // A shape with cuts is no longer the plain cube, so it needs the mesh built from them;
        // Block, without cuts, keeps ShapeDef's own default.
        if (!s.cuts.empty()) s.mesh = "solid";
        return s;
    };
    ShapeDef slab = shape("Slab", 5.f, {{{0, 1, 0}, 0.f}});
    // The cut at y = 0 leaves the lower half of a unit cell; a box 0.5 high centred on -0.25 spans
    // exactly -0.5 to 0.
    slab.colliderSize = {1.f, 0.5f, 1.f};
    slab.colliderCenter = {0.f, -0.25f, 0.f};
    ShapeDef ramp = shape("Ramp", 5.f, {{{0, 1, 1}, 0.f}});
    // The cut y + z = 0 slopes from edge to edge, which a box collider cannot follow.
    ramp.hullCollider = true;
    const float d = 0.70710678f;  // the column's eight sides all lie half a unit from its axis
    // The normals are not of unit length and the offset goes with them as they stand: x + z =
    // 0.7071 lies 0.7071 / 1.4142 = 0.5 from the axis. These four cuts plus the cell's own four
    // upright faces make the eight sides.
    ShapeDef column =
        shape("Column", 8.3f, {{{1, 0, 1}, d}, {{1, 0, -1}, d}, {{-1, 0, 1}, d}, {{-1, 0, -1}, d}});
    column.hullCollider = true;
    return {shape("Block", 10.f, {}), slab, ramp, column};
}

namespace catalogue {

// Four walls and a floor. With h = 80 a wall is centred on 82 and 4 thick, so its inner face is at
// 80; its length of 168 reaches from -84 to 84 and closes the corners.
std::vector<MapEndDef> DefaultMapEnds() {
    const float h = static_cast<float>(kLevelHalfExtent);
    return {
        {{h + 2.f, 80.f, 0.f}, {4.f, 240.f, 2.f * h + 8.f}},
        {{-h - 2.f, 80.f, 0.f}, {4.f, 240.f, 2.f * h + 8.f}},
        {{0.f, 80.f, h + 2.f}, {2.f * h + 8.f, 240.f, 4.f}},
        {{0.f, 80.f, -h - 2.f}, {2.f * h + 8.f, 240.f, 4.f}},
        {{0.f, -20.f, 0.f}, {400.f, 4.f, 400.f}},
    };
}

// Extents are half sizes: the box runs from -80 to 80 on x and z and from -40 to 200 on y, its top
// level with kMaxY.
Bounds DefaultLevelBox() {
    Bounds b;
    b.center = Vector3(0.f, 80.f, 0.f);
    b.extents = Vector3(80.f, 120.f, 80.f);
    return b;
}

}  // namespace catalogue

}  // namespace demolab
