#pragma once
// The ads service's screens (consent, rewarded offer, the shown ad, cross promotion), the
// another-shot button on the end screen, and the rewards connected to the game.
namespace demolab {

class GameObject;

struct AdsSceneLinks {
    GameObject* services = nullptr;   // the ads components go here
    GameObject* interface = nullptr;  // the canvas the screens go under
    GameObject* weapons = nullptr;    // holds the Weaponry whose guns the another-shot offers give
};

void BuildAdsScene(const AdsSceneLinks& links);

}  // namespace demolab
