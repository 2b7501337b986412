// Loading the catalogue: its pieces in order (CatalogueMaterials, CatalogueShapes,
// CatalogueScene, CataloguePacks), each failure logged with what stands in for it; and the field
// readers they share.
#include "game/Catalogue.h"

#include <string>
#include <vector>

#include "game/CatalogueInternal.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace demolab {

namespace catalogue {

std::string Shown(const fs::path& p) {
    return p.lexically_normal().string();
}

// The braced list is built before the call, so every read in it has already run and a fault does
// not stop the later ones. The earliest fault in list order is the one reported.
Status FirstFault(std::initializer_list<Status> reads) {
    for (const Status& s : reads)
        if (!s) return s;
    return Status();
}

// The numbers go into a copy seeded from out, so a failed read leaves out with its earlier value
// as the default.
Status ReadVector3(const JsonValue& obj, const char* key, Vector3& out) {
    float v[3] = {out.x, out.y, out.z};
    Status s = obj.ReadNumbers(key, v, 3, 3);
    if (s) out = Vector3(v[0], v[1], v[2]);
    return s;
}

}  // namespace catalogue

// Materials and shapes come before the packs because LoadPack is given their counts, built-in sets
// included. A failed piece is logged and loading goes on.
CatalogueData LoadCatalogue(const std::string& contentDir) {
    using namespace catalogue;
    CatalogueData data;
    data.contentDir = contentDir;
    const fs::path dir(contentDir);
    if (Result<std::vector<MaterialDef>> m = LoadMaterials(dir); m) {
        data.materials = std::move(m).value();
    } else {
        Log::Error(m.message() + ", using the built-in materials");
        data.materials = DefaultMaterials();
    }
    if (Result<std::vector<ShapeDef>> s = LoadShapes(dir); s) {
        data.shapes = std::move(s).value();
    } else {
        Log::Error(s.message() + ", using the built-in block");
        data.shapes = DefaultShapes();
    }
    // LoadScene writes straight into data, so whatever it holds after a failure is what stays.
    if (Status s = LoadScene(dir, data); !s) Log::Error(s.message() + ", using the built-in map ends");

    const std::vector<PackFile> files = FindPackFiles(dir / "packs");
    if (files.empty()) Log::Error(Shown(dir / "packs") + ": no pack files (pack0.json, pack1.json, ...)");
    for (size_t i = 0; i < files.size(); ++i) {
        // Warns once per gap, not for each file after it: with pack0, pack2, pack3, pack2 warns (2
        // is neither 1 nor 0 + 1), while pack3 follows pack2 and stays silent.
        if (files[i].number != static_cast<int>(i) && (i == 0 || files[i].number != files[i - 1].number + 1))
            Log::Warning(Shown(files[i].path) + ": the pack files before it are not all there");
        // A skipped pack or a gap moves later packs down, so an index in data.packs can differ
        // from the file's number.
        Result<PackDef> pack = LoadPack(files[i].path, data.materials.size(), data.shapes.size());
        if (pack)
            data.packs.push_back(std::move(pack).value());
        else
            Log::Error(pack.message() + ", pack skipped");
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
