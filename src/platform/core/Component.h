#pragma once
// Components: behaviour attached to a GameObject, called by the frame loop.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class GameObject;
class Component;
class Transform;
class Collider;
struct Collision;

// The per-frame and contact hooks a component type overrides: the frame walk calls only those, and
// the physics layer makes trigger pairs only where someone hears of them.
enum ComponentHooks : uint32_t {
    kHookFixedUpdate = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookTrigger = 1u << 3,  // OnTriggerEnter or OnTriggerExit
    kHookAll = ~0u,
};

namespace detail {
// A hook is overridden when naming it through the type gives another class's member than Component's.
template <class FixedUpdate, class Update, class LateUpdate, class TriggerEnter, class TriggerExit>
constexpr uint32_t HooksOf() {
    using Plain = void (Component::*)();
    using Contact = void (Component::*)(Collider*);
    return (std::is_same_v<FixedUpdate, Plain> ? 0u : kHookFixedUpdate) |
           (std::is_same_v<Update, Plain> ? 0u : kHookUpdate) |
           (std::is_same_v<LateUpdate, Plain> ? 0u : kHookLateUpdate) |
           (std::is_same_v<TriggerEnter, Contact> && std::is_same_v<TriggerExit, Contact> ? 0u
                                                                                          : kHookTrigger);
}
}  // namespace detail

// Declares the copy step used when a template is copied, the type's name and the hooks it overrides.
// Put it in the public part of every concrete component class.
#define DEMOLAB_COMPONENT(Type)                                                                         \
  public:                                                                                               \
    std::unique_ptr<::demolab::Component> CloneComponent() const override {                             \
        return std::make_unique<Type>(*this);                                                           \
    }                                                                                                   \
    const char* TypeName() const override {                                                             \
        return #Type;                                                                                   \
    }                                                                                                   \
    uint32_t HooksInternal() const override {                                                           \
        return ::demolab::detail::HooksOf<decltype(&Type::FixedUpdate), decltype(&Type::Update),        \
                                          decltype(&Type::LateUpdate), decltype(&Type::OnTriggerEnter), \
                                          decltype(&Type::OnTriggerExit)>();                            \
    }

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& o);  // copies settings; run-time links (owner, routines) are not copied
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    virtual const char* TypeName() const = 0;
    // The ComponentHooks its type overrides (DEMOLAB_COMPONENT); all of them for a type without it.
    virtual uint32_t HooksInternal() const { return kHookAll; }
    // The same, read once when the component joins its object.
    uint32_t hooks() const { return hooks_; }

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Routines end when this component is destroyed or its object is deactivated.
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(RoutineHandle& h);
    void StopAllRoutines();

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnApplicationQuit() {}
    // After this component was produced by copying a template (refs already remapped).
    virtual void OnCloned() {}

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyed_ = false;
    int routineCount_ = 0;  // live routines owned, so stopping none costs nothing
    uint32_t hooks_ = kHookAll;
};

}  // namespace demolab
