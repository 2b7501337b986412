#pragma once
// Shared by the catalogue's readers (Catalogue*.cpp, MapText.cpp); not for the rest of the game,
// which reads the catalogue through Catalogue.h.
#include <array>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "game/Catalogue.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Result.h"

namespace demolab::catalogue {

namespace fs = std::filesystem;

inline constexpr int kMinY = 1;
inline constexpr int kMaxY = 200;
inline constexpr int kLevelHalfExtent = 80;  // the level box is -80..80 on x and z
inline constexpr size_t kMaterialCount = 10;

// ---- fields (Catalogue.cpp)

// A path as messages show it.
std::string Shown(const fs::path& p);
// The first fault of a run of field reads (all are read; one bad field fails the record).
Status FirstFault(std::initializer_list<Status> reads);
Status ReadVector3(const JsonValue& obj, const char* key, Vector3& out);

// ---- map text records (MapText.cpp)

// A record as a message quotes it, shortened when long.
std::string Quoted(std::string_view record);
// A plain decimal integer: no sign but '-', nothing after it.
bool ParseInt(std::string_view s, int& out);
// One record "x/y/z/material/shape"; a failure says what is wrong without naming the record.
Result<BlockRecord> ParseRecord(std::string_view text);

// Calls fn(index, record) for each "|"-separated record of `text` until fn returns false.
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

// ---- the loaders, one per file; each failure says what is wrong, the caller says what happens
// instead.

Result<std::vector<MaterialDef>> LoadMaterials(const fs::path& dir);  // CatalogueMaterials.cpp
Result<std::vector<ShapeDef>> LoadShapes(const fs::path& dir);        // CatalogueShapes.cpp
// The ground, level box and map ends of scene.json (CatalogueScene.cpp); `data` keeps the
// built-in ones on a failure. A broken start structure is reported and left out.
Status LoadScene(const fs::path& dir, CatalogueData& data);

// CataloguePacks.cpp
struct PackFile {
    int number;
    fs::path path;
};
// packs/pack<N>.json in the order of N.
std::vector<PackFile> FindPackFiles(const fs::path& dir);
// A pack with at least one level; the levels that fail are reported and left out.
Result<PackDef> LoadPack(const fs::path& path, size_t materialCount, size_t shapeCount);

// CatalogueDefaults.cpp
std::vector<MapEndDef> DefaultMapEnds();
Bounds DefaultLevelBox();

}  // namespace demolab::catalogue
