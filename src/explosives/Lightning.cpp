/*
 * Builds the whole strike in one go when the effect wakes. Awake first sets the thunder going on
 * an object of its own, then scatters the children into a rising path, stretches the segments
 * between neighbouring points and finally schedules the bolt's removal. The order of the children
 * is the order of the points from the ground up.
 */
#include "explosives/Lightning.h"

#include <cmath>

#include "common/MapRoot.h"
#include "explosives/VolumeController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace demolab {

void Lightning::Awake() {
    const Vector3 strike = transform()->position();
    deltaH = cloudsH - strike.y;

    // The thunder stays after the bolt has gone.
    GameObject* sound = GameObject::Create("Thunder", transform()->parent());
    // Kept inactive until clip, distances and category are set, because VolumeController reads
    // them once, when it wakes.
    sound->SetActive(false);
    sound->transform()->SetPosition(strike);
    auto* src = sound->AddComponent<AudioSource>();
    src->clip = audioClip;
    src->spatialBlend = 1.f;
    src->minDistance = 12.f;
    src->maxDistance = 400.f;
    sound->AddComponent<VolumeController>()->type = soundType;
    sound->SetActive(true);
    if (src && src->clip && !src->isPlaying()) src->Play();

    transform()->SetRotation(EulerDegrees(Vector3(0.f, static_cast<float>(Random::Range(-180, 180)), 0.f)));
    const auto& children = transform()->children();
    const size_t n = children.size();
    for (size_t i = 0; i < n; ++i) {
        // The sideways range grows with the square root of the index: child 0 stays right over the
        // strike, child 12 may stray sqrt(0.75 x 12) = 3 units on each axis.
        const float reach = std::sqrt(kWanderPerStep * static_cast<float>(i));
        const float a = Random::Range(-reach, reach);
        const float b = Random::Range(-reach, reach);
        children[i]->SetPosition(strike +
                                 Vector3(a, deltaH * static_cast<float>(i) / static_cast<float>(n), b));
    }
    // Each segment is drawn from its own point to the next one's, the last up to the clouds.
    for (size_t i = 0; i < n; ++i) {
        Transform* seg = children[i];
        // Children that are not segments are not stretched, but their places still serve as end
        // points for the segment before them.
        if (seg == explosionTransform.get() || seg->gameObject()->name() != kSegmentName) continue;
        // Going upwards matters: this segment is moved to its middle below, while the next child
        // must still stand on its path point when read here.
        const Vector3 from = seg->position();
        const Vector3 to = i + 1 < n ? children[i + 1]->position() : strike + Vector3(0.f, deltaH, 0.f);
        const Vector3 d = to - from;
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Too short to give a direction; dividing by such a length would spoil the rotation.
        if (len < 1e-4f) continue;
        seg->SetPosition((from + to) * 0.5f);
        seg->SetRotation(Quaternion(Vector3(0.f, 0.f, 1.f), d / len));
        const Vector3 s = seg->localScale();
        seg->SetLocalScale(Vector3(s.x, s.y, len));
    }
    // The loop above may have moved this part along the path as well, so it is put back on the
    // strike point.
    if (Transform* t = explosionTransform.get()) t->SetPosition(strike);
    Destroy(gameObject(), kShownFor);
}

}  // namespace demolab
