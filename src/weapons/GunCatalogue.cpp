#include "weapons/GunCatalogue.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "explosives/BlastContent.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "weapons/WeaponTemplates.h"

namespace demolab {

namespace {

using nlohmann::json;

constexpr float kMaxTableValue = 1e6f;  // far above any authored blast, well inside a float
constexpr float kMaxSpeed = 280.f;      // m/s: under the physics layer's speed cap

struct Ctx {
    const std::string& file;
    std::string gun;
    std::string Where(const std::string& field) const {
        return file + ": gun \"" + gun + "\", field \"" + field + "\"";
    }
};

bool ReadTable(const json& e, const char* field, const Ctx& c, Param& out) {
    auto it = e.find(field);
    if (it == e.end() || !it->is_array() || it->size() != out.value.size()) {
        Log::Error(c.Where(field) + ": expected six numbers");
        return false;
    }
    for (size_t i = 0; i < out.value.size(); ++i) {
        const json& v = (*it)[i];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > kMaxTableValue) {
            Log::Error(c.Where(field) + ": value " + std::to_string(i) + " is not a number in range");
            return false;
        }
        out.value[i] = v.get<float>();
    }
    return true;
}

bool ReadInt(const json& e, const char* field, const Ctx& c, int& out, int min, int max) {
    auto it = e.find(field);
    if (it == e.end()) return true;  // the record's default
    if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max) {
        Log::Error(c.Where(field) + ": expected a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max));
        return false;
    }
    out = it->get<int>();
    return true;
}

bool ReadType(const json& e, const Ctx& c, WeaponType& out) {
    static const char* names[] = {"Missile", "Velcro", "Bomb", "Lightning", "OnTerrain"};
    auto it = e.find("type");
    if (it != e.end() && it->is_string())
        for (int i = 0; i < 5; ++i)
            if (it->get<std::string>() == names[i]) {
                out = static_cast<WeaponType>(i);
                return true;
            }
    Log::Error(c.Where("type") + ": expected Missile, Velcro, Bomb, Lightning or OnTerrain");
    return false;
}

bool ReadFlight(const json& e, const Ctx& c, FlightSpec& f) {
    auto it = e.find("flight");
    if (it == e.end()) return true;
    if (!it->is_object()) {
        Log::Error(c.Where("flight") + ": expected an object");
        return false;
    }
    static const char* patterns[] = {"Stright", "OneShot", "FallFly", "Fireworks"};
    if (auto p = it->find("pattern"); p != it->end()) {
        bool ok = false;
        for (int i = 0; i < 4 && p->is_string(); ++i)
            if (p->get<std::string>() == patterns[i]) {
                f.pattern = static_cast<ChargeType>(i);
                ok = true;
            }
        if (!ok) {
            Log::Error(c.Where("flight.pattern") + ": expected Stright, OneShot, FallFly or Fireworks");
            return false;
        }
    }
    auto number = [&](const char* name, float& out, float min, float max) {
        auto n = it->find(name);
        if (n == it->end()) return true;
        if (!n->is_number() || !(n->get<double>() >= min && n->get<double>() <= max)) {
            Log::Error(c.Where(std::string("flight.") + name) + ": expected a number from " +
                       std::to_string(min) + " to " + std::to_string(max));
            return false;
        }
        out = n->get<float>();
        return true;
    };
    // Thrusting patterns stop at ten times their speed. A fireworks rocket gains only a third of its
    // speed a second from a fifth of it, so it leaves the map long before that: twice the limit.
    const float speedCap = f.pattern == ChargeType::OneShot     ? kMaxSpeed
                           : f.pattern == ChargeType::Fireworks ? kMaxSpeed / 5.f
                                                                : kMaxSpeed / 10.f;
    if (!number("speed", f.speed, 0.f, speedCap)) return false;
    if (!number("mass", f.mass, 0.05f, 500.f)) return false;
    if (auto g = it->find("gravity"); g != it->end()) {
        if (!g->is_boolean()) {
            Log::Error(c.Where("flight.gravity") + ": expected true or false");
            return false;
        }
        f.gravity = g->get<bool>();
    }
    return true;
}

bool ReadIcon(const json& e, const Ctx& c, std::vector<IconShape>& out) {
    auto it = e.find("icon");
    if (it == e.end()) return true;
    if (!it->is_array()) {
        Log::Error(c.Where("icon") + ": expected a list of shapes");
        return false;
    }
    auto vec = [](const json& v, size_t n, float* dst) {
        if (!v.is_array() || v.size() != n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (!v[i].is_number()) return false;
            dst[i] = v[i].get<float>();
        }
        return true;
    };
    for (size_t i = 0; i < it->size(); ++i) {
        const json& s = (*it)[i];
        IconShape shape;
        const std::string kind = s.is_object() && s.contains("shape") && s["shape"].is_string()
                                     ? s["shape"].get<std::string>()
                                     : "";
        if (kind == "rect")
            shape.kind = IconShape::Kind::Rect;
        else if (kind == "round")
            shape.kind = IconShape::Kind::Round;
        else if (kind == "circle")
            shape.kind = IconShape::Kind::Circle;
        else if (kind == "ring")
            shape.kind = IconShape::Kind::Ring;
        else {
            Log::Error(c.Where("icon") + ": shape " + std::to_string(i) +
                       " must be rect, round, circle or ring");
            return false;
        }
        float at[2], size[2], col[4];
        if (!vec(s.value("at", json()), 2, at) || !vec(s.value("size", json()), 2, size) ||
            !vec(s.value("color", json()), 4, col)) {
            Log::Error(c.Where("icon") + ": shape " + std::to_string(i) +
                       " needs at [x, y], size [w, h], color [r, g, b, a]");
            return false;
        }
        shape.center = {at[0], at[1]};
        shape.size = {size[0], size[1]};
        shape.color = {col[0], col[1], col[2], col[3]};
        out.push_back(shape);
    }
    return true;
}

Ref<GameObject> EffectNamed(const std::string& name) {
    BlastContent* b = BlastContent::instance;
    if (!b) return nullptr;
    if (name == "small") return b->smallEffect;
    if (name == "large") return b->largeEffect;
    if (name == "lightning") return b->lightningEffect;
    return b->mediumEffect;
}

GunPtr ReadGun(const json& e, const std::string& file, size_t index, Transform* holder) {
    Ctx c{file, std::string(1, '#').append(std::to_string(index))};
    if (!e.is_object()) {
        Log::Error(file + ": gun " + std::to_string(index) + " is not an object");
        return nullptr;
    }
    if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
        Log::Error(c.Where("name") + ": expected a name");
        return nullptr;
    }
    auto gun = std::make_shared<Gun>();
    gun->gunName = e["name"].get<std::string>();
    c.gun = gun->gunName;
    gun->sprite = gun->gunName;
    if (!ReadType(e, c, gun->type)) return nullptr;
    const char* tables[] = {"radius", "force", "duration", "potentialForce"};
    for (size_t i = 0; i < 4; ++i)
        if (!ReadTable(e, tables[i], c, gun->stats[i])) return nullptr;
    if (!ReadInt(e, "unlockPrice", c, gun->unlockPrice, 0, 100000) ||
        !ReadInt(e, "firepower", c, gun->firepower, 0, 100000) ||
        !ReadInt(e, "priceExtraAmount", c, gun->priceExtraAmount, 0, 100000))
        return nullptr;
    if (!ReadIcon(e, c, gun->icon)) return nullptr;
    FlightSpec flight;
    if (!ReadFlight(e, c, flight)) return nullptr;
    const std::string kind = e.value("template", std::string());
    GameObject* tmpl = holder ? MakeWeaponTemplate(kind, flight, holder, gun) : nullptr;
    if (holder && !tmpl) {
        Log::Error(c.Where("template") + ": no weapon template named \"" + kind + "\"");
        return nullptr;
    }
    if (tmpl) tmpl->set_name(gun->gunName);
    gun->placeTemplate = tmpl;
    gun->explosionTemplate = EffectNamed(e.value("effect", std::string("medium")));
    gun->priceCampaign = gun->lastPriceCampaign = gun->firepower;
    return gun;
}

}  // namespace

std::vector<GunPtr> ParseGunCatalogue(const std::string& text, const std::string& file, Transform* holder) {
    std::vector<GunPtr> out;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("guns") || !doc["guns"].is_array()) {
        Log::Error(file + ": expected an object with a list \"guns\"");
        return out;
    }
    const json& guns = doc["guns"];
    for (size_t i = 0; i < guns.size(); ++i) {
        GunPtr g = ReadGun(guns[i], file, i, holder);
        if (!g) continue;
        bool duplicate = false;
        for (const GunPtr& o : out) duplicate = duplicate || o->gunName == g->gunName;
        if (duplicate) {
            // The name is the key of the gun's stored state: two guns may not share it.
            Log::Error(file + ": gun \"" + g->gunName + "\" is listed twice; the second is skipped");
            continue;
        }
        out.push_back(std::move(g));
    }
    return out;
}

std::vector<GunPtr> LoadGunCatalogue(const std::string& contentDir, Transform* holder) {
    const std::string file = contentDir + "/guns/guns.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error(file + ": cannot be read; there are no weapons");
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseGunCatalogue(ss.str(), file, holder);
}

}  // namespace demolab
