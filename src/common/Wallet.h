#pragma once
// The player's balances, as code below game/ spends them (weapon unlocks and upgrades).
// MoneyManager implements it and registers itself while it exists.
namespace demolab {

class Wallet {
  public:
    // The registered balances, or null while no money manager exists.
    static inline Wallet* current = nullptr;

    // Spends cash (thousands) when the balance covers it; false leaves the balance alone.
    [[nodiscard]] virtual bool ApprovePurchase(int price) = 0;
    // The same for stars.
    [[nodiscard]] virtual bool ApproveStarsPurchase(int price) = 0;
    // The balances as last read from the store: what the lists compare prices with.
    virtual int CashHeld() const = 0;
    virtual int StarsHeld() const = 0;

  protected:
    ~Wallet() = default;
};

}  // namespace demolab
