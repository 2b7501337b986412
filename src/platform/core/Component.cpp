#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace demolab {

Component::Component(const Component& o) : Object(o), enabled_(o.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string empty;
    return gameObject_ ? gameObject_->name() : empty;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) return;
    Scene* scene = gameObject_->scene();
    if (on) {
        if (!enabledCalled_) {
            enabledCalled_ = true;
            OnEnable();
        }
        if (!started_ && scene) scene->pendingStart_.push_back(this);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine r) {
    if (!gameObject_ || !gameObject_->activeInHierarchy()) {
        Log::Warning("Routine couldn't be started because the game object '" + name() + "' is inactive");
        return {};
    }
    return gameObject_->scene()->StartRoutine(this, std::move(r));
}

void Component::StopRoutine(RoutineHandle& h) {
    if (h.valid() && gameObject_ && gameObject_->scene()) gameObject_->scene()->StopRoutine(h.id());
    h = RoutineHandle();
}

void Component::StopAllRoutines() {
    if (gameObject_ && gameObject_->scene()) gameObject_->scene()->StopRoutinesOf(this);
}

}  // namespace demolab
