#pragma once
// Components: behaviour attached to a GameObject, called by the frame loop.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Declares the copy step used when a template is copied, and the type's name.
// Put it in the public part of every concrete component class.
#define DEMOLAB_COMPONENT(Type)                                             \
  public:                                                                   \
    std::unique_ptr<::demolab::Component> CloneComponent() const override { \
        return std::make_unique<Type>(*this);                               \
    }                                                                       \
    const char* TypeName() const override {                                 \
        return #Type;                                                       \
    }

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& o);  // copies settings; run-time links (owner, routines) are not copied
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    virtual const char* TypeName() const = 0;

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
};

}  // namespace demolab
