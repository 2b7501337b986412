#include "platform/core/GameObject.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace demolab {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene* s = Scene::Current();
    if (!s) {
        Log::Error("GameObject::Create without a scene");
        return nullptr;
    }
    return s->CreateObject(std::move(name), parent);
}

GameObject::~GameObject() = default;

void GameObject::set_layer(int layer) {
    layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
}

bool GameObject::inTemplate() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (t->gameObject()->template_) return true;
    return false;
}

void GameObject::SetTemplate(bool isTemplate) {
    if (template_ == isTemplate) return;
    template_ = isTemplate;
    Transform* p = transform_->parent();
    RefreshActive(p ? p->gameObject()->activeInHierarchy_ : true);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    RefreshActive(p ? p->gameObject()->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !template_;
    if (now == activeInHierarchy_) {
        // Still need to walk: children may differ when a parent changed under them.
        for (Transform* c : transform_->children()) c->gameObject()->RefreshActive(activeInHierarchy_);
        return;
    }
    activeInHierarchy_ = now;
    if (scene_) {
        scene_->SetLive(sceneIndex_, now);
        if (now)
            scene_->ActivateTree(this);
        else
            scene_->DeactivateTree(this);
    }
    for (Transform* c : transform_->children()) c->gameObject()->RefreshActive(activeInHierarchy_);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->hooks_ = raw->HooksInternal();
    components_.push_back(std::move(c));
    // A listener joining an object already in the physics world hears of pairs formed from now on.
    if ((raw->hooks_ & kHookTrigger) && scene_ && scene_->physics())
        scene_->physics()->OnTriggerListenerAdded(this);
    if (activeInHierarchy_ && scene_) scene_->CallAwakeEnable(raw);
}

GameObject* GameObject::Find(std::string_view name) {
    Scene* s = Scene::Current();
    return s ? s->Find(name) : nullptr;
}

}  // namespace demolab
