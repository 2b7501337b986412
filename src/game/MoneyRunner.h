#pragma once
// The balances' scenario action add_money and the report section money.
namespace demolab {

void RegisterMoneyRunnerHooks();

}  // namespace demolab
