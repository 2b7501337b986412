#include "multiplayer/NetworkedAvatar.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/Widgets.h"

namespace demolab {

void NetworkedAvatar::PushPose(const Vector3& position, const Quaternion& rotation, double time) {
    ++posesReceived_;
    if (newer_.time < 0) {
        // The first pose: stand there at once.
        older_ = newer_ = {position, rotation, time};
        transform()->SetPositionAndRotation(position, rotation);
        return;
    }
    // From where the avatar stands now to the new pose over the time the update took to come, so
    // the motion stays continuous when updates come late or early.
    const double interval = std::clamp(time - newer_.time, 1e-3, static_cast<double>(kMaxStepSeconds));
    older_ = {transform()->position(), transform()->rotation(), time};
    newer_ = {position, rotation, time + interval};
}

void NetworkedAvatar::Update() {
    if (newer_.time < 0) return;
    // Real time: the other player's camera moves on while our game is frozen.
    const double span = newer_.time - older_.time;
    const float t = span > 1e-6
                        ? std::clamp(static_cast<float>((Time::unscaledTime - older_.time) / span), 0.f, 1.f)
                        : 1.f;
    transform()->SetPositionAndRotation(glm::mix(older_.position, newer_.position, t),
                                        glm::slerp(older_.rotation, newer_.rotation, t));
}

void NetworkedAvatar::SetShown(bool shown) {
    if (gameObject()->activeSelf() != shown) gameObject()->SetActive(shown);
    // The label is placed (and shown when in front) by LateUpdate, which runs only while shown.
    if (Text* label = nickLabel.get(); label && !shown) label->gameObject()->SetActive(false);
}

Vector3 NetworkedAvatar::LabelPoint() const {
    return transform()->position() + Vector3(0.f, kLabelHeight, 0.f);
}

void NetworkedAvatar::LateUpdate() {
    Text* label = nickLabel.get();
    if (!label) return;
    if (label->text != nickname) label->text = nickname;
    auto* rect = label->GetComponent<RectTransform>();
    Camera* cam = Camera::main();
    if (!rect || !cam) return;
    // The view's shape as the window draws it (16:9 without one).
    float aspect = 16.f / 9.f;
    if (UIEventSystem* ui = UIEventSystem::current())
        if (const Vector2 size = ui->screenSize(); size.x > 0.f && size.y > 0.f) aspect = size.x / size.y;
    const glm::vec4 clip = cam->projectionMatrix(aspect) * cam->viewMatrix() * glm::vec4(LabelPoint(), 1.f);
    const bool inFront = clip.w > 1e-3f;
    label->gameObject()->SetActive(inFront);
    if (!inFront) return;
    const Vector2 viewport(clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f);
    rect->anchorMin = rect->anchorMax = viewport;
    rect->anchoredPosition = Vector2(0.f, 0.f);
}

void NetworkedAvatar::OnDestroy() {
    if (Text* label = nickLabel.get()) Destroy(label->gameObject());
}

}  // namespace demolab
