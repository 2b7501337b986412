/*
 * Shows hints by index through HintShow; Start passes -1, which fits no index, so all hints begin
 * hidden.
 */
#include "game/Hint.h"

namespace demolab {

void Hint::Start() {
    HintShow(-1);
}

void Hint::HintShow(int num) {
    for (const Ref<GameObject>& h : hintObject)
        if (GameObject* go = h.get()) go->SetActive(false);
    if (num >= 0 && num < static_cast<int>(hintObject.size()))
        if (GameObject* go = hintObject[static_cast<size_t>(num)].get()) go->SetActive(true);
}

}  // namespace demolab
