#include "game/Catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace demolab {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr int kMinY = 1;
constexpr int kMaxY = 200;
constexpr int kLevelHalfExtent = 80;  // the level box is -80..80 on x and z
constexpr size_t kMaterialCount = 10;

// ---------------------------------------------------------------------------------------------
// Files and lines

bool ReadFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return !in.bad();
}

std::string Shown(const fs::path& p) {
    return p.lexically_normal().string();
}

int LineAt(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// nlohmann keeps no positions, so a light scan of the (already valid) text records the line on
// which every value starts, by path: "/levels/3/map", "/starsRequired", "/2" and so on.
using LineMap = std::unordered_map<std::string, int>;

LineMap ScanLines(const std::string& t) {
    struct Frame {
        bool isArray;
        int index;
        std::string path;
        std::string key;
        bool expectingKey;
    };
    LineMap lines;
    std::vector<Frame> stack;
    int line = 1;
    auto valuePath = [&]() -> std::string {
        if (stack.empty()) return "";
        const Frame& f = stack.back();
        return f.path + "/" + (f.isArray ? std::to_string(f.index) : f.key);
    };
    auto record = [&](const std::string& path) { lines.emplace(path, line); };
    size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '{' || c == '[') {
            const std::string path = valuePath();
            record(path);
            stack.push_back({c == '[', 0, path, {}, c == '{'});
            ++i;
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) stack.pop_back();
            ++i;
        } else if (c == ',') {
            if (!stack.empty()) {
                if (stack.back().isArray)
                    ++stack.back().index;
                else
                    stack.back().expectingKey = true;
            }
            ++i;
        } else if (c == ':') {
            if (!stack.empty()) stack.back().expectingKey = false;
            ++i;
        } else if (c == '"') {
            const bool isKey = !stack.empty() && !stack.back().isArray && stack.back().expectingKey;
            if (!isKey) record(valuePath());
            std::string s;
            ++i;
            while (i < t.size() && t[i] != '"') {
                if (t[i] == '\\' && i + 1 < t.size()) ++i;
                s += t[i++];
            }
            ++i;
            if (isKey) stack.back().key = std::move(s);
        } else {
            record(valuePath());
            while (i < t.size() && std::string_view(",}] \t\r\n").find(t[i]) == std::string_view::npos) ++i;
        }
    }
    return lines;
}

int LineOf(const LineMap& lines, const std::string& path, int fallback) {
    auto it = lines.find(path);
    return it == lines.end() ? fallback : it->second;
}

// Parses a whole file; on a syntax error logs "<file>:<line>: not valid JSON<suffix>".
bool ParseJsonFile(const fs::path& path, const std::string& text, Json& out, const std::string& suffix) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        const size_t at = e.byte > 0 ? e.byte - 1 : 0;
        Log::Error(Shown(path) + ":" + std::to_string(LineAt(text, at)) + ": not valid JSON" + suffix);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Typed field reads. Each returns false with `why` set when the field exists with the wrong type;
// a missing field keeps the default.

bool ReadFloat(const Json& obj, const char* key, float& out, std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_number()) {
        why = std::string("field '") + key + "' is not a number";
        return false;
    }
    out = it->get<float>();
    return true;
}

bool ReadInt(const Json& obj, const char* key, int& out, std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_number_integer()) {
        why = std::string("field '") + key + "' is not an integer";
        return false;
    }
    const auto v = it->get<long long>();
    if (v < -1000000000LL || v > 1000000000LL) {
        why = std::string("field '") + key + "' is out of range";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool ReadBool(const Json& obj, const char* key, bool& out, std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) {
        why = std::string("field '") + key + "' is not true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool ReadString(const Json& obj, const char* key, std::string& out, std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_string()) {
        why = std::string("field '") + key + "' is not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadFloats(const Json& obj, const char* key, float* out, size_t n, size_t minN, std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    bool ok = it->is_array() && it->size() >= minN && it->size() <= n;
    if (ok)
        for (const auto& v : *it) ok = ok && v.is_number();
    if (!ok) {
        why = std::string("field '") + key + "' is not a list of " + std::to_string(n) + " numbers";
        return false;
    }
    for (size_t k = 0; k < it->size(); ++k) out[k] = (*it)[k].get<float>();
    return true;
}

bool ReadVector3(const Json& obj, const char* key, Vector3& out, std::string& why) {
    float v[3] = {out.x, out.y, out.z};
    if (!ReadFloats(obj, key, v, 3, 3, why)) return false;
    out = Vector3(v[0], v[1], v[2]);
    return true;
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

bool ReadMaterial(const Json& j, MaterialDef& m, std::string& why) {
    if (!j.is_object()) {
        why = "not an object";
        return false;
    }
    float color[4] = {m.color.r, m.color.g, m.color.b, m.color.a};
    const bool ok =
        ReadString(j, "name", m.name, why) && ReadString(j, "displayName", m.displayName, why) &&
        ReadFloat(j, "health", m.health, why) &&
        ReadFloat(j, "connectionMultiplier", m.connectionMultiplier, why) &&
        ReadFloat(j, "massMultiplier", m.massMultiplier, why) &&
        ReadBool(j, "singleMaterial", m.singleMaterial, why) && ReadBool(j, "burnable", m.burnable, why) &&
        ReadString(j, "texture", m.texture, why) && ReadFloats(j, "color", color, 4, 3, why) &&
        ReadBool(j, "transparent", m.transparent, why) && ReadFloat(j, "friction", m.friction, why) &&
        ReadFloat(j, "bounciness", m.bounciness, why);
    if (!ok) return false;
    if (m.name.empty()) {
        why = "has no name";
        return false;
    }
    if (m.health <= 0.f || m.massMultiplier <= 0.f || m.connectionMultiplier < 0.f) {
        why = "needs a positive health and mass multiplier";
        return false;
    }
    if (m.displayName.empty()) m.displayName = m.name;
    m.color = Color(color[0], color[1], color[2], color[3]);
    return true;
}

std::vector<MaterialDef> LoadMaterials(const fs::path& dir) {
    const fs::path path = dir / "materials.json";
    const std::string fallback = ", using the built-in materials";
    std::string text;
    if (!ReadFile(path, text)) {
        Log::Error(Shown(path) + ": cannot be read" + fallback);
        return DefaultMaterials();
    }
    Json doc;
    if (!ParseJsonFile(path, text, doc, fallback)) return DefaultMaterials();
    if (!doc.is_array() || doc.size() != kMaterialCount) {
        Log::Error(Shown(path) + ":1: expected a list of " + std::to_string(kMaterialCount) + " materials" +
                   fallback);
        return DefaultMaterials();
    }
    const LineMap lines = ScanLines(text);
    std::vector<MaterialDef> out;
    for (size_t i = 0; i < doc.size(); ++i) {
        MaterialDef m;
        std::string why;
        if (!ReadMaterial(doc[i], m, why)) {
            Log::Error(Shown(path) + ":" + std::to_string(LineOf(lines, "/" + std::to_string(i), 1)) +
                       ": material " + std::to_string(i) + " " + why + fallback);
            return DefaultMaterials();
        }
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<ShapeDef> LoadShapes(const fs::path& dir) {
    const fs::path path = dir / "blocks.json";
    const std::string fallback = ", using the built-in block";
    std::string text;
    if (!ReadFile(path, text)) {
        Log::Error(Shown(path) + ": cannot be read" + fallback);
        return DefaultShapes();
    }
    Json doc;
    if (!ParseJsonFile(path, text, doc, fallback)) return DefaultShapes();
    if (!doc.is_array() || doc.empty()) {
        Log::Error(Shown(path) + ":1: expected a list of block shapes" + fallback);
        return DefaultShapes();
    }
    const LineMap lines = ScanLines(text);
    std::vector<ShapeDef> out;
    for (size_t i = 0; i < doc.size(); ++i) {
        const Json& j = doc[i];
        ShapeDef s;
        std::string why;
        bool ok = j.is_object();
        if (!ok) why = "not an object";
        ok = ok && ReadString(j, "name", s.name, why) && ReadString(j, "displayName", s.displayName, why) &&
             ReadString(j, "mesh", s.mesh, why) && ReadFloat(j, "mass", s.mass, why);
        if (ok && j.contains("collider")) {
            ok = j["collider"].is_object() && ReadVector3(j["collider"], "size", s.colliderSize, why);
            if (!ok && why.empty()) why = "field 'collider' is not an object";
        }
        if (ok && (s.name.empty() || s.mass <= 0.f)) {
            ok = false;
            why = "needs a name and a positive mass";
        }
        if (!ok) {
            Log::Error(Shown(path) + ":" + std::to_string(LineOf(lines, "/" + std::to_string(i), 1)) +
                       ": shape " + std::to_string(i) + " " + why + fallback);
            return DefaultShapes();
        }
        if (s.displayName.empty()) s.displayName = s.name;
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

void LoadScene(const fs::path& dir, CatalogueData& data) {
    const fs::path path = dir / "scene.json";
    const std::string fallback = ", using the built-in map ends";
    data.mapEnds = DefaultMapEnds();
    data.levelBox = DefaultLevelBox();
    data.groundY = 0.5f;
    std::string text;
    if (!ReadFile(path, text)) {
        Log::Error(Shown(path) + ": cannot be read" + fallback);
        return;
    }
    Json doc;
    if (!ParseJsonFile(path, text, doc, fallback)) return;
    const LineMap lines = ScanLines(text);
    std::string why;
    std::vector<MapEndDef> ends;
    float groundY = data.groundY;
    Bounds box = data.levelBox;
    bool ok = doc.is_object();
    if (!ok) why = "not an object";
    ok = ok && ReadFloat(doc, "groundY", groundY, why);
    if (ok && doc.contains("levelBox")) {
        Vector3 c = box.center, s = box.size();
        ok = doc["levelBox"].is_object() && ReadVector3(doc["levelBox"], "center", c, why) &&
             ReadVector3(doc["levelBox"], "size", s, why);
        if (!ok && why.empty()) why = "field 'levelBox' is not an object";
        box.center = c;
        box.extents = s * 0.5f;
    }
    std::string where = "/mapEnd";
    if (ok) {
        auto it = doc.find("mapEnd");
        ok = it != doc.end() && it->is_array() && !it->empty();
        if (!ok) why = "needs a \"mapEnd\" list of boxes";
        for (size_t i = 0; ok && i < it->size(); ++i) {
            const Json& e = (*it)[i];
            MapEndDef m;
            where = "/mapEnd/" + std::to_string(i);
            ok = e.is_object() && ReadVector3(e, "center", m.center, why) &&
                 ReadVector3(e, "size", m.size, why);
            if (ok && (m.size.x <= 0.f || m.size.y <= 0.f || m.size.z <= 0.f)) {
                ok = false;
                why = "needs a positive size";
            }
            if (!ok && why.empty()) why = "not an object";
            if (ok) ends.push_back(m);
        }
        if (!ok && where != "/mapEnd") why = "map end " + where.substr(8) + " " + why;
    }
    if (!ok) {
        Log::Error(Shown(path) + ":" + std::to_string(LineOf(lines, where, 1)) + ": " + why + fallback);
        return;
    }
    data.mapEnds = std::move(ends);
    data.groundY = groundY;
    data.levelBox = box;

    // Optional: the structure standing at start. A broken one is reported and left out.
    auto st = doc.find("startStructure");
    if (st == doc.end()) return;
    const int line = LineOf(lines, "/startStructure", 1);
    LevelDef level;
    level.sourceFile = Shown(path);
    level.sourceLine = line;
    std::string err;
    if (!st->is_object() || !(*st)["name"].is_string() || !(*st)["map"].is_string()) {
        err = "needs a \"name\" and a \"map\" text";
    } else {
        level.name = (*st)["name"].get<std::string>();
        ParseMapText((*st)["map"].get<std::string>(), level.blocks, err);
    }
    if (!err.empty()) {
        Log::Error(Shown(path) + ":" + std::to_string(line) + ": start structure " + err +
                   "; the first level stands at start instead");
        return;
    }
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

bool ReadInstance(const Json& j, LevelInstanceDef& d, std::string& why) {
    if (!j.is_object()) {
        why = "field 'instance' is not an object";
        return false;
    }
    return ReadString(j, "username", d.username, why) && ReadInt(j, "author", d.author, why) &&
           ReadInt(j, "played", d.played, why) && ReadInt(j, "terrainID", d.terrainID, why) &&
           ReadFloat(j, "gravity", d.gravity, why) &&
           ReadFloat(j, "connectionForceMult", d.connectionForceMult, why) &&
           ReadFloat(j, "objectHealth", d.objectHealth, why) &&
           ReadFloat(j, "maxEarnings", d.maxEarnings, why);
}

bool ReadCampaign(const Json& j, LevelCampaignDef& d, std::string& why) {
    if (!j.is_object()) {
        why = "field 'campaign' is not an object";
        return false;
    }
    return ReadInt(j, "star1Precentage", d.star1Precentage, why) &&
           ReadInt(j, "star2Precentage", d.star2Precentage, why) &&
           ReadInt(j, "star3Precentage", d.star3Precentage, why) &&
           ReadInt(j, "star4Precentage", d.star4Precentage, why) &&
           ReadInt(j, "maxFirePower", d.maxFirePower, why);
}

struct CellHash {
    size_t operator()(const std::array<int, 3>& c) const {
        return (static_cast<size_t>(c[0] + 1024) * 73856093u) ^ (static_cast<size_t>(c[1]) * 19349663u) ^
               (static_cast<size_t>(c[2] + 1024) * 83492791u);
    }
};

// Reads one level; on failure `why` holds the message after "<file>:<line>: " and `line` the
// line to name.
bool ReadLevel(const Json& j, const LineMap& lines, const std::string& at, size_t materialCount,
               size_t shapeCount, LevelDef& level, int& line, std::string& why) {
    line = LineOf(lines, at, 1);
    if (!j.is_object()) {
        why = "level " + at.substr(at.rfind('/') + 1) + " is not an object";
        return false;
    }
    std::string fieldWhy;
    if (!ReadString(j, "name", level.name, fieldWhy)) {
        line = LineOf(lines, at + "/name", line);
        why = "level " + at.substr(at.rfind('/') + 1) + ": " + fieldWhy;
        return false;
    }
    const std::string prefix = "level '" + level.name + "'";
    if (j.contains("instance") && !ReadInstance(j["instance"], level.instance, fieldWhy)) {
        line = LineOf(lines, at + "/instance", line);
        why = prefix + ": " + fieldWhy;
        return false;
    }
    if (j.contains("campaign") && !ReadCampaign(j["campaign"], level.campaign, fieldWhy)) {
        line = LineOf(lines, at + "/campaign", line);
        why = prefix + ": " + fieldWhy;
        return false;
    }
    const auto map = j.find("map");
    if (map == j.end() || !map->is_string()) {
        why = prefix + ": needs a \"map\" text";
        return false;
    }
    line = LineOf(lines, at + "/map", line);
    const std::string& text = map->get_ref<const std::string&>();
    std::unordered_map<std::array<int, 3>, int, CellHash> cells;
    bool ok = true;
    ForEachRecord(text, [&](int index, std::string_view rec) {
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
            why = prefix + " record " + std::to_string(index) + " " + Quoted(rec) + ": " + recWhy;
            ok = false;
            return false;
        }
        level.blocks.push_back(b);
        return true;
    });
    if (!ok) return false;
    if (level.blocks.empty()) {
        why = prefix + ": no blocks";
        return false;
    }
    // Optional: oil drums as [x, y, z] cells, y = 1 standing on the ground.
    if (auto it = j.find("barrels"); it != j.end()) {
        line = LineOf(lines, at + "/barrels", line);
        if (!it->is_array()) {
            why = prefix + ": \"barrels\" must be a list of [x, y, z] cells";
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& c = (*it)[i];
            bool cell = c.is_array() && c.size() == 3;
            for (size_t k = 0; cell && k < 3; ++k) cell = c[k].is_number_integer();
            if (!cell) {
                why = prefix + " barrel " + std::to_string(i + 1) + ": must be [x, y, z] of whole numbers";
                return false;
            }
            const std::array<int, 3> b{c[0].get<int>(), c[1].get<int>(), c[2].get<int>()};
            if (b[1] < kMinY || b[1] > kMaxY || std::abs(b[0]) > kLevelHalfExtent ||
                std::abs(b[2]) > kLevelHalfExtent || cells.count(b)) {
                why = prefix + " barrel " + std::to_string(i + 1) +
                      ": outside the level box or on a block's cell";
                return false;
            }
            level.barrels.push_back(b);
        }
    }
    return true;
}

bool LoadPack(const fs::path& path, size_t materialCount, size_t shapeCount, PackDef& pack) {
    const std::string shown = Shown(path);
    std::string text;
    if (!ReadFile(path, text)) {
        Log::Error(shown + ": cannot be read, pack skipped");
        return false;
    }
    Json doc;
    if (!ParseJsonFile(path, text, doc, ", pack skipped")) return false;
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) {
        Log::Error(shown + ":1: a pack needs a \"levels\" list, pack skipped");
        return false;
    }
    const LineMap lines = ScanLines(text);
    pack.sourceFile = shown;
    std::string why;
    if (!ReadString(doc, "packName", pack.packName, why) ||
        !ReadInt(doc, "starsRequiredForPack", pack.starsRequiredForPack, why)) {
        Log::Error(shown + ":1: " + why + ", pack skipped");
        return false;
    }
    const Json& levels = doc["levels"];
    std::vector<int> stars;
    if (auto it = doc.find("starsRequired"); it != doc.end()) {
        bool ok = it->is_array();
        for (const auto& v : ok ? *it : Json::array()) ok = ok && v.is_number_integer();
        if (ok) stars = it->get<std::vector<int>>();
        if (!ok || stars.size() != levels.size()) {
            Log::Error(shown + ":" + std::to_string(LineOf(lines, "/starsRequired", 1)) +
                       ": starsRequired needs one integer per level (" + std::to_string(levels.size()) +
                       "), missing ones count as the last given");
            if (!ok) stars.clear();
        }
    }
    while (stars.size() < levels.size()) stars.push_back(stars.empty() ? 0 : stars.back());

    for (size_t i = 0; i < levels.size(); ++i) {
        LevelDef level;
        level.name = "Level " + std::to_string(i + 1);
        level.sourceFile = shown;
        int line = 1;
        const std::string at = "/levels/" + std::to_string(i);
        if (!ReadLevel(levels[i], lines, at, materialCount, shapeCount, level, line, why)) {
            Log::Error(shown + ":" + std::to_string(line) + ": " + why);
            continue;
        }
        level.sourceLine = line;
        pack.levels.push_back(std::move(level));
        pack.starsRequired.push_back(stars[i]);
    }
    if (pack.levels.empty()) {
        Log::Error(shown + ":1: no playable level, pack skipped");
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

bool ParseMapText(const std::string& text, std::vector<BlockRecord>& out, std::string& error) {
    out.clear();
    error.clear();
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
    return error.empty();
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
