#include "game/Catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <unordered_map>

#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace demolab {

namespace fs = std::filesystem;

namespace {

constexpr int kMinY = 1;
constexpr int kMaxY = 200;
constexpr int kLevelHalfExtent = 80;  // the level box is -80..80 on x and z
constexpr size_t kMaterialCount = 10;

// ---------------------------------------------------------------------------------------------
// Files and fields

std::string Shown(const fs::path& p) {
    return p.lexically_normal().string();
}

// Reads a content file; a fault is logged with what happens instead (`fallback`) after it.
std::optional<JsonDocument> LoadJson(const fs::path& path, const std::string& fallback) {
    Result<JsonDocument> doc = JsonDocument::Load(Shown(path));
    if (!doc) {
        Log::Error(doc.message() + fallback);
        return std::nullopt;
    }
    return std::move(doc).value();
}

// The first fault of a run of field reads (all are read; one bad field fails the record).
Status FirstFault(std::initializer_list<Status> reads) {
    for (const Status& s : reads)
        if (!s) return s;
    return Status();
}

Status ReadVector3(const JsonValue& obj, const char* key, Vector3& out) {
    float v[3] = {out.x, out.y, out.z};
    Status s = obj.ReadNumbers(key, v, 3, 3);
    if (s) out = Vector3(v[0], v[1], v[2]);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Map text

std::string Quoted(std::string_view record) {
    constexpr size_t kMax = 48;
    if (record.size() <= kMax) return "'" + std::string(record) + "'";
    return "'" + std::string(record.substr(0, kMax)) + "...'";
}

bool ParseInt(std::string_view s, int& out) {
    if (s.empty() || s[0] == '+') return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// One record "x/y/z/material/shape"; `why` is the reason without the record's name.
bool ParseRecord(std::string_view text, BlockRecord& out, std::string& why) {
    int fields[5] = {};
    size_t count = 0;
    size_t start = 0;
    bool bad = false;
    while (true) {
        const size_t slash = text.find('/', start);
        const std::string_view field =
            text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (count < 5 && !ParseInt(field, fields[count])) bad = true;
        ++count;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (count != 5) {
        why = "expected 5 fields, found " + std::to_string(count);
        return false;
    }
    if (bad) {
        why = "not an integer";
        return false;
    }
    out = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    return true;
}

template <typename Fn>
void ForEachRecord(const std::string& text, Fn&& fn) {
    if (text.empty()) return;
    size_t start = 0;
    int index = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        const std::string_view rec =
            std::string_view(text).substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!fn(index++, rec)) return;
        if (bar == std::string::npos) return;
        start = bar + 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Materials, shapes, scene

Status ReadMaterial(const JsonValue& j, MaterialDef& m) {
    if (!j.isObject()) return Fail(j.Error("expected a material object"));
    float color[4] = {m.color.r, m.color.g, m.color.b, m.color.a};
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
    if (m.health <= 0.f || m.massMultiplier <= 0.f || m.connectionMultiplier < 0.f)
        return Fail(j.Error("needs a positive health and mass multiplier"));
    if (m.displayName.empty()) m.displayName = m.name;
    m.color = Color(color[0], color[1], color[2], color[3]);
    return Status();
}

std::vector<MaterialDef> LoadMaterials(const fs::path& dir) {
    const std::string fallback = ", using the built-in materials";
    const std::optional<JsonDocument> doc = LoadJson(dir / "materials.json", fallback);
    if (!doc) return DefaultMaterials();
    const JsonValue root = doc->root();
    if (!root.isArray() || root.size() != kMaterialCount) {
        Log::Error(root.Error("expected a list of " + std::to_string(kMaterialCount) + " materials") +
                   fallback);
        return DefaultMaterials();
    }
    std::vector<MaterialDef> out;
    for (size_t i = 0; i < root.size(); ++i) {
        MaterialDef m;
        if (Status s = ReadMaterial(root[i], m); !s) {
            Log::Error(s.message() + fallback);
            return DefaultMaterials();
        }
        out.push_back(std::move(m));
    }
    return out;
}

Status ReadShape(const JsonValue& j, ShapeDef& s) {
    if (!j.isObject()) return Fail(j.Error("expected a shape object"));
    if (Status r = FirstFault({j.Read("name", s.name), j.Read("displayName", s.displayName),
                               j.Read("mesh", s.mesh), j.Read("mass", s.mass)});
        !r)
        return r;
    if (const JsonValue collider = j["collider"]; collider.exists()) {
        if (!collider.isObject()) return Fail(collider.Error("expected an object"));
        if (Status r = ReadVector3(collider, "size", s.colliderSize); !r) return r;
    }
    if (s.name.empty() || s.mass <= 0.f) return Fail(j.Error("needs a name and a positive mass"));
    if (s.displayName.empty()) s.displayName = s.name;
    return Status();
}

std::vector<ShapeDef> LoadShapes(const fs::path& dir) {
    const std::string fallback = ", using the built-in block";
    const std::optional<JsonDocument> doc = LoadJson(dir / "blocks.json", fallback);
    if (!doc) return DefaultShapes();
    const JsonValue root = doc->root();
    if (!root.isArray() || root.size() == 0) {
        Log::Error(root.Error("expected a list of block shapes") + fallback);
        return DefaultShapes();
    }
    std::vector<ShapeDef> out;
    for (size_t i = 0; i < root.size(); ++i) {
        ShapeDef s;
        if (Status r = ReadShape(root[i], s); !r) {
            Log::Error(r.message() + fallback);
            return DefaultShapes();
        }
        out.push_back(std::move(s));
    }
    return out;
}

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

Bounds DefaultLevelBox() {
    Bounds b;
    b.center = Vector3(0.f, 80.f, 0.f);
    b.extents = Vector3(80.f, 120.f, 80.f);
    return b;
}

Status ReadSceneBoxes(const JsonValue& root, CatalogueData& data) {
    if (!root.isObject()) return Fail(root.Error("expected an object"));
    float groundY = data.groundY;
    if (Status s = root.Read("groundY", groundY); !s) return s;
    Bounds box = data.levelBox;
    if (const JsonValue lb = root["levelBox"]; lb.exists()) {
        if (!lb.isObject()) return Fail(lb.Error("expected an object"));
        Vector3 c = box.center, size = box.size();
        if (Status s = FirstFault({ReadVector3(lb, "center", c), ReadVector3(lb, "size", size)}); !s)
            return s;
        box.center = c;
        box.extents = size * 0.5f;
    }
    const JsonValue list = root["mapEnd"];
    if (!list.isArray() || list.size() == 0) return Fail(list.Error("needs a list of boxes"));
    std::vector<MapEndDef> ends;
    for (size_t i = 0; i < list.size(); ++i) {
        const JsonValue e = list[i];
        MapEndDef m;
        if (!e.isObject()) return Fail(e.Error("expected a box object"));
        if (Status s = FirstFault({ReadVector3(e, "center", m.center), ReadVector3(e, "size", m.size)}); !s)
            return s;
        if (m.size.x <= 0.f || m.size.y <= 0.f || m.size.z <= 0.f)
            return Fail(e["size"].Error("needs a positive size"));
        ends.push_back(m);
    }
    data.mapEnds = std::move(ends);
    data.groundY = groundY;
    data.levelBox = box;
    return Status();
}

void LoadScene(const fs::path& dir, CatalogueData& data) {
    const std::string fallback = ", using the built-in map ends";
    data.mapEnds = DefaultMapEnds();
    data.levelBox = DefaultLevelBox();
    data.groundY = 0.5f;
    const std::optional<JsonDocument> doc = LoadJson(dir / "scene.json", fallback);
    if (!doc) return;
    const JsonValue root = doc->root();
    if (Status s = ReadSceneBoxes(root, data); !s) {
        Log::Error(s.message() + fallback);
        return;
    }

    // Optional: the structure standing at start. A broken one is reported and left out.
    const JsonValue st = root["startStructure"];
    if (!st.exists()) return;
    const std::string instead = "; the first level stands at start instead";
    LevelDef level;
    level.sourceFile = doc->source();
    Result<std::string> name = st["name"].Text();
    Result<std::string> map = st["map"].Text();
    if (!st.isObject() || !name || !map) {
        Log::Error((!st.isObject() ? st.Error("expected an object")
                    : !name        ? name.message()
                                   : map.message()) +
                   instead);
        return;
    }
    level.name = name.value();
    level.sourceLine = st["map"].line();
    Result<std::vector<BlockRecord>> blocks = ParseMapText(map.value());
    if (!blocks) {
        Log::Error(st["map"].Error(blocks.message()) + instead);
        return;
    }
    level.blocks = std::move(blocks).value();
    data.startStructure = std::move(level);
}

// ---------------------------------------------------------------------------------------------
// Packs

struct PackFile {
    int number;
    fs::path path;
};

std::vector<PackFile> FindPackFiles(const fs::path& dir) {
    std::vector<PackFile> files;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 10 || name.rfind("pack", 0) != 0 || name.substr(name.size() - 5) != ".json")
            continue;
        const std::string digits = name.substr(4, name.size() - 9);
        int n = 0;
        if (!ParseInt(digits, n) || n < 0 || digits[0] == '-') continue;
        files.push_back({n, it->path()});
    }
    std::sort(files.begin(), files.end(),
              [](const PackFile& a, const PackFile& b) { return a.number < b.number; });
    return files;
}

Status ReadInstance(const JsonValue& j, LevelInstanceDef& d) {
    if (!j.exists()) return Status();
    if (!j.isObject()) return Fail(j.Error("expected an object"));
    return FirstFault({j.Read("username", d.username), j.Read("author", d.author), j.Read("played", d.played),
                       j.Read("terrainID", d.terrainID), j.Read("gravity", d.gravity),
                       j.Read("connectionForceMult", d.connectionForceMult),
                       j.Read("objectHealth", d.objectHealth), j.Read("maxEarnings", d.maxEarnings)});
}

Status ReadCampaign(const JsonValue& j, LevelCampaignDef& d) {
    if (!j.exists()) return Status();
    if (!j.isObject()) return Fail(j.Error("expected an object"));
    return FirstFault({j.Read("star1Precentage", d.star1Precentage),
                       j.Read("star2Precentage", d.star2Precentage),
                       j.Read("star3Precentage", d.star3Precentage),
                       j.Read("star4Precentage", d.star4Precentage), j.Read("maxFirePower", d.maxFirePower)});
}

struct CellHash {
    size_t operator()(const std::array<int, 3>& c) const {
        return (static_cast<size_t>(c[0] + 1024) * 73856093u) ^ (static_cast<size_t>(c[1]) * 19349663u) ^
               (static_cast<size_t>(c[2] + 1024) * 83492791u);
    }
};

// Reads one level; the message of a fault names the file, line, field and what is wrong.
Status ReadLevel(const JsonValue& j, size_t materialCount, size_t shapeCount, LevelDef& level) {
    if (!j.isObject()) return Fail(j.Error("expected a level object"));
    if (Status s = FirstFault({j.Read("name", level.name), ReadInstance(j["instance"], level.instance),
                               ReadCampaign(j["campaign"], level.campaign)});
        !s)
        return s;
    const JsonValue map = j["map"];
    Result<std::string> text = map.Text();
    if (!text) return text.status();
    level.sourceLine = map.line();
    std::unordered_map<std::array<int, 3>, int, CellHash> cells;
    std::string why;
    ForEachRecord(text.value(), [&](int index, std::string_view rec) {
        BlockRecord b;
        std::string recWhy;
        if (!ParseRecord(rec, b, recWhy)) {
            // recWhy says what is wrong with the text
        } else if (b.material < 0 || static_cast<size_t>(b.material) >= materialCount) {
            recWhy = "unknown material " + std::to_string(b.material);
        } else if (b.shape < 0 || static_cast<size_t>(b.shape) >= shapeCount) {
            recWhy = "unknown shape " + std::to_string(b.shape);
        } else if (b.y < kMinY || b.y > kMaxY) {
            recWhy = "height outside " + std::to_string(kMinY) + ".." + std::to_string(kMaxY);
        } else if (std::abs(b.x) > kLevelHalfExtent || std::abs(b.z) > kLevelHalfExtent) {
            recWhy = "outside the level box";
        } else if (auto [it, fresh] = cells.emplace(std::array<int, 3>{b.x, b.y, b.z}, index); !fresh) {
            recWhy = "cell already used by record " + std::to_string(it->second);
        }
        if (!recWhy.empty()) {
            why = "record " + std::to_string(index) + " " + Quoted(rec) + ": " + recWhy;
            return false;
        }
        level.blocks.push_back(b);
        return true;
    });
    if (!why.empty()) return Fail(map.Error(why));
    if (level.blocks.empty()) return Fail(map.Error("no blocks"));
    // Optional: oil drums as [x, y, z] cells, y = 1 standing on the ground.
    if (const JsonValue barrels = j["barrels"]; barrels.exists()) {
        if (!barrels.isArray()) return Fail(barrels.Error("expected a list of [x, y, z] cells"));
        for (size_t i = 0; i < barrels.size(); ++i) {
            const JsonValue c = barrels[i];
            bool cell = c.isArray() && c.size() == 3;
            for (size_t k = 0; cell && k < 3; ++k) cell = c[k].isInteger();
            if (!cell) return Fail(c.Error("expected [x, y, z] of whole numbers"));
            std::array<int, 3> b{};
            bool inside = true;
            for (size_t k = 0; k < 3; ++k) {
                const Result<long long> n =
                    k == 1 ? c[k].Integer(kMinY, kMaxY) : c[k].Integer(-kLevelHalfExtent, kLevelHalfExtent);
                inside = inside && n.ok();
                b[k] = static_cast<int>(n.valueOr(0));
            }
            if (!inside || cells.count(b)) return Fail(c.Error("outside the level box or on a block's cell"));
            level.barrels.push_back(b);
        }
    }
    return Status();
}

bool LoadPack(const fs::path& path, size_t materialCount, size_t shapeCount, PackDef& pack) {
    const std::string skipped = ", pack skipped";
    const std::optional<JsonDocument> doc = LoadJson(path, skipped);
    if (!doc) return false;
    const JsonValue root = doc->root();
    const JsonValue levels = root["levels"];
    if (!root.isObject() || !levels.isArray()) {
        Log::Error(root.Error("a pack needs a \"levels\" list") + skipped);
        return false;
    }
    pack.sourceFile = doc->source();
    if (Status s = FirstFault({root.Read("packName", pack.packName),
                               root.Read("starsRequiredForPack", pack.starsRequiredForPack)});
        !s) {
        Log::Error(s.message() + skipped);
        return false;
    }
    std::vector<int> stars;
    if (const JsonValue given = root["starsRequired"]; given.exists()) {
        bool ok = given.isArray();
        for (size_t i = 0; ok && i < given.size(); ++i) {
            Result<long long> n = given[i].Integer(-1000000000, 1000000000);
            ok = n.ok();
            if (ok) stars.push_back(static_cast<int>(n.value()));
        }
        if (!ok || stars.size() != levels.size()) {
            Log::Error(given.Error("needs one integer per level (" + std::to_string(levels.size()) +
                                   "), missing ones count as the last given"));
            if (!ok) stars.clear();
        }
    }
    while (stars.size() < levels.size()) stars.push_back(stars.empty() ? 0 : stars.back());

    for (size_t i = 0; i < levels.size(); ++i) {
        LevelDef level;
        level.name = "Level " + std::to_string(i + 1);
        level.sourceFile = pack.sourceFile;
        level.sourceLine = levels[i].line();
        if (Status s = ReadLevel(levels[i], materialCount, shapeCount, level); !s) {
            Log::Error(s.message() + "; level '" + level.name + "' left out");
            continue;
        }
        pack.levels.push_back(std::move(level));
        pack.starsRequired.push_back(stars[i]);
    }
    if (pack.levels.empty()) {
        Log::Error(root.Error("no playable level") + skipped);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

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
    ShapeDef block;
    block.name = "Block";
    block.displayName = "Block";
    return {block};
}

Result<std::vector<BlockRecord>> ParseMapText(const std::string& text) {
    std::vector<BlockRecord> out;
    std::string error;
    ForEachRecord(text, [&](int index, std::string_view rec) {
        BlockRecord b;
        std::string why;
        if (!ParseRecord(rec, b, why)) {
            error = "record " + std::to_string(index) + " " + Quoted(rec) + ": " + why;
            return false;
        }
        out.push_back(b);
        return true;
    });
    if (!error.empty()) return Fail(std::move(error));
    return out;
}

std::string WriteMapText(const std::vector<BlockRecord>& blocks) {
    std::string s;
    s.reserve(blocks.size() * 12);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const BlockRecord& b = blocks[i];
        if (i) s += '|';
        s += std::to_string(b.x) + '/' + std::to_string(b.y) + '/' + std::to_string(b.z) + '/' +
             std::to_string(b.material) + '/' + std::to_string(b.shape);
    }
    return s;
}

#ifndef DEMOLAB_CONTENT_FROM_BIN
#define DEMOLAB_CONTENT_FROM_BIN "../share/demolab/content"
#endif
#ifndef DEMOLAB_SOURCE_CONTENT
#define DEMOLAB_SOURCE_CONTENT "content"
#endif

std::string FindContentDir() {
    auto isContent = [](const fs::path& p) {
        std::error_code ec;
        return fs::is_regular_file(p / "materials.json", ec);
    };
    if (const char* env = std::getenv("DEMOLAB_CONTENT"); env && *env) {
        std::error_code ec;
        if (fs::is_directory(env, ec)) return Shown(env);
        Log::Warning(std::string("DEMOLAB_CONTENT '") + env + "' is not a folder; looking beside the game");
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Installed (bin/demolab beside share/demolab/content), then a build folder in the tree.
        for (const char* rel : {DEMOLAB_CONTENT_FROM_BIN, "../../content", "../content", "content"}) {
            const fs::path p = exe.parent_path() / rel;
            if (isContent(p)) return Shown(p);
        }
    }
    if (isContent("content")) return Shown(fs::absolute("content", ec));
    // A build folder anywhere else still finds the tree it was configured from.
    if (isContent(DEMOLAB_SOURCE_CONTENT)) return Shown(DEMOLAB_SOURCE_CONTENT);
    Log::Error("content folder not found (set DEMOLAB_CONTENT); built-in materials only");
    return "content";
}

CatalogueData LoadCatalogue(const std::string& contentDir) {
    CatalogueData data;
    data.contentDir = contentDir;
    const fs::path dir(contentDir);
    data.materials = LoadMaterials(dir);
    data.shapes = LoadShapes(dir);
    LoadScene(dir, data);

    const std::vector<PackFile> files = FindPackFiles(dir / "packs");
    if (files.empty()) Log::Error(Shown(dir / "packs") + ": no pack files (pack0.json, pack1.json, ...)");
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].number != static_cast<int>(i) && (i == 0 || files[i].number != files[i - 1].number + 1))
            Log::Warning(Shown(files[i].path) + ": the pack files before it are not all there");
        PackDef pack;
        if (LoadPack(files[i].path, data.materials.size(), data.shapes.size(), pack))
            data.packs.push_back(std::move(pack));
    }
    size_t levels = 0, blocks = 0;
    for (const PackDef& p : data.packs) {
        levels += p.levels.size();
        for (const LevelDef& l : p.levels) blocks += l.blocks.size();
    }
    Log::Info("Catalogue from " + Shown(dir) + ": " + std::to_string(data.packs.size()) + " packs, " +
              std::to_string(levels) + " levels, " + std::to_string(blocks) + " blocks");
    return data;
}

}  // namespace demolab
