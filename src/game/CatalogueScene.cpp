// content/scene.json: the ground, the level box, the map-end volumes and the structure that stands
// at start.
#include <string>
#include <vector>

#include "game/Catalogue.h"
#include "game/CatalogueInternal.h"
#include "platform/core/Log.h"

namespace demolab::catalogue {

namespace {

// Works on local copies and writes to `data` only after the last check, so a failure at any point
// leaves the built-in ground, box and map ends untouched.
Status ReadSceneBoxes(const JsonValue& root, CatalogueData& data) {
    if (!root.isObject()) return Fail(root.Error("expected an object"));
    float groundY = data.groundY;
    if (Status s = root.Read("groundY", groundY); !s) return s;
    Bounds box = data.levelBox;
    if (const JsonValue lb = root["levelBox"]; lb.exists()) {
        if (!lb.isObject()) return Fail(lb.Error("expected an object"));
        // Starts from the present box, turned from half sizes into a full size because the file
        // speaks of sizes; it is halved again below, so 160 is stored as 80.
        Vector3 c = box.center, size = box.size();
        if (Status s = FirstFault({ReadVector3(lb, "center", c), ReadVector3(lb, "size", size)}); !s)
            return s;
        box.center = c;
        box.extents = size * 0.5f;
    }
    const JsonValue list = root["mapEnd"];
    // Required, unlike "levelBox": a scene without the list, or with an empty one, is refused.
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
    // Nothing can fail from here on, so the three values change together.
    data.mapEnds = std::move(ends);
    data.groundY = groundY;
    data.levelBox = box;
    return Status();
}

// The "startStructure" record: a name and a map text.
Result<LevelDef> ReadStartStructure(const JsonValue& st, const std::string& source) {
    Result<std::string> name = st["name"].Text();
    Result<std::string> map = st["map"].Text();
    // The two reads above are not examined until this test has passed, so a value of the wrong
    // kind is reported as such and not as a bad name.
    if (!st.isObject()) return Fail(st.Error("expected an object"));
    if (!name) return name.status();
    if (!map) return map.status();
    LevelDef level;
    level.sourceFile = source;
    level.name = name.value();
    level.sourceLine = st["map"].line();
    Result<std::vector<BlockRecord>> blocks = ParseMapText(map.value());
    // Wraps the parser's message with the place of the "map" field; one fault refuses the whole
    // structure.
    if (!blocks) return Fail(st["map"].Error(blocks.message()));
    level.blocks = std::move(blocks).value();
    return level;
}

}  // namespace

Status LoadScene(const fs::path& dir, CatalogueData& data) {
    // The built-in values go in first, so each early return below leaves a usable scene. The
    // ground at 0.5 meets the underside of a unit cell centred on y = 1, the lowest height a block
    // may have.
    data.mapEnds = DefaultMapEnds();
    data.levelBox = DefaultLevelBox();
    data.groundY = 0.5f;
    Result<JsonDocument> doc = JsonDocument::Load(Shown(dir / "scene.json"));
    if (!doc) return doc.status();
    const JsonValue root = doc->root();
    // Returns before the start structure is looked at, so faulty boxes mean that it is not loaded
    // either.
    if (Status s = ReadSceneBoxes(root, data); !s) return s;

    // Optional: the structure standing at start. A broken one is reported and left out.
    const JsonValue st = root["startStructure"];
    if (!st.exists()) return Status();
    Result<LevelDef> level = ReadStartStructure(st, doc->source());
    if (!level) {
        Log::Error(level.message() + "; the first level stands at start instead");
        // Still a success: the boxes read above are good and stay in use, and only the structure
        // is missing.
        return Status();
    }
    data.startStructure = std::move(level).value();
    return Status();
}

}  // namespace demolab::catalogue
