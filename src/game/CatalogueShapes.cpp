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
    if (const JsonValue collider = j["collider"]; collider.exists()) {
        if (!collider.isObject()) return Fail(collider.Error("expected an object"));
        if (Status r = ReadVector3(collider, "size", s.colliderSize); !r) return r;
    }
    if (s.name.empty() || s.mass <= 0.f) return Fail(j.Error("needs a name and a positive mass"));
    if (s.displayName.empty()) s.displayName = s.name;
    return Status();
}

}  // namespace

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
