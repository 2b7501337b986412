#include "weapons/GunCatalogue.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

#include "explosives/BlastContent.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "weapons/WeaponTemplates.h"

namespace demolab {

namespace {

constexpr float kMaxTableValue = 1e6f;  // far above any authored blast, well inside a float
constexpr float kMaxSpeed = 280.f;      // m/s: under the physics layer's speed cap

// An optional name field that must be one of `names` (in enum order); a missing one keeps `out`.
template <typename Enum, size_t N>
Status ReadNamed(const JsonValue& v, const char* const (&names)[N], Enum& out) {
    if (!v.exists()) return Status();
    Result<std::string> text = v.Text();
    if (text)
        for (size_t i = 0; i < N; ++i)
            if (text.value() == names[i]) {
                out = static_cast<Enum>(i);
                return Status();
            }
    std::string list;
    for (size_t i = 0; i < N; ++i) list += std::string(i ? (i + 1 == N ? " or " : ", ") : "") + names[i];
    return Fail(v.Error("expected " + list + ", not " + v.Quoted()));
}

// Six numbers: the stat at each upgrade level.
Status ReadTable(const JsonValue& e, const char* field, Param& out) {
    const JsonValue t = e[field];
    if (!t.isArray() || t.size() != out.value.size())
        return Fail(t.Error("expected a list of " + std::to_string(out.value.size()) + " numbers, not " +
                            t.Quoted()));
    for (size_t i = 0; i < out.value.size(); ++i) {
        Result<double> v = t[i].Number(-kMaxTableValue, kMaxTableValue);
        if (!v) return v.status();
        out.value[i] = static_cast<float>(v.value());
    }
    return Status();
}

Status ReadFlight(const JsonValue& e, FlightSpec& f) {
    const JsonValue fl = e["flight"];
    if (!fl.exists()) return Status();
    if (!fl.isObject()) return Fail(fl.Error("expected an object"));
    static const char* const patterns[] = {"Stright", "OneShot", "FallFly", "Fireworks"};
    if (Status s = ReadNamed(fl["pattern"], patterns, f.pattern); !s) return s;
    // Thrusting patterns stop at ten times their speed. A fireworks rocket gains only a third of its
    // speed a second from a fifth of it, so it leaves the map long before that: twice the limit.
    const float maxSpeed = f.pattern == ChargeType::OneShot     ? kMaxSpeed
                           : f.pattern == ChargeType::Fireworks ? kMaxSpeed / 5.f
                                                                : kMaxSpeed / 10.f;
    if (Status s = fl.Read("speed", f.speed, 0.f, maxSpeed); !s) return s;
    if (Status s = fl.Read("mass", f.mass, 0.05f, 500.f); !s) return s;
    return fl.Read("gravity", f.gravity);
}

Status ReadIcon(const JsonValue& e, std::vector<IconShape>& out) {
    const JsonValue icon = e["icon"];
    if (!icon.exists()) return Status();
    if (!icon.isArray()) return Fail(icon.Error("expected a list of shapes"));
    static const char* const kinds[] = {"rect", "round", "circle", "ring"};
    for (size_t i = 0; i < icon.size(); ++i) {
        const JsonValue s = icon[i];
        if (!s.isObject()) return Fail(s.Error("expected a shape object"));
        IconShape shape;
        if (!s["shape"].exists())
            return Fail(s["shape"].Error("missing; expected rect, round, circle or ring"));
        if (Status r = ReadNamed(s["shape"], kinds, shape.kind); !r) return r;
        float at[2], size[2], col[4];
        for (auto [key, dst, n] :
             {std::tuple<const char*, float*, size_t>{"at", at, 2}, {"size", size, 2}, {"color", col, 4}}) {
            if (!s[key].exists())
                return Fail(s[key].Error("missing; expected a list of " + std::to_string(n) + " numbers"));
            if (Status r = s.ReadNumbers(key, dst, n, n); !r) return r;
        }
        shape.center = {at[0], at[1]};
        shape.size = {size[0], size[1]};
        shape.color = {col[0], col[1], col[2], col[3]};
        out.push_back(shape);
    }
    return Status();
}

Ref<GameObject> EffectNamed(const std::string& name) {
    BlastContent* b = BlastContent::instance;
    if (!b) return nullptr;
    if (name == "small") return b->smallEffect;
    if (name == "large") return b->largeEffect;
    if (name == "lightning") return b->lightningEffect;
    return b->mediumEffect;
}

// What a gun's entry says about the objects built for it.
struct GunParts {
    std::string templateName;
    std::string effect = "medium";
    FlightSpec flight;
};

Status ReadGun(const JsonValue& e, Gun& gun, GunParts& parts) {
    if (!e.isObject()) return Fail(e.Error("expected a gun object"));
    Result<std::string> name = e["name"].Text();
    if (!name) return name.status();
    if (name.value().empty()) return Fail(e["name"].Error("expected a name"));
    gun.gunName = gun.sprite = name.value();
    static const char* const types[] = {"Missile", "Velcro", "Bomb", "Lightning", "OnTerrain"};
    if (!e["type"].exists())
        return Fail(e["type"].Error("missing; expected Missile, Velcro, Bomb, Lightning or OnTerrain"));
    if (Status s = ReadNamed(e["type"], types, gun.type); !s) return s;
    const char* tables[] = {"radius", "force", "duration", "potentialForce"};
    for (size_t i = 0; i < 4; ++i)
        if (Status s = ReadTable(e, tables[i], gun.stats[i]); !s) return s;
    for (auto [field, out] : {std::pair<const char*, int*>{"unlockPrice", &gun.unlockPrice},
                              {"firepower", &gun.firepower},
                              {"priceExtraAmount", &gun.priceExtraAmount}})
        if (Status s = e.Read(field, *out, 0, 100000); !s) return s;
    if (Status s = ReadIcon(e, gun.icon); !s) return s;
    if (Status s = ReadFlight(e, parts.flight); !s) return s;
    if (Status s = e.Read("template", parts.templateName); !s) return s;
    return e.Read("effect", parts.effect);
}

}  // namespace

Result<std::vector<GunPtr>> ParseGunCatalogue(const std::string& text, const std::string& file,
                                              Transform* holder) {
    Result<JsonDocument> doc = JsonDocument::Parse(text, file);
    if (!doc) return doc.status();
    const JsonValue root = doc->root();
    const JsonValue guns = root["guns"];
    if (!root.isObject() || !guns.isArray())
        return Fail(root.Error("expected an object with a list \"guns\""));
    std::vector<GunPtr> out;
    for (size_t i = 0; i < guns.size(); ++i) {
        const JsonValue e = guns[i];
        auto gun = std::make_shared<Gun>();
        GunParts parts;
        if (Status s = ReadGun(e, *gun, parts); !s) {
            const std::string which = gun->gunName.empty() ? std::to_string(i) : "\"" + gun->gunName + "\"";
            Log::Error(s.message() + "; gun " + which + " left out");
            continue;
        }
        bool duplicate = false;
        for (const GunPtr& o : out) duplicate = duplicate || o->gunName == gun->gunName;
        if (duplicate) {
            // The name is the key of the gun's stored state: two guns may not share it.
            Log::Error(
                e["name"].Error("gun \"" + gun->gunName + "\" is listed twice; the second is left out"));
            continue;
        }
        // Built only for a gun that is kept: a template is a scene object.
        GameObject* tmpl =
            holder ? MakeWeaponTemplate(parts.templateName, parts.flight, holder, gun) : nullptr;
        if (holder && !tmpl) {
            Log::Error(e["template"].Error("no weapon template named \"" + parts.templateName + "\"; gun \"" +
                                           gun->gunName + "\" left out"));
            continue;
        }
        if (tmpl) tmpl->set_name(gun->gunName);
        gun->placeTemplate = tmpl;
        gun->explosionTemplate = EffectNamed(parts.effect);
        gun->priceCampaign = gun->lastPriceCampaign = gun->firepower;
        out.push_back(std::move(gun));
    }
    return out;
}

Result<std::vector<GunPtr>> LoadGunCatalogue(const std::string& contentDir, Transform* holder) {
    const std::string file = contentDir + "/guns/guns.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    if (!in || in.bad()) return Fail(file + ": cannot be read");
    return ParseGunCatalogue(ss.str(), file, holder);
}

}  // namespace demolab
