#pragma once
// The authored catalogue as plain data: materials, block shapes, packs of levels in the builder's
// map text, and the scene's map-end volumes. Read from content/ once at start; the map manager
// and the debris manager turn it into templates. No engine objects here, so tools and tests can
// load it without a scene.
#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace demolab {

// One block material, in the order of the map text's material index.
struct MaterialDef {
    std::string name;         // "HeavyMetal", "Glass", ...
    std::string displayName;  // shown in the builder's picker
    float health = 100.f;
    float connectionMultiplier = 1.f;
    float massMultiplier = 1.f;
    bool singleMaterial = true;
    bool burnable = false;
    std::string texture;  // name of the procedural surface texture
    Color color;
    bool transparent = false;
    float friction = 0.6f;   // surface of the block's and its fragments' colliders
    float bounciness = 0.f;  // restitution of those colliders
};

// A cut of a shape's unit cell: the shape keeps dot(normal, p) <= offset (cell coordinates, the
// cell's centre at the origin; the normal need not be unit length, the offset is in its units).
struct ShapeCut {
    Vector3 normal{0.f, 1.f, 0.f};
    float offset = 0.f;
};

// One builder shape, in the order of the map text's shape index. Every shape lies inside one unit
// cell: the whole cell (the cube) or the cell cut by planes (a slab, a ramp, a column).
struct ShapeDef {
    std::string name;  // "Block"
    std::string displayName;
    std::string mesh = "cube";  // "cube", or "solid": the mesh of the cut cell
    float mass = 10.f;          // base mass of the block's body, before the material's multiplier
    Vector3 colliderSize{1.f, 1.f, 1.f};
    Vector3 colliderCenter{0.f};  // box collider's centre in the cell
    bool hullCollider = false;    // collide with the solid's own convex hull instead of a box
    std::vector<ShapeCut> cuts;   // none for the cube
};

// One block of a level: the centre of its unit cell, material and shape indices.
struct BlockRecord {
    int x = 0, y = 0, z = 0;
    int material = 0;
    int shape = 0;
    bool operator==(const BlockRecord&) const = default;
};

// Level settings as the pack file gives them (defaults as the level root's records have them).
struct LevelInstanceDef {
    std::string username;
    int author = 0;  // 0 developer, 1 user concept, 2 user map
    int played = 0;
    int terrainID = -1;
    float gravity = -1.f;
    float connectionForceMult = 1.f;
    float objectHealth = 1.f;
    float maxEarnings = 25.f;
};

struct LevelCampaignDef {
    int star1Precentage = 25;
    int star2Precentage = 50;
    int star3Precentage = 75;
    int star4Precentage = 99;
    int maxFirePower = 50;
};

struct LevelDef {
    std::string name;
    std::vector<BlockRecord> blocks;  // in map text order
    LevelInstanceDef instance;
    LevelCampaignDef campaign;
    std::vector<std::array<int, 3>> barrels;  // cells of the oil drums standing in the level
    std::string sourceFile;                   // pack file the level came from
    int sourceLine = 0;                       // line of its map text there
};

struct PackDef {
    std::string packName = "Maps pack";
    int starsRequiredForPack = 0;
    std::vector<int> starsRequired;  // one per level in `levels`
    std::vector<LevelDef> levels;
    std::string sourceFile;
};

// A trigger box at the edge of the world: fragments entering it vanish.
struct MapEndDef {
    Vector3 center{0.f};
    Vector3 size{0.f};
};

struct CatalogueData {
    std::vector<MaterialDef> materials;  // always ten, in map text order
    std::vector<ShapeDef> shapes;        // at least one
    std::vector<PackDef> packs;          // in pack order; only packs with at least one level
    std::vector<MapEndDef> mapEnds;
    float groundY = 0.5f;  // height of the play area's ground surface
    Bounds levelBox;       // where structures and play take place
    // The structure that stands in the scene at start, before any level is chosen (empty: none
    // authored, the first level of the first pack stands there).
    LevelDef startStructure;
    std::string contentDir;
};

// Reads materials.json, blocks.json, scene.json and packs/pack<N>.json (N = 0, 1, ... in order).
// Never throws: a broken file or level is reported with Log::Error (file:line and the record)
// and skipped, or replaced by built-in defaults for materials, shapes and scene.
CatalogueData LoadCatalogue(const std::string& contentDir);

// The content directory: env DEMOLAB_CONTENT, else content/ found next to the executable
// (../share/demolab/content when installed, ../../content, ../content, ./content from its folder),
// else ./content in the working directory, else the source tree the build was configured from.
std::string FindContentDir();

// Strict map text: records joined by "|", each five decimal integers joined by "/". The empty
// text is an empty map. A failure names the record, e.g. "record 3 '1/x/0/0/0': not an integer".
Result<std::vector<BlockRecord>> ParseMapText(const std::string& text);
std::string WriteMapText(const std::vector<BlockRecord>& blocks);

// Map text from outside the catalogue (a save slot, a pasted share code), read record by record:
// a record the builder cannot use is skipped and counted, never fatal. Too big a text is refused
// whole, so the caller keeps what it had.
struct MapTextLimits {
    size_t maxBytes = 1u << 20;
    size_t maxRecords = 20000;
    int materialCount = 0;
    int shapeCount = 0;
    // Stored slots: a field that is not an integer reads as 0. Pasted text: the record is skipped.
    bool unparsableAsZero = false;
};
struct MapTextRead {
    std::vector<BlockRecord> blocks;  // usable records, in text order
    int skipped = 0;                  // records that were not usable
    std::string refused;              // why the whole text was refused; empty when read
};
MapTextRead ReadMapText(const std::string& text, const MapTextLimits& limits);
// A pasted share code without the spaces and line ends around it (a code copied out of a chat or
// a file often has them).
std::string TrimShareCode(const std::string& text);

// The built-in set used when materials.json or blocks.json cannot be read.
std::vector<MaterialDef> DefaultMaterials();
std::vector<ShapeDef> DefaultShapes();

}  // namespace demolab
