/*
 * Lets a scenario script operate the weapons and lets the run's report describe them. A run
 * function acts on the Weaponry, SlotsWeaponry or PlayerShooting instance and returns a failed
 * Status when that instance or an argument is missing. Every action but shoot also has a check
 * that looks at the step alone and needs none of those instances. Buying leaves its counts in
 * RunStats, where the weapons section picks them up.
 */
#include "weapons/WeaponRunner.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "common/RunStats.h"
#include "common/RunnerHooks.h"
#include "platform/core/Log.h"
#include "weapons/PlayerShooting.h"
#include "weapons/SlotsWeaponry.h"
#include "weapons/TornadoStats.h"
#include "weapons/Weaponry.h"

namespace demolab {

namespace {

using nlohmann::json;

// Each of these limits is used by both the check and the run function of its action, so the two
// refuse the same values.
constexpr double kMaxHoldSeconds = 3600.0;
constexpr int kMaxBuy = 100;
constexpr int kMaxSlot = 1000;

// The position in this array is the parameter number passed to UpgradeParam, so "force" means 1.
// Reordering the names would make scripts upgrade a different parameter.
const char* const kParamFields[] = {"radius", "force", "duration", "potential_force"};
constexpr const char* kParamMessage =
    "\"param\" must be 0 to 3 or \"radius\", \"force\", \"duration\", \"potential_force\"";

// Turns the step's "gun" text into a catalogue index. Success also guarantees that
// Weaponry::instance is set, and the callers rely on this when they use it without a test of their
// own. After a failure id must not be used, as it may be negative.
Status GunIndex(const ScenarioStep& step, int& id) {
    Weaponry* w = Weaponry::instance;
    if (!w) return Fail("there is no weapon catalogue");
    std::string name;
    if (Status s = step.ReadText("gun", name); !s) return s;
    id = w->FindGun(name);
    if (id < 0) return Fail("there is no gun named \"" + name + "\"");
    return Status();
}

Status CheckSelect(const ScenarioStep& step) {
    const bool gun = step.Has("gun"), slot = step.Has("slot");
    // Equal flags mean that both fields were given or neither.
    if (gun == slot) return Fail("give either \"gun\" or \"slot\"");
    return gun ? step.CheckText("gun") : step.CheckInt("slot", 0, kMaxSlot);
}

Status RunSelect(const ScenarioStep& step) {
    SlotsWeaponry* s = SlotsWeaponry::instance;
    if (!s) return Fail("there is no slot bar");
    int slot = -1;
    if (step.Has("slot")) {
        if (Status e = step.ReadInt("slot", 0, kMaxSlot, slot); !e) return e;
    } else {
        std::string name;
        if (Status e = step.ReadText("gun", name); !e) return e;
        // Empty slots are skipped. The search does not stop at a match, so if two slots held guns
        // of the same name, the later one would be picked.
        for (size_t i = 0; i < s->guns.size(); ++i)
            if (s->guns[i] && s->guns[i]->gunName == name) slot = static_cast<int>(i);
        if (slot < 0)
            return Fail("the gun \"" + name + "\" is not in the slot bar (locked, or no shots bought)");
    }
    // The reader only limits a number to 0 to kMaxSlot; the bar's real length is known only now. A
    // slot found by name passes by construction.
    if (slot >= static_cast<int>(s->guns.size()))
        return Fail("there is no slot " + std::to_string(slot) + " (the bar has " +
                    std::to_string(s->guns.size()) + ")");
    s->PickGun(slot);
    return Status();
}

Status RunShoot(const ScenarioStep&) {
    PlayerShooting* s = PlayerShooting::instance;
    if (!s) return Fail("there is no shooting component");
    s->Shoot();
    return Status();
}

Status RunHold(const ScenarioStep& step) {
    PlayerShooting* s = PlayerShooting::instance;
    if (!s) return Fail("there is no shooting component");
    float seconds = 0.f;
    if (Status e = step.ReadNumber("seconds", 0.0, kMaxHoldSeconds, seconds); !e) return e;
    s->HoldFire(seconds);
    return Status();
}

Status RunUnlock(const ScenarioStep& step) {
    int id = -1;
    if (Status s = GunIndex(step, id); !s) return s;
    Weaponry::instance->UnlockGun(id);
    return Status();
}

// "param": 0 to 3 or the parameter's name. A number goes through the step reader, so one out of
// range (4294967297) is refused with its value instead of being cut to its low bits.
Status ReadParam(const ScenarioStep& step, int& param) {
    const JsonValue v = step.value()["param"];
    if (v.isNumber()) return step.ReadInt("param", 0, 3, param);
    const Result<std::string> name = v.Text();
    // If the value is not text, name holds no result, the loop does not run and the caller gets
    // the general message.
    for (int i = 0; name && i < 4; ++i)
        if (name.value() == kParamFields[i]) {
            param = i;
            return Status();
        }
    return Fail(kParamMessage);
}

// Reads the parameter only to learn whether it is valid and drops the number; RunUpgrade reads it
// again.
Status CheckUpgrade(const ScenarioStep& step) {
    if (Status s = step.CheckText("gun"); !s) return s;
    int param = -1;
    return ReadParam(step, param);
}

Status RunUpgrade(const ScenarioStep& step) {
    int id = -1;
    if (Status s = GunIndex(step, id); !s) return s;
    int param = -1;
    if (Status s = ReadParam(step, param); !s) return s;
    Weaponry::instance->UpgradeParam(param, id);
    return Status();
}

// Shots the picker took and turned away, per gun, over the run.
struct BuyStats {
    struct Count {
        int bought = 0;
        int refused = 0;
    };
    std::map<std::string, Count> byGun;
};

// Buys one shot at a time and judges success by how far amountCampaign rose. If 5 are asked for
// and the amount goes from 2 to 5, then 3 were bought and 2 refused. A partial or fully refused
// purchase still returns success and only logs a warning, so the script carries on.
Status RunBuy(const ScenarioStep& step) {
    int id = -1;
    if (Status s = GunIndex(step, id); !s) return s;
    Weaponry* w = Weaponry::instance;
    // A reference and not a copy: the amount read after the loop has to show what AddWeapon
    // changed.
    const Gun& gun = *w->guns[static_cast<size_t>(id)];
    int n = 1;
    if (step.Has("count"))
        if (Status s = step.ReadInt("count", 1, kMaxBuy, n); !s) return s;
    const int before = gun.amountCampaign;
    for (int i = 0; i < n; ++i) w->AddWeapon(id);
    const int got = gun.amountCampaign - before;
    // Without a BuyStats set the purchase still counts; only the report loses its numbers.
    if (BuyStats* stats = RunStats::Find<BuyStats>()) {
        BuyStats::Count& c = stats->byGun[gun.gunName];
        c.bought += got;
        c.refused += n - got;
    }
    // The picker refuses silently, as a player's tap would be; a script says it out loud.
    if (got < n)
        Log::Warning("buy: " + std::to_string(got) + " of " + std::to_string(n) + " shots of " + gun.gunName +
                     " fit the fire power (" + std::to_string(w->firePowerInUse) + "/" +
                     std::to_string(w->MaxFirePower()) + " in use, the next costs " +
                     std::to_string(gun.priceCampaign) + ")");
    return Status();
}

json ShotsSection() {
    json j = json::object();
    if (PlayerShooting* s = PlayerShooting::instance)
        for (const auto& [name, c] : s->shotsByGun) j[name] = {{"fired", c.fired}, {"refused", c.refused}};
    return j;
}

json WeaponsSection() {
    json j = json::object();
    Weaponry* w = Weaponry::instance;
    if (!w) return j;
    // Used when the run has no BuyStats, so the lookups below need no null test and simply find no
    // purchases.
    const BuyStats none;
    const BuyStats* run = RunStats::Find<BuyStats>();
    const BuyStats& buys = run ? *run : none;
    for (const GunPtr& g : w->guns) {
        if (!g) continue;
        json levels = json::array();
        for (const Param& p : g->stats) levels.push_back(p.level);
        j[g->gunName] = {
            {"unlocked", g->isUnlocked()}, {"levels", levels}, {"shots_left", g->amountCampaign}};
        // Only guns that a buy step has touched get a "buys" entry; a missing entry means no
        // attempt, not zero successes.
        if (auto it = buys.byGun.find(g->gunName); it != buys.byGun.end())
            j[g->gunName]["buys"] = {{"bought", it->second.bought}, {"refused", it->second.refused}};
    }
    if (SlotsWeaponry* s = SlotsWeaponry::instance) {
        const GunPtr picked = s->pickedGun();
        // JSON null when no gun is picked, so the key is present whenever there is a slot bar.
        j["selected"] = picked ? json(picked->gunName) : json(nullptr);
        j["slots"] = s->guns.size();
        j["fire_power_in_use"] = w->firePowerInUse;
    }
    return j;
}

// Reports zeros when the run has no tornado figures, so the section has the same three keys either
// way.
json TornadoSection() {
    const TornadoStats none;
    const TornadoStats* run = RunStats::Find<TornadoStats>();
    const TornadoStats& t = run ? *run : none;
    return {{"blocks_broken", t.blocksBroken},
            {"highest_lift", t.highestLift},
            {"farthest_travel", t.farthestTravel}};
}

}  // namespace

void RegisterWeaponRunnerHooks() {
    // The field list stays empty because either "gun" or "slot" may be given; CheckSelect enforces
    // that exactly one is.
    RegisterScenarioAction("select_gun", {}, RunSelect, CheckSelect);
    RegisterScenarioAction("shoot", {}, RunShoot);
    RegisterScenarioAction("hold_fire", {"seconds"}, RunHold, [](const ScenarioStep& step) {
        return step.CheckNumber("seconds", 0.0, kMaxHoldSeconds);
    });
    RegisterScenarioAction("unlock", {"gun"}, RunUnlock,
                           [](const ScenarioStep& step) { return step.CheckText("gun"); });
    RegisterScenarioAction("upgrade", {"gun", "param"}, RunUpgrade, CheckUpgrade);
    // "count" is optional, so it is left out of the field list and checked only when present;
    // RunBuy takes 1 without it.
    RegisterScenarioAction("buy", {"gun"}, RunBuy, [](const ScenarioStep& step) {
        if (Status s = step.CheckText("gun"); !s) return s;
        return step.Has("count") ? step.CheckInt("count", 1, kMaxBuy) : Status();
    });
    RegisterReportSection("shots", ShotsSection);
    RegisterReportSection("weapons", WeaponsSection);
    RegisterReportSection("tornado", TornadoSection);
}

}  // namespace demolab
