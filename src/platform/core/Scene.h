#pragma once
// The scene: owns every GameObject, runs the frame loop, the routines and deferred destruction.
//
// One frame, in order: fixed steps (FixedUpdate of every component, physics step, contact callbacks,
// WaitForFixedUpdate routines) as many as the scaled time allows -> Update -> routines waiting for
// the next frame / seconds -> LateUpdate -> rendering -> end-of-frame routines -> destruction.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace demolab {

// Implemented by the physics layer; the scene calls it from the fixed steps.
class PhysicsBackend {
  public:
    virtual ~PhysicsBackend() = default;
    virtual void Step(float dt) = 0;       // advance the simulation
    virtual void DispatchCallbacks() = 0;  // trigger/collision hooks, after the step
    virtual void SyncTransforms() {}       // push changed transforms into the simulation
    virtual void OnObjectDestroyed(GameObject*) {}
    // A component with trigger hooks joined `go`: pairs of triggers are made only where one side
    // has such a listener, so the colliders of `go` and below look for pairs again.
    virtual void OnTriggerListenerAdded(GameObject*) {}
};

class Scene {
  public:
    Scene();  // becomes the current scene
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* Current();

    // Advances one frame by realDelta seconds of real time (the deterministic clock in headless
    // runs and tests passes a constant).
    void Tick(float realDelta);
    // Only the fixed-step part of a frame, for manual physics stepping by game code.
    void RunFixedStep(float dt);
    // The Starts due now, ahead of the next frame: a runner that must act on the started scene
    // before its first frame calls this; the frame then finds nothing left to start.
    void RunPendingStarts() { RunStarts(); }

    // Physics: automatic stepping in the fixed steps, or by hand with Simulate.
    void SetPhysics(PhysicsBackend* backend) { physics_ = backend; }
    // Same, and the scene frees the backend after its last object is gone.
    void AdoptPhysics(std::unique_ptr<PhysicsBackend> backend) {
        ownedPhysics_ = std::move(backend);
        physics_ = ownedPhysics_.get();
    }
    PhysicsBackend* physics() const { return physics_; }
    bool autoSimulation = true;
    void Simulate(float dt);

    // Rendering hook, called once per frame between LateUpdate and the end-of-frame routines.
    std::function<void()> onRender;

    // Objects.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Deep copy of a template (or any object) tree; refs into the tree point at the copy.
    GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    void Destroy(GameObject* obj, float delaySeconds = 0.f);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* obj);
    void DestroyAll();

    const std::vector<GameObject*>& objects() const { return objects_; }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* go : objects_)
            if (!go->destroyPending_ && (includeInactive || go->activeInHierarchy_))
                if (T* c = go->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* go : objects_)
            if (!go->destroyPending_ && (includeInactive || go->activeInHierarchy_))
                for (T* c : go->GetComponents<T>()) out.push_back(c);
        return out;
    }
    GameObject* Find(std::string_view name) const;

    // Called when the application quits: OnApplicationQuit on every component.
    void NotifyApplicationQuit();

    // Routines (used by Component).
    RoutineHandle StartRoutine(Component* owner, Routine r);
    void StopRoutine(uint64_t id);
    void StopRoutinesOf(const Component* owner);
    bool IsRoutineRunning(uint64_t id) const;
    size_t RunningRoutineCount() const;

    uint64_t fixedStepCount() const { return fixedSteps_; }
    // Wall seconds the last whole Tick took, the render hook left out: what work spread over
    // frames (a level's copying) paces itself by.
    double lastTickSeconds() const { return lastTickSeconds_; }

  private:
    friend class GameObject;
    friend class Component;
    struct RoutineEntry {
        uint64_t id;
        Component* owner;
        Routine::Handle handle;
        bool running = false;  // inside resume right now
        bool stopped = false;
        bool done = false;
    };
    struct CloneState;
    GameObject* CloneTree(const GameObject* src, Transform* parent, CloneState& state);
    void Register(GameObject* go);
    void ActivateTree(GameObject* go);    // Awake/OnEnable where due
    void DeactivateTree(GameObject* go);  // OnDisable, stop routines
    void CallAwakeEnable(Component* c);
    void RunStarts();
    void ResumeRoutine(RoutineEntry& e);
    void ResumeWhere(WaitKind kind);
    void PruneRoutines();
    void ProcessDestroys();
    void DestroyNow(GameObject* go);
    void ForEachLiveComponent(void (Component::*hook)(), uint32_t hookBit);
    // The walk's list: bit i of liveBits_ is set while objects_[i] is active in the hierarchy.
    // Kept up to date where activeInHierarchy changes and where an object changes index, so a
    // walk skips inactive objects (hidden fragment copies, templates) a word at a time.
    void SetLive(size_t index, bool live);
    size_t NextLive(size_t from, size_t end) const;  // first live index in [from, end), else end

    std::vector<GameObject*> objects_;
    std::vector<uint64_t> liveBits_;
    std::vector<Component*> pendingStart_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingComponentDestroy_;
    struct Delayed {
        Ref<GameObject> obj;
        double at;
    };
    std::vector<Delayed> delayedDestroy_;
    std::vector<RoutineEntry> routines_;
    uint64_t nextRoutineId_ = 1;
    PhysicsBackend* physics_ = nullptr;
    std::unique_ptr<PhysicsBackend> ownedPhysics_;
    double fixedAccumulator_ = 0;
    uint64_t fixedSteps_ = 0;
    double lastTickSeconds_ = 0;
    bool inDestroyAll_ = false;
    Scene* previous_ = nullptr;
};

// Shorthands on the current scene.
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
void Destroy(GameObject* obj, float delaySeconds = 0.f);
void Destroy(Component* c);

}  // namespace demolab
