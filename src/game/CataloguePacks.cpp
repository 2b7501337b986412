// content/packs/pack<N>.json: the packs of levels, each level's map text checked against the
// materials, the shapes and the level box.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/Catalogue.h"
#include "game/CatalogueInternal.h"
#include "platform/core/Log.h"

namespace demolab::catalogue {

namespace {

// A level without this object is valid and keeps the defaults of LevelInstanceDef; a value of
// another kind fails the level.
Status ReadInstance(const JsonValue& j, LevelInstanceDef& d) {
    if (!j.exists()) return Status();
    if (!j.isObject()) return Fail(j.Error("expected an object"));
    return FirstFault({j.Read("username", d.username), j.Read("author", d.author), j.Read("played", d.played),
                       j.Read("terrainID", d.terrainID), j.Read("gravity", d.gravity),
                       j.Read("connectionForceMult", d.connectionForceMult),
                       j.Read("objectHealth", d.objectHealth), j.Read("maxEarnings", d.maxEarnings)});
}

// Absent is valid here too. The key strings are part of the file format, so their spelling has to
// stay in step with the pack files.
Status ReadCampaign(const JsonValue& j, LevelCampaignDef& d) {
    if (!j.exists()) return Status();
    if (!j.isObject()) return Fail(j.Error("expected an object"));
    return FirstFault({j.Read("star1Precentage", d.star1Precentage),
                       j.Read("star2Precentage", d.star2Precentage),
                       j.Read("star3Precentage", d.star3Precentage),
                       j.Read("star4Precentage", d.star4Precentage), j.Read("maxFirePower", d.maxFirePower)});
}

struct CellHash {
    // Adding 1024 keeps x and z positive before the cast, for instance -80 becomes 944; y is at
    // least 1 already. Both users check the ranges before they touch the map. Equal hashes cost
    // only time, since the map still compares whole cells.
    size_t operator()(const std::array<int, 3>& c) const {
        return (static_cast<size_t>(c[0] + 1024) * 73856093u) ^ (static_cast<size_t>(c[1]) * 19349663u) ^
               (static_cast<size_t>(c[2] + 1024) * 83492791u);
    }
};

using CellMap = std::unordered_map<std::array<int, 3>, int, CellHash>;

// What is wrong with block record `index` of a level, or nothing; `cells` collects the used ones.
Status CheckBlock(const BlockRecord& b, int index, size_t materialCount, size_t shapeCount, CellMap& cells) {
    // Material and shape are positions in the loaded lists: with ten materials, 0 to 9 are valid.
    if (b.material < 0 || static_cast<size_t>(b.material) >= materialCount)
        return Fail("unknown material " + std::to_string(b.material));
    if (b.shape < 0 || static_cast<size_t>(b.shape) >= shapeCount)
        return Fail("unknown shape " + std::to_string(b.shape));
    if (b.y < kMinY || b.y > kMaxY)
        return Fail("height outside " + std::to_string(kMinY) + ".." + std::to_string(kMaxY));
    // Both edges belong to the box, so x and z each have 161 usable values, -80 to 80.
    if (std::abs(b.x) > kLevelHalfExtent || std::abs(b.z) > kLevelHalfExtent)
        return Fail("outside the level box");
    // Comes last so that a refused record never claims a cell. emplace leaves an existing entry
    // alone, so the message names the earlier owner: if record 5 repeats the cell of record 2, it
    // says 2.
    if (auto [it, fresh] = cells.emplace(std::array<int, 3>{b.x, b.y, b.z}, index); !fresh)
        return Fail("cell already used by record " + std::to_string(it->second));
    return Status();
}

// Optional: oil drums as [x, y, z] cells, y = 1 standing on the ground.
Status ReadBarrels(const JsonValue& barrels, const CellMap& cells, LevelDef& level) {
    if (!barrels.exists()) return Status();
    if (!barrels.isArray()) return Fail(barrels.Error("expected a list of [x, y, z] cells"));
    for (size_t i = 0; i < barrels.size(); ++i) {
        const JsonValue c = barrels[i];
        bool cell = c.isArray() && c.size() == 3;
        // The flag guards the indexing: elements are looked at only in a list of three, and the
        // loop stops at the first one that is not an integer.
        for (size_t k = 0; cell && k < 3; ++k) cell = c[k].isInteger();
        if (!cell) return Fail(c.Error("expected [x, y, z] of whole numbers"));
        std::array<int, 3> b{};
        bool inside = true;
        for (size_t k = 0; k < 3; ++k) {
            const Result<long long> n =
                k == 1 ? c[k].Integer(kMinY, kMaxY) : c[k].Integer(-kLevelHalfExtent, kLevelHalfExtent);
            inside = inside && n.ok();
            // The 0 merely fills the slot of a number out of range; `inside` is false by then and
            // the drum is refused below.
            b[k] = static_cast<int>(n.valueOr(0));
        }
        // `inside` is tested first, so only cells in range are hashed. Drums are compared with
        // blocks alone and are not added to `cells`, so two drums may name the same cell. One bad
        // drum fails the whole level.
        if (!inside || cells.count(b)) return Fail(c.Error("outside the level box or on a block's cell"));
        level.barrels.push_back(b);
    }
    return Status();
}

// Reads one level; the message of a fault names the file, line, field and what is wrong.
Status ReadLevel(const JsonValue& j, size_t materialCount, size_t shapeCount, LevelDef& level) {
    if (!j.isObject()) return Fail(j.Error("expected a level object"));
    // Reads over the "Level N" name that LoadPack has already put in, which therefore also serves
    // in messages about a level that fails early.
    if (Status s = FirstFault({j.Read("name", level.name), ReadInstance(j["instance"], level.instance),
                               ReadCampaign(j["campaign"], level.campaign)});
        !s)
        return s;
    const JsonValue map = j["map"];
    Result<std::string> text = map.Text();
    if (!text) return text.status();
    // Replaces the line of the level object, set by LoadPack, with the line of its map text.
    level.sourceLine = map.line();
    CellMap cells;
    std::string why;
    // Stops at the first bad record. Returning false only ends the walk, so a filled `why` is what
    // marks the failure afterwards. Indices count from 0, and a trailing "|" yields one more,
    // empty record.
    ForEachRecord(text.value(), [&](int index, std::string_view rec) {
        Result<BlockRecord> b = ParseRecord(rec);
        Status fault = b ? CheckBlock(b.value(), index, materialCount, shapeCount, cells) : b.status();
        if (!fault) {
            why = "record " + std::to_string(index) + " " + Quoted(rec) + ": " + fault.message();
            return false;
        }
        level.blocks.push_back(b.value());
        return true;
    });
    if (!why.empty()) return Fail(map.Error(why));
    // An empty map text never reaches the callback, so it leaves no fault and is caught here.
    if (level.blocks.empty()) return Fail(map.Error("no blocks"));
    // Has to follow the block loop: the drums are checked against the complete set of block cells.
    return ReadBarrels(j["barrels"], cells, level);
}

// The stars each level needs, one per level; a short or broken list is reported and filled up.
std::vector<int> ReadStarsRequired(const JsonValue& given, size_t levelCount) {
    std::vector<int> stars;
    // With four levels, [0, 3] is reported and becomes 0, 3, 3, 3. No list at all gives zeros
    // without a message. A list that is too long is reported but not cut; LoadPack reads only the
    // first levelCount entries.
    if (given.exists()) {
        bool ok = given.isArray();
        for (size_t i = 0; ok && i < given.size(); ++i) {
            // The limits keep the number within int for the cast below.
            Result<long long> n = given[i].Integer(-1000000000, 1000000000);
            ok = n.ok();
            if (ok) stars.push_back(static_cast<int>(n.value()));
        }
        if (!ok || stars.size() != levelCount) {
            Log::Error(given.Error("needs one integer per level (" + std::to_string(levelCount) +
                                   "), missing ones count as the last given"));
            // After an element that is not a usable integer, the ones before it are dropped as
            // well, so every level ends up needing 0 stars.
            if (!ok) stars.clear();
        }
    }
    while (stars.size() < levelCount) stars.push_back(stars.empty() ? 0 : stars.back());
    return stars;
}

}  // namespace

std::vector<PackFile> FindPackFiles(const fs::path& dir) {
    std::vector<PackFile> files;
    std::error_code ec;
    // The error_code forms do not throw for a folder that is missing or cannot be read: the scan
    // ends and returns what it has found so far, possibly nothing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Ten characters are the least that fit: "pack", one digit and ".json". This also keeps
        // `digits` below from being empty.
        if (name.size() < 10 || name.rfind("pack", 0) != 0 || name.substr(name.size() - 5) != ".json")
            continue;
        // Takes away the 4 characters in front and the 5 behind: "pack12.json" has 11, so 2 are
        // left, "12".
        const std::string digits = name.substr(4, name.size() - 9);
        int n = 0;
        // The sign is tested on its own because "-0" parses to 0 and would pass the test for n <
        // 0.
        if (!ParseInt(digits, n) || n < 0 || digits[0] == '-') continue;
        files.push_back({n, it->path()});
    }
    // A directory is listed in no particular order, and sorting by name would put pack10 before
    // pack2.
    std::sort(files.begin(), files.end(),
              [](const PackFile& a, const PackFile& b) { return a.number < b.number; });
    return files;
}

Result<PackDef> LoadPack(const fs::path& path, size_t materialCount, size_t shapeCount) {
    Result<JsonDocument> doc = JsonDocument::Load(Shown(path));
    if (!doc) return doc.status();
    const JsonValue root = doc->root();
    const JsonValue levels = root["levels"];
    if (!root.isObject() || !levels.isArray()) return Fail(root.Error("a pack needs a \"levels\" list"));
    PackDef pack;
    pack.sourceFile = doc->source();
    if (Status s = FirstFault({root.Read("packName", pack.packName),
                               root.Read("starsRequiredForPack", pack.starsRequiredForPack)});
        !s)
        return s;
    const std::vector<int> stars = ReadStarsRequired(root["starsRequired"], levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        LevelDef level;
        // Numbered by the place in the file, so a level left out does not rename those after it.
        level.name = "Level " + std::to_string(i + 1);
        level.sourceFile = pack.sourceFile;
        level.sourceLine = levels[i].line();
        if (Status s = ReadLevel(levels[i], materialCount, shapeCount, level); !s) {
            Log::Error(s.message() + "; level '" + level.name + "' left out");
            continue;
        }
        pack.levels.push_back(std::move(level));
        // Added together with the level so that both lists keep the same indices: with stars 0, 2,
        // 5 and the second level left out, the pack holds 0 and 5.
        pack.starsRequired.push_back(stars[i]);
    }
    if (pack.levels.empty()) return Fail(root.Error("no playable level"));
    return pack;
}

}  // namespace demolab::catalogue
