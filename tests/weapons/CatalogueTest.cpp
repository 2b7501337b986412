// The weapon catalogue: unlocks for stars, upgrades for cash, the campaign picker's prices, the
// slot bar, stored state across a restart, and the value texts.
#include <gtest/gtest.h>

#include <array>

#include "WeaponsTestSupport.h"
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"
#include "common/RunStats.h"
#include "common/RunnerHooks.h"
#include "services/UserLogger.h"
#include "weapons/WeaponRunner.h"

namespace demolab::test {
namespace {

using CatalogueTest = WeaponsFixture;

// Trailing zeros and the decimal point are dropped, so 3 and 250 show as whole numbers. Not every
// second decimal is shown: 0.25 keeps both digits, while 1.05 reads as 1.
TEST(RoundFloat, ShowsTenthsAndHundredthsOnlyWhenTheyCount) {
    const struct {
        float v;
        const char* text;
    } cases[] = {{1.05f, "1"},      {2.5f, "2.5"}, {0.25f, "0.25"}, {3.f, "3"},
                 {12.75f, "12.75"}, {0.3f, "0.3"}, {250.f, "250"}};
    for (const auto& c : cases) EXPECT_EQ(Weaponry::RoundFloat(c.v), c.text) << c.v;
}

// An upgrade-list item in the layout the catalogue addresses: 0 icon; 1 / r the rows (child 0 the
// fill, child 2 the value); 2 / r the upgrade buttons (child 0 the price); 3 the lock overlay.
GameObject* UpgradeItem() {
    // Children are found by index, so the order of the Create calls is the layout. Inserting an
    // object between them would shift every path used in the tests.
    GameObject* list = GameObject::Create("UpgradeContent");
    GameObject* item = GameObject::Create("WeaponItem", list->transform());
    GameObject::Create("Icon", item->transform());
    GameObject* rows = GameObject::Create("Rows", item->transform());
    GameObject* buttons = GameObject::Create("Buttons", item->transform());
    // Three rows and three buttons, while the guns have four parameters: the one with index 3 has
    // no row in this item.
    for (int r = 0; r < 3; ++r) {
        GameObject* row = GameObject::Create("Row", rows->transform());
        GameObject::Create("Fill", row->transform())->AddComponent<Image>();
        GameObject::Create("Caption", row->transform())->AddComponent<Text>();
        GameObject::Create("Value", row->transform())->AddComponent<Text>();
        GameObject* b = GameObject::Create("Upgrade", buttons->transform());
        b->AddComponent<Button>();
        GameObject::Create("Price", b->transform())->AddComponent<Text>();
    }
    GameObject* lock = GameObject::Create("Lock", item->transform());
    GameObject* unlock = GameObject::Create("Unlock", lock->transform());
    unlock->AddComponent<Button>();
    GameObject::Create("Price", unlock->transform())->AddComponent<Text>();
    return item;
}

// Follows child indices down from the item: {2, 0, 0} is the buttons, the first button, its price.
// The path must end at an object with a Text, as the result is used without a check.
std::string TextAt(GameObject* item, std::initializer_list<int> path) {
    Transform* t = item->transform();
    for (int i : path) t = t->GetChild(i);
    return t->gameObject()->GetComponent<Text>()->text;
}

// The levels run from 0 to 5, so level 4 has one upgrade left. It costs 250 of the 1000 held and
// leaves 750, and the price label then reads MAX.
TEST_F(CatalogueTest, AnUpgradeAtLevelFourCosts250AndEndsAtMax) {
    MoneyManager* money = Money(1000);
    auto gun = TestGun("Rocket", WeaponType::Missile);
    // Written before the catalogue wakes up, because that is when stored levels are read into the
    // gun.
    PreferenceStore::SetInt(Weaponry::LevelKey(*gun, 0), 4);
    GameObject* go = GameObject::Create("Weaponry");
    // The object stays inactive while its fields are filled in. Activating it builds the items, so
    // guns and template must be set by then.
    go->SetActive(false);
    auto* w = go->AddComponent<Weaponry>();
    w->guns = {gun};
    w->weaponItemTemplate = UpgradeItem();
    go->SetActive(true);
    GameObject* item = gun->upgradeUIObject.get();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(gun->stats[0].level, 4);
    EXPECT_EQ(gun->stats[0].GetUpgradePrice(), 250);
    EXPECT_EQ(TextAt(item, {2, 0, 0}), "250k $");
    EXPECT_EQ(TextAt(item, {2, 1, 0}), "35k $");
    // The first argument is the parameter and the second the index of the gun in the catalogue.
    w->UpgradeParam(0, 0);
    EXPECT_EQ(gun->stats[0].level, 5);
    EXPECT_EQ(money->moneyBalance, 750);
    EXPECT_TRUE(gun->stats[0].MaxUpgraded());
    // Index 5 is the last entry of the value table, so the getter must follow the level that was
    // just bought.
    EXPECT_FLOAT_EQ(gun->getRadius(), gun->stats[0].value[5]);
    EXPECT_EQ(TextAt(item, {2, 0, 0}), "MAX");
    EXPECT_EQ(TextAt(item, {1, 0, 2}), Weaponry::RoundFloat(gun->stats[0].value[5]));
    EXPECT_FLOAT_EQ(item->transform()
                        ->GetChild(1)
                        ->GetChild(0)
                        ->GetChild(0)
                        ->gameObject()
                        ->GetComponent<Image>()
                        ->fillAmount,
                    1.f);
    // At the maximum the button does nothing.
    w->UpgradeParam(0, 0);
    EXPECT_EQ(gun->stats[0].level, 5);
    EXPECT_EQ(money->moneyBalance, 750);
    // The key is spelled out here rather than built with LevelKey, so a change to its format,
    // which would lose stored levels, fails this test.
    EXPECT_EQ(PreferenceStore::GetInt("GunRocketstat0level"), 5);
}

// Both balances are exactly one short: 34 for an upgrade at 35, and 19 stars for a gun at 20. A
// refusal must leave the level, the balance and the store as they were.
TEST_F(CatalogueTest, PurchasesTheBalanceDoesNotCoverChangeNothing) {
    MoneyManager* money = Money(34, 19);
    auto rocket = TestGun("Rocket", WeaponType::Missile);
    auto tornado = TestGun("Tornado", WeaponType::OnTerrain, 20);
    Weaponry* w = Catalogue({rocket, tornado});
    LogCapture log;
    w->UpgradeParam(1, 0);  // costs 35
    EXPECT_TRUE(log.Contains("Not enough cash: 35k needed, 34k held"));
    EXPECT_EQ(rocket->stats[1].level, 0);
    EXPECT_EQ(money->moneyBalance, 34);
    // The key must not exist at all; a stored level of 0 would also mean that the refused purchase
    // had written something.
    EXPECT_FALSE(PreferenceStore::HasKey("GunRocketstat1level"));
    w->UnlockGun(1);  // 20 stars
    EXPECT_FALSE(tornado->isUnlocked());
    EXPECT_EQ(money->starsBalance, 19);
    EXPECT_FALSE(PreferenceStore::HasKey("GunTornado"));
}

// A refused purchase says on the message line why and what it needs; prices read red while the
// balance cannot pay them and turn green once it can.
TEST_F(CatalogueTest, RefusedPurchasesSayWhyAndPricesShowWhatCanBePaid) {
    // The cash covers an upgrade at 35 but not the one at 250, and the stars are one short of 20,
    // so both colours appear from the start.
    MoneyManager* money = Money(40, 19);
    GameObject* line = GameObject::Create("MessageLine");
    auto* logger = line->AddComponent<UserLogger>();
    // The message line writes into this Text, which lets the test read the words the player would
    // see.
    logger->logT = GameObject::Create("Text", line->transform())->AddComponent<Text>();
    auto rocket = TestGun("Rocket", WeaponType::Missile);
    auto tornado = TestGun("Tornado", WeaponType::OnTerrain, 20);
    PreferenceStore::SetInt(Weaponry::LevelKey(*rocket, 0), 4);  // the next costs 250
    GameObject* go = GameObject::Create("Weaponry");
    go->SetActive(false);
    auto* w = go->AddComponent<Weaponry>();
    w->guns = {rocket, tornado};
    w->weaponItemTemplate = UpgradeItem();
    go->SetActive(true);
    GameObject* rocketItem = rocket->upgradeUIObject.get();
    GameObject* tornadoItem = tornado->upgradeUIObject.get();
    ASSERT_NE(rocketItem, nullptr);
    ASSERT_NE(tornadoItem, nullptr);
    // Walks the same paths as TextAt but returns the colour of the text.
    auto colorAt = [](GameObject* item, std::initializer_list<int> path) {
        Transform* t = item->transform();
        for (int i : path) t = t->GetChild(i);
        return t->gameObject()->GetComponent<Text>()->color;
    };
    EXPECT_EQ(colorAt(rocketItem, {2, 0, 0}), Weaponry::kUnpayableColor);   // 250k of 40k
    EXPECT_EQ(colorAt(rocketItem, {2, 1, 0}), Weaponry::kPayableColor);     // 35k
    EXPECT_EQ(colorAt(tornadoItem, {3, 0, 0}), Weaponry::kUnpayableColor);  // 20 stars of 19

    w->UpgradeParam(0, 0);
    EXPECT_EQ(logger->logT->text, "Not enough cash: 250k needed, 40k held");
    EXPECT_EQ(rocket->stats[0].level, 4);
    w->UnlockGun(1);
    EXPECT_EQ(logger->logT->text, "Not enough stars to unlock Tornado: 20 needed, 19 held");
    EXPECT_FALSE(tornado->isUnlocked());
    // The override sets the allowance outright, without a campaign level: 20 is less than the 30
    // that the first shot costs.
    w->allowanceOverride = 20;  // a shot needs 30
    w->AddWeapon(0);
    EXPECT_EQ(logger->logT->text, "Not enough fire power for another Rocket: 30 needed, 20 left");
    EXPECT_EQ(rocket->amountCampaign, 0);

    // Paying the 35k upgrade leaves 5k: that price is now out of reach too.
    w->UpgradeParam(1, 0);
    EXPECT_EQ(money->moneyBalance, 5);
    // Colours are brought up to date by the frame, not by the purchase. The upgrade also raised
    // the price in this row from 35 to 75, so a balance of 5 falls short of it.
    Frames(1);
    EXPECT_EQ(colorAt(rocketItem, {2, 1, 0}), Weaponry::kUnpayableColor);  // 75k of 5k
    // Earnings and stars are seen on the next frame.
    money->IncreaseBalance(300);
    money->IncreaseStars(1);
    Frames(1);
    // The balance is now 5 + 300 = 305. Each price is compared with the whole balance on its own,
    // so 250 and 75 both show as payable although they could not both be paid.
    EXPECT_EQ(colorAt(rocketItem, {2, 0, 0}), Weaponry::kPayableColor);
    EXPECT_EQ(colorAt(rocketItem, {2, 1, 0}), Weaponry::kPayableColor);
    // Exactly 20 stars for a price of 20 is enough. Star prices have a payable colour of their
    // own.
    EXPECT_EQ(colorAt(tornadoItem, {3, 0, 0}), Weaponry::kStarPayableColor);
}

// Spending is 35 + 75 = 110 of 200 cash and 25 of 30 stars, which leaves 90 and 5. The second half
// has to find these numbers in the store, because nothing else is carried over.
TEST_F(CatalogueTest, UnlocksAndUpgradesAreStoredAndSurviveARestart) {
    Money(200, 30);
    {
        // The inner block lets the first gun records go out of scope, so the levels checked later
        // cannot come from them.
        auto rocket = TestGun("Rocket", WeaponType::Missile);
        auto tornado = TestGun("Tornado", WeaponType::OnTerrain, 25);
        Weaponry* w = Catalogue({rocket, tornado});
        w->UnlockGun(1);
        w->UpgradeParam(2, 0);
        w->UpgradeParam(2, 0);
        EXPECT_EQ(MoneyManager::instance->moneyBalance, 200 - 35 - 75);
        EXPECT_EQ(MoneyManager::instance->starsBalance, 5);
    }
    // Removes the old money manager and catalogue before new ones are created, as a restart would.
    scene.DestroyAll();
    // A new run: fresh records, the same store.
    MoneyManager* money = GameObject::Create("Money")->AddComponent<MoneyManager>();
    auto rocket = TestGun("Rocket", WeaponType::Missile);
    auto tornado = TestGun("Tornado", WeaponType::OnTerrain, 25);
    Catalogue({rocket, tornado});
    EXPECT_TRUE(tornado->isUnlocked());
    EXPECT_EQ(rocket->stats[2].level, 2);
    EXPECT_EQ(money->moneyBalance, 90);
    EXPECT_EQ(money->starsBalance, 5);
}

// The n-th shot costs the fire power plus the extra amount for each one already bought: 30, then
// 35. The refused second shot leaves both the total in use and the next price unchanged.
TEST_F(CatalogueTest, WithoutACampaignLevelTheAllowanceIs50) {
    auto gun = TestGun("Rocket", WeaponType::Missile);
    gun->firepower = 30;
    gun->priceExtraAmount = 5;
    Weaponry* w = Catalogue({gun});
    // 30 + 35 = 65 is over 50: the second shot is refused.
    w->AddWeapon(0);
    w->AddWeapon(0);
    EXPECT_EQ(gun->amountCampaign, 1);
    EXPECT_EQ(w->firePowerInUse, 30);
    EXPECT_EQ(gun->priceCampaign, 35);
}

// A scripted buy the allowance cuts short must say so: a scenario that asked for two shots and got
// one otherwise reads like a shot lost on firing.
TEST_F(CatalogueTest, AScriptedBuyTheAllowanceCutsShortSaysHowManyItGot) {
    auto gun = TestGun("Rocket", WeaponType::Missile);
    gun->firepower = 30;
    gun->priceExtraAmount = 5;
    Weaponry* w = Catalogue({gun});
    w->allowanceOverride = 60;                                 // 30 + 35 = 65 does not fit
    GameObject::Create("RunStats")->AddComponent<RunStats>();  // the report counts the buys
    // The scripted actions can only be found by name once the hooks are registered.
    RegisterWeaponRunnerHooks();
    const ScenarioAction* buy = FindScenarioAction("buy");
    ASSERT_NE(buy, nullptr);
    LogCapture log;
    // A buy that is cut short still succeeds as a step; the shortfall is told by the log line and
    // by the refused count in the report.
    EXPECT_TRUE(buy->run(ScenarioStep::Parse(R"({"gun": "Rocket", "count": 2})").value()).ok());
    EXPECT_EQ(gun->amountCampaign, 1);
    EXPECT_TRUE(
        log.Contains("buy: 1 of 2 shots of Rocket fit the fire power (30/60 in use, the next costs 35)"));
    nlohmann::json weapons;
    for (const ReportSection& s : ReportSections())
        if (s.key == "weapons") weapons = s.fn();
    // Of the two shots asked for, one was bought and one refused, and each is counted under the
    // name of the gun.
    EXPECT_EQ(weapons["Rocket"]["buys"], (nlohmann::json{{"bought", 1}, {"refused", 1}}));
    // A buy that fits is quiet.
    w->allowanceOverride = 100;
    log.Clear();
    // Without a count the step buys one shot: 30 + 35 = 65 now fits into 100, so no warning may
    // appear.
    EXPECT_TRUE(buy->run(ScenarioStep::Parse(R"({"gun": "Rocket"})").value()).ok());
    EXPECT_EQ(gun->amountCampaign, 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// A scripted upgrade names its parameter by number or name; anything else is refused with what is
// wrong and upgrades nothing (4294967297 once upgraded param 1, its low bits).
TEST_F(CatalogueTest, AScriptedUpgradeRefusesAParamOutOfRange) {
    // Ample cash, so that the parameter is the only thing that can cause a refusal.
    Money(1000);
    auto gun = TestGun("Rocket", WeaponType::Missile);
    Catalogue({gun});
    RegisterWeaponRunnerHooks();
    const ScenarioAction* upgrade = FindScenarioAction("upgrade");
    ASSERT_NE(upgrade, nullptr);
    const std::string names =
        "\"param\" must be 0 to 3 or \"radius\", \"force\", \"duration\", \"potential_force\"";
    // The parameter is raw JSON text put into the step. An error of nullptr stands for the message
    // that lists the names, used for values that are no number and no known name; an empty one
    // means the step must succeed. 2.0 is accepted because it is whole, 1.5 is not.
    // 18446744073709551617 no longer fits into 64 bits and is therefore reported in floating-point
    // form.
    const struct {
        const char* param;
        const char* error;  // "" when the step upgrades
    } cases[] = {
        {"4294967297", "\"param\" must be from 0 to 3, not 4294967297"},
        {"18446744073709551617", "\"param\" must be from 0 to 3, not 1.8446744073709552e+19"},
        {"-1", "\"param\" must be from 0 to 3, not -1"},
        {"4", "\"param\" must be from 0 to 3, not 4"},
        {"1.5", "\"param\" must be a whole number"},
        {"\"speed\"", nullptr},
        {"true", nullptr},
        {"1", ""},
        {"2.0", ""},
        {"\"potential_force\"", ""},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(R"({"gun": "Rocket", "param": )") + c.param + "}";
        const ScenarioStep step = ScenarioStep::Parse(text).value();
        const std::string error = c.error ? c.error : names;
        std::array<int, 4> before{};
        // The levels carry over from row to row, so each row compares with the levels just before
        // it.
        for (size_t i = 0; i < 4; ++i) before[i] = gun->stats[i].level;
        // Check and run must give the same message. Check may not upgrade anything: a valid row
        // would then raise the level by two instead of one.
        EXPECT_EQ(upgrade->check(step).message(), error) << text;
        EXPECT_EQ(upgrade->run(step).message(), error) << text;
        int raised = 0;
        // Sums over all four parameters, so an upgrade that lands on the wrong one is noticed as
        // well.
        for (size_t i = 0; i < 4; ++i) raised += gun->stats[i].level - before[i];
        EXPECT_EQ(raised, error.empty() ? 1 : 0) << text;
    }
    // The three accepted rows name parameters 1, 2 and 3, and each must have reached its own.
    EXPECT_EQ(gun->stats[1].level, 1);
    EXPECT_EQ(gun->stats[2].level, 1);
    EXPECT_EQ(gun->stats[3].level, 1);
}

// The shots cost 30, 35 and 40. Removing one gives back what the last one cost, 105 - 40 = 65, and
// the next shot costs 40 again, so buying and removing cannot drift apart.
TEST_F(CatalogueTest, ThreeShotsCost105AndRemovingOneRefunds40) {
    auto gun = TestGun("Rocket", WeaponType::Missile);
    gun->firepower = 30;
    gun->priceExtraAmount = 5;
    Weaponry* w = Catalogue({gun});
    w->allowanceOverride = 200;
    for (int i = 0; i < 3; ++i) w->AddWeapon(0);
    EXPECT_EQ(w->firePowerInUse, 30 + 35 + 40);
    EXPECT_EQ(gun->amountCampaign, 3);
    w->RemoveWeapon(0);
    EXPECT_EQ(w->firePowerInUse, 65);
    EXPECT_EQ(gun->priceCampaign, 40);
    EXPECT_EQ(gun->amountCampaign, 2);
    // Removing what was not bought is ignored.
    w->RemoveWeapon(0);
    w->RemoveWeapon(0);
    // One removal more than the two shots left: the amount and the fire power stop at zero instead
    // of going negative.
    w->RemoveWeapon(0);
    EXPECT_EQ(gun->amountCampaign, 0);
    EXPECT_EQ(w->firePowerInUse, 0);
}

// The picker item's labels: the amount, the fire power spent on the gun, the refund and the cost.
TEST_F(CatalogueTest, ThePickerItemShowsWhatTheShotsCost) {
    // A picker item in the layout the catalogue addresses: 0 icon, 1 rows, 2 the shop (amount,
    // spent, remove button with its refund at child 1, add button with its cost at child 1).
    GameObject* list = GameObject::Create("PickerContent");
    // As with the upgrade item, the indices are the layout. The loop below makes Remove child 2
    // and Add child 3 of the shop, each with its price as child 1.
    GameObject* item = GameObject::Create("PickerItem", list->transform());
    GameObject::Create("Icon", item->transform());
    GameObject::Create("Rows", item->transform());
    GameObject* shop = GameObject::Create("Shop", item->transform());
    GameObject::Create("Amount", shop->transform())->AddComponent<Text>();
    GameObject::Create("Spent", shop->transform())->AddComponent<Text>();
    for (const char* name : {"Remove", "Add"}) {
        GameObject* b = GameObject::Create(name, shop->transform());
        b->AddComponent<Button>();
        GameObject::Create("Caption", b->transform())->AddComponent<Text>();
        GameObject::Create("Price", b->transform())->AddComponent<Text>();
    }
    auto gun = TestGun("Rocket", WeaponType::Missile);
    gun->firepower = 30;
    gun->priceExtraAmount = 5;
    GameObject* go = GameObject::Create("Weaponry");
    go->SetActive(false);
    auto* w = go->AddComponent<Weaponry>();
    w->guns = {gun};
    // Has to be set before the object is activated, since the gun gets its own picker item at that
    // point.
    w->weaponItemCompanyTemplate = item;
    go->SetActive(true);
    w->allowanceOverride = 200;
    // The labels are read from the item that belongs to the gun, not from the template built
    // above.
    GameObject* mine = gun->campaignPickerUIObject.get();
    ASSERT_NE(mine, nullptr);
    auto label = [&](std::initializer_list<int> path) { return TextAt(mine, path); };
    for (int i = 0; i < 3; ++i) w->AddWeapon(0);
    EXPECT_EQ(label({2, 0}), "3");
    EXPECT_EQ(label({2, 1}), "105") << "30 + 35 + 40 were paid";
    // The refund is the price of the last shot bought, 40, and the cost is the price of the next
    // one, 45. After one removal the cost falls to 40.
    EXPECT_EQ(label({2, 2, 1}), "+40");
    EXPECT_EQ(label({2, 3, 1}), "-45");
    w->RemoveWeapon(0);
    EXPECT_EQ(label({2, 1}), "65");
    EXPECT_EQ(label({2, 3, 1}), "-40");
}

// The limit itself is allowed: 71 + 30 = 101 is refused, while 71 + 29 = 100 is accepted.
TEST_F(CatalogueTest, AnAllowanceOf100RejectsAShotThatWouldMake101) {
    auto a = TestGun("A", WeaponType::Missile);
    a->firepower = 71;
    auto b = TestGun("B", WeaponType::Bomb);
    b->firepower = 30;
    Weaponry* w = Catalogue({a, b});
    w->allowanceOverride = 100;
    w->AddWeapon(0);
    w->AddWeapon(1);
    EXPECT_EQ(b->amountCampaign, 0);
    EXPECT_EQ(w->firePowerInUse, 71);
    b->firepower = 29;
    // Takes back the 71 already in use, so the second round starts from zero and its total can be
    // exactly 100.
    w->ResetWeaponsCampaign();
    w->AddWeapon(0);
    w->AddWeapon(1);
    EXPECT_EQ(w->firePowerInUse, 100);
}

// An unlock price of 0 makes a gun available from the start, so the sandbox bar holds the two free
// guns in catalogue order and picks the first. An additional shot switches to a counted bar that
// lists every gun, the locked one included, with the shots each has.
TEST_F(CatalogueTest, TheSandboxBarOffersEveryUnlockedGunAndAnExtraShotOffersAll) {
    auto free = TestGun("Rocket", WeaponType::Missile, 0);
    auto locked = TestGun("Tornado", WeaponType::OnTerrain, 40);
    auto bomb = TestGun("Bomb", WeaponType::Bomb, 0);
    Weaponry* w = Catalogue({free, locked, bomb});
    SlotsWeaponry* slots = SlotsWeaponry::instance;
    w->WeaponsToSlots();  // not a campaign: the sandbox bar
    ASSERT_EQ(slots->guns.size(), 2u);
    EXPECT_EQ(slots->guns[0], free);
    EXPECT_EQ(slots->guns[1], bomb);
    EXPECT_TRUE(slots->infiniteGuns);
    EXPECT_TRUE(slots->hasTimedWeapons);
    EXPECT_EQ(slots->pickedGun(), free);

    // The index refers to the catalogue, where the bomb is 2, not to the bar, where it stood at 1.
    w->AdditionalShot(2);
    EXPECT_EQ(slots->guns.size(), 3u);
    EXPECT_FALSE(slots->infiniteGuns);
    EXPECT_EQ(bomb->amountCampaign, 1);
    EXPECT_EQ(free->amountCampaign, 0);  // listed with 0 shots: it cannot fire
    // One gun with a shot left is enough for the bar not to count as used up.
    EXPECT_FALSE(w->AllGunsUsed());
}

// A gun is picked first, so the test shows that an empty list also clears an earlier pick. With no
// guns at all, the question whether all are used up is answered with yes.
TEST_F(CatalogueTest, AnEmptyBarSelectsNothing) {
    Weaponry* w = Catalogue({TestGun("Rocket", WeaponType::Missile)});
    SlotsWeaponry* slots = SlotsWeaponry::instance;
    w->WeaponsToSlots();
    ASSERT_NE(slots->pickedGun(), nullptr);
    slots->SetWeaponsList({}, false);
    EXPECT_EQ(slots->pickedGun(), nullptr);
    EXPECT_TRUE(w->AllGunsUsed());
}

}  // namespace
}  // namespace demolab::test
