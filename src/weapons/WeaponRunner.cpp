#include "weapons/WeaponRunner.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "game/MoneyManager.h"
#include "platform/core/Log.h"
#include "scene/RunnerRegistry.h"
#include "weapons/PlayerShooting.h"
#include "weapons/SlotsWeaponry.h"
#include "weapons/TornadoControl.h"
#include "weapons/Weaponry.h"

namespace demolab {

namespace {

using nlohmann::json;

constexpr double kMaxHoldSeconds = 3600.0;
constexpr long long kMaxBuy = 100;

const char* const kParamFields[] = {"radius", "force", "duration", "potential_force"};

Status GunIndex(const json& step, int& id) {
    Weaponry* w = Weaponry::instance;
    if (!w) return Fail("there is no weapon catalogue");
    const std::string name = step["gun"].get<std::string>();
    id = w->FindGun(name);
    if (id < 0) return Fail("there is no gun named \"" + name + "\"");
    return Status();
}

Status CheckSelect(const json& step) {
    const bool gun = step.contains("gun"), slot = step.contains("slot");
    if (gun == slot) return Fail("give either \"gun\" or \"slot\"");
    return gun ? CheckString(step, "gun") : CheckInt(step, "slot", 0, 1000);
}

Status RunSelect(const json& step) {
    SlotsWeaponry* s = SlotsWeaponry::instance;
    if (!s) return Fail("there is no slot bar");
    int slot = -1;
    if (step.contains("slot")) {
        slot = step["slot"].get<int>();
    } else {
        const std::string name = step["gun"].get<std::string>();
        for (size_t i = 0; i < s->guns.size(); ++i)
            if (s->guns[i] && s->guns[i]->gunName == name) slot = static_cast<int>(i);
        if (slot < 0)
            return Fail("the gun \"" + name + "\" is not in the slot bar (locked, or no shots bought)");
    }
    if (slot >= static_cast<int>(s->guns.size()))
        return Fail("there is no slot " + std::to_string(slot) + " (the bar has " +
                    std::to_string(s->guns.size()) + ")");
    s->PickGun(slot);
    return Status();
}

Status RunShoot(const json&) {
    PlayerShooting* s = PlayerShooting::instance;
    if (!s) return Fail("there is no shooting component");
    s->Shoot();
    return Status();
}

Status RunHold(const json& step) {
    PlayerShooting* s = PlayerShooting::instance;
    if (!s) return Fail("there is no shooting component");
    s->HoldFire(step["seconds"].get<float>());
    return Status();
}

Status RunUnlock(const json& step) {
    int id = -1;
    if (Status s = GunIndex(step, id); !s) return s;
    Weaponry::instance->UnlockGun(id);
    return Status();
}

int ParamIndex(const json& v) {
    if (v.is_number_integer()) return v.get<int>() >= 0 && v.get<int>() < 4 ? v.get<int>() : -1;
    if (!v.is_string()) return -1;
    for (int i = 0; i < 4; ++i)
        if (v.get<std::string>() == kParamFields[i]) return i;
    return -1;
}

Status CheckUpgrade(const json& step) {
    if (Status s = CheckString(step, "gun"); !s) return s;
    if (ParamIndex(step["param"]) < 0)
        return Fail("\"param\" must be 0 to 3 or \"radius\", \"force\", \"duration\", \"potential_force\"");
    return Status();
}

Status RunUpgrade(const json& step) {
    int id = -1;
    if (Status s = GunIndex(step, id); !s) return s;
    Weaponry::instance->UpgradeParam(ParamIndex(step["param"]), id);
    return Status();
}

// Shots the picker took and turned away, per gun, since the run began.
struct BuyCount {
    int bought = 0;
    int refused = 0;
};
std::map<std::string, BuyCount> g_buys;

Status RunBuy(const json& step) {
    int id = -1;
    if (Status s = GunIndex(step, id); !s) return s;
    Weaponry* w = Weaponry::instance;
    const Gun& gun = *w->guns[static_cast<size_t>(id)];
    const int n = step.contains("count") ? step["count"].get<int>() : 1;
    const int before = gun.amountCampaign;
    for (int i = 0; i < n; ++i) w->AddWeapon(id);
    const int got = gun.amountCampaign - before;
    BuyCount& c = g_buys[gun.gunName];
    c.bought += got;
    c.refused += n - got;
    // The picker refuses silently, as a player's tap would be; a script says it out loud.
    if (got < n)
        Log::Warning("buy: " + std::to_string(got) + " of " + std::to_string(n) + " shots of " + gun.gunName +
                     " fit the fire power (" + std::to_string(w->firePowerInUse) + "/" +
                     std::to_string(w->MaxFirePower()) + " in use, the next costs " +
                     std::to_string(gun.priceCampaign) + ")");
    return Status();
}

Status CheckMoney(const json& step) {
    if (!step.contains("cash") && !step.contains("stars")) return Fail("give \"cash\", \"stars\" or both");
    for (const char* f : {"cash", "stars"})
        if (step.contains(f))
            if (Status s = CheckInt(step, f, -2000000000LL, 2000000000LL); !s) return s;
    return Status();
}

Status RunMoney(const json& step) {
    MoneyManager* m = MoneyManager::instance;
    if (!m) return Fail("there is no money manager");
    // The credit rule applies: a credit outside 0 to 1000000 changes nothing.
    if (step.contains("cash")) m->IncreaseBalance(step["cash"].get<int>());
    if (step.contains("stars")) m->IncreaseStars(step["stars"].get<int>());
    return Status();
}

json ShotsSection() {
    json j = json::object();
    if (PlayerShooting* s = PlayerShooting::instance)
        for (const auto& [name, c] : s->shotsByGun) j[name] = {{"fired", c.fired}, {"refused", c.refused}};
    return j;
}

json MoneySection() {
    json j = json::object();
    MoneyManager* m = MoneyManager::instance;
    j["balance"] = m ? m->moneyBalance : 0;
    j["stars"] = m ? m->starsBalance : 0;
    return j;
}

json WeaponsSection() {
    json j = json::object();
    Weaponry* w = Weaponry::instance;
    if (!w) return j;
    for (const GunPtr& g : w->guns) {
        if (!g) continue;
        json levels = json::array();
        for (const Param& p : g->stats) levels.push_back(p.level);
        j[g->gunName] = {
            {"unlocked", g->isUnlocked()}, {"levels", levels}, {"shots_left", g->amountCampaign}};
        if (auto it = g_buys.find(g->gunName); it != g_buys.end())
            j[g->gunName]["buys"] = {{"bought", it->second.bought}, {"refused", it->second.refused}};
    }
    if (SlotsWeaponry* s = SlotsWeaponry::instance) {
        const GunPtr picked = s->pickedGun();
        j["selected"] = picked ? json(picked->gunName) : json(nullptr);
        j["slots"] = s->guns.size();
        j["fire_power_in_use"] = w->firePowerInUse;
    }
    return j;
}

json TornadoSection() {
    return {{"blocks_broken", TornadoControl::totalBlocksBroken},
            {"highest_lift", TornadoControl::highestLift},
            {"farthest_travel", TornadoControl::farthestTravel}};
}

}  // namespace

void RegisterWeaponRunnerHooks() {
    g_buys.clear();
    TornadoControl::totalBlocksBroken = 0;
    TornadoControl::highestLift = 0.f;
    TornadoControl::farthestTravel = 0.f;
    RegisterScenarioAction("select_gun", {}, RunSelect, CheckSelect);
    RegisterScenarioAction("shoot", {}, RunShoot);
    RegisterScenarioAction("hold_fire", {"seconds"}, RunHold, [](const json& step) {
        return CheckNumber(step, "seconds", 0.0, kMaxHoldSeconds);
    });
    RegisterScenarioAction("unlock", {"gun"}, RunUnlock,
                           [](const json& step) { return CheckString(step, "gun"); });
    RegisterScenarioAction("upgrade", {"gun", "param"}, RunUpgrade, CheckUpgrade);
    RegisterScenarioAction("buy", {"gun"}, RunBuy, [](const json& step) {
        if (Status s = CheckString(step, "gun"); !s) return s;
        return step.contains("count") ? CheckInt(step, "count", 1, kMaxBuy) : Status();
    });
    RegisterScenarioAction("add_money", {}, RunMoney, CheckMoney);
    RegisterReportSection("shots", ShotsSection);
    RegisterReportSection("money", MoneySection);
    RegisterReportSection("weapons", WeaponsSection);
    RegisterReportSection("tornado", TornadoSection);
}

}  // namespace demolab
