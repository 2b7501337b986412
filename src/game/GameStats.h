#pragma once
// The frame-rate overlay: the average and the lowest of the last ten frames' rates, in real time.
#include <chrono>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class Text;

class GameStats : public Component {
    DEMOLAB_COMPONENT(GameStats)
  public:
    Ref<Text> fpsT, minfpsT;
    Ref<Text> debrisT;  // authored beside the others; nothing writes it
    std::vector<int> fpsList;

    static constexpr size_t kSamples = 10;

    void Update() override;
    void OnDisable() override { lastFrame_.reset(); }  // hidden time is no frame
    // One frame of `unscaledDelta` seconds.
    void Sample(float unscaledDelta);

  private:
    std::optional<std::chrono::steady_clock::time_point> lastFrame_;
};

}  // namespace demolab
