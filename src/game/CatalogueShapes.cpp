// content/blocks.json: the builder's block shapes in map text order.
#include <string>
#include <vector>

#include "game/Catalogue.h"
#include "game/CatalogueInternal.h"

namespace demolab::catalogue {

namespace {

Status ReadShape(const JsonValue& j, ShapeDef& s) {
    if (!j.isObject()) return Fail(j.Error("expected a shape object"));
    if (Status r = FirstFault({j.Read("name", s.name), j.Read("displayName", s.displayName),
                               j.Read("mesh", s.mesh), j.Read("mass", s.mass)});
        !r)
        return r;
    // Without a "collider" object the shape keeps ShapeDef's collider defaults. With one, size and
    // center are read for a hull as well as for a box.
    if (const JsonValue collider = j["collider"]; collider.exists()) {
        if (!collider.isObject()) return Fail(collider.Error("expected an object"));
        std::string type = "box";
        if (Status r = FirstFault({collider.Read("type", type), ReadVector3(collider, "size", s.colliderSize),
                                   ReadVector3(collider, "center", s.colliderCenter)});
            !r)
            return r;
        if (type != "box" && type != "hull")
            return Fail(collider["type"].Error("expected \"box\" or \"hull\""));
        s.hullCollider = type == "hull";
    }
    if (const JsonValue cuts = j["cuts"]; cuts.exists()) {
        if (!cuts.isArray()) return Fail(cuts.Error("expected a list of cuts [nx, ny, nz, offset]"));
        for (size_t i = 0; i < cuts.size(); ++i) {
            const JsonValue c = cuts[i];
            float v[4] = {};
            // The condition lets only lists of four into the body. Anything else leaves v at zero
            // and falls through to the single message below.
            for (size_t k = 0; k < 4 && c.isArray() && c.size() == 4; ++k) {
                Result<double> n = c[k].Number(-1e3, 1e3);
                if (!n) return n.status();
                v[k] = static_cast<float>(n.value());
            }
            // A zero normal describes no plane. Normals of other lengths are stored as given,
            // without scaling the offset: [1, 0, 1, 0.7071] is a plane 0.5 from the centre, as in
            // the built-in Column.
            if (!c.isArray() || c.size() != 4 || (v[0] == 0.f && v[1] == 0.f && v[2] == 0.f))
                return Fail(c.Error("expected [nx, ny, nz, offset] with a normal that is not zero"));
            s.cuts.push_back({Vector3(v[0], v[1], v[2]), v[3]});
        }
    }
    // Cuts do not switch the mesh here as they do in DefaultShapes; the file has to say "solid"
    // itself.
    if (s.mesh != "cube" && s.mesh != "solid") return Fail(j["mesh"].Error("expected \"cube\" or \"solid\""));
    if (s.name.empty() || s.mass <= 0.f) return Fail(j.Error("needs a name and a positive mass"));
    if (s.displayName.empty()) s.displayName = s.name;
    return Status();
}

}  // namespace

// Takes any number of shapes above zero, where materials have a fixed count. One bad shape fails
// the list, since leaving it out would renumber the later ones in stored maps.
Result<std::vector<ShapeDef>> LoadShapes(const fs::path& dir) {
    Result<JsonDocument> doc = JsonDocument::Load(Shown(dir / "blocks.json"));
    if (!doc) return doc.status();
    const JsonValue root = doc->root();
    if (!root.isArray() || root.size() == 0) return Fail(root.Error("expected a list of block shapes"));
    std::vector<ShapeDef> out;
    for (size_t i = 0; i < root.size(); ++i) {
        ShapeDef s;
        if (Status r = ReadShape(root[i], s); !r) return r;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace demolab::catalogue
