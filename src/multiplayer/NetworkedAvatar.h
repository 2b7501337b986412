#pragma once
// Another player's avatar: a copy of a registered template that follows its owner's camera pose,
// interpolated between the pose updates (20 a second; each glides over the time it took to come), with the
// owner's nickname over it.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class Text;

class NetworkedAvatar final : public Component {
    DEMOLAB_COMPONENT(NetworkedAvatar)
  public:
    // Longest glide to a new pose, seconds: after a gap in the updates the avatar catches up
    // within this instead of crawling.
    static constexpr float kMaxStepSeconds = 0.25f;
    // Metres above the avatar where the nickname stands.
    static constexpr float kLabelHeight = 1.2f;

    int32_t objectId = 0;
    int32_t ownerId = 0;
    std::string nickname;
    Ref<Text> nickLabel;  // a screen label placed over the avatar each frame; optional

    // A pose arrived at `time` (seconds of real time).
    void PushPose(const Vector3& position, const Quaternion& rotation, double time);
    // Where the nickname stands.
    Vector3 LabelPoint() const;
    // Shown only while both players are in play: at a level's end or in the room the other camera
    // sits at the same preview pose as ours, and its avatar would fill the view.
    void SetShown(bool shown);
    int posesReceived() const { return posesReceived_; }

    void Update() override;
    void LateUpdate() override;  // places the label
    void OnDestroy() override;   // takes the label with it

  private:
    struct Sample {
        Vector3 position{0.f};
        Quaternion rotation{1.f, 0.f, 0.f, 0.f};
        double time = -1;
    };
    Sample older_, newer_;
    int posesReceived_ = 0;
};

}  // namespace demolab
