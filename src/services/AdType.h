#pragma once
// Kinds of ads; the value selects the ad and the reward. Analytics report the member name.
#include <string>

namespace demolab {

enum class AdType : int {
    Interstitial = 0,
    DoubleRev = 1,
    RewardMoney = 2,
    RewardStars = 3,
    AnotherShot = 4
};

// The member name; a value outside the enumeration reads as its number.
inline std::string AdTypeName(AdType t) {
    switch (t) {
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::DoubleRev:
            return "DoubleRev";
        case AdType::RewardMoney:
            return "RewardMoney";
        case AdType::RewardStars:
            return "RewardStars";
        case AdType::AnotherShot:
            return "AnotherShot";
    }
    return std::to_string(static_cast<int>(t));
}

}  // namespace demolab
