#include "game/MoneyRunner.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "common/RunnerHooks.h"
#include "game/MoneyManager.h"

namespace demolab {

namespace {

using nlohmann::json;

// A scripted credit: anything an int holds, so the balance rules see what a script asked for.
constexpr int kMaxCredit = 2000000000;

Status CheckMoney(const ScenarioStep& step) {
    if (!step.Has("cash") && !step.Has("stars")) return Fail("give \"cash\", \"stars\" or both");
    for (const char* f : {"cash", "stars"})
        if (step.Has(f))
            if (Status s = step.CheckInt(f, -kMaxCredit, kMaxCredit); !s) return s;
    return Status();
}

Status RunMoney(const ScenarioStep& step) {
    MoneyManager* m = MoneyManager::instance;
    if (!m) return Fail("there is no money manager");
    int cash = 0, stars = 0;
    for (auto [field, out] : {std::pair{"cash", &cash}, std::pair{"stars", &stars}})
        if (step.Has(field))
            if (Status s = step.ReadInt(field, -kMaxCredit, kMaxCredit, *out); !s) return s;
    // The credit rule applies: a credit outside 0 to 1000000 changes nothing.
    if (step.Has("cash")) m->IncreaseBalance(cash);
    if (step.Has("stars")) m->IncreaseStars(stars);
    return Status();
}

json MoneySection() {
    json j = json::object();
    MoneyManager* m = MoneyManager::instance;
    j["balance"] = m ? m->moneyBalance : 0;
    j["stars"] = m ? m->starsBalance : 0;
    return j;
}

}  // namespace

void RegisterMoneyRunnerHooks() {
    RegisterScenarioAction("add_money", {}, RunMoney, CheckMoney);
    RegisterReportSection("money", MoneySection);
}

}  // namespace demolab
