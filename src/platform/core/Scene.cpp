/*
 * Runs a scene's frame loop and manages the lifetime of its objects, components and routines. New
 * and copied objects enter one list with a parallel bit set of the active ones; activation wakes
 * their components and queues them for Start, and the per-frame walks then call hooks on started
 * components. Destroy requests wait in queues until the end of a tick, while routines resume at
 * fixed points between the hook passes. Hooks can call back into the scene, so many loops go by
 * index or over a snapshot, and queue entries are blanked or marked during a walk instead of
 * erased.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <unordered_map>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Time.h"

namespace demolab {

namespace detail {
struct RefFixups;
RefFixups* BeginRefFixups();
void EndRefFixups(RefFixups* f, const std::unordered_map<const Object*, Object*>& map);
}  // namespace detail

namespace {
Scene* g_current = nullptr;
Scene* g_routineScene = nullptr;  // scene whose routine is being resumed (for handles)
}  // namespace

// Scenes nest: the one that was current is remembered, and the destructor makes it current again
// if this scene still is.
Scene::Scene() : previous_(g_current) {
    g_current = this;
}

// Objects go first, while physics_ is still set, because DestroyNow reports each one to the
// backend. The pointer is cleared before an adopted backend is freed.
Scene::~Scene() {
    DestroyAll();
    physics_ = nullptr;
    ownedPhysics_.reset();
    if (g_current == this) g_current = previous_;
}

Scene* Scene::Current() {
    return g_current;
}

// ---------------------------------------------------------------- objects

void Scene::Register(GameObject* go) {
    go->scene_ = this;
    go->sceneIndex_ = objects_.size();
    objects_.push_back(go);
    // One word covers 64 objects, so the 65th adds a second word. Removing objects leaves the
    // words in place, with the freed bits cleared.
    if (liveBits_.size() * 64 < objects_.size()) liveBits_.push_back(0);
    SetLive(go->sceneIndex_, go->activeInHierarchy_);
}

// Index 70, for example, is bit 6 of word 1. The word must already exist, which Register sees to.
void Scene::SetLive(size_t index, bool live) {
    const uint64_t bit = uint64_t{1} << (index % 64);
    if (live)
        liveBits_[index / 64] |= bit;
    else
        liveBits_[index / 64] &= ~bit;
}

// Skips a word of 64 objects at once when none is live. With from = 70 and end = 130, word 1 is
// read without its lowest 6 bits, then word 2; a bit found there for index 135 is past the range,
// so min returns 130.
size_t Scene::NextLive(size_t from, size_t end) const {
    for (size_t w = from / 64; w * 64 < end; ++w) {
        // Bits below `from` in its word are behind the walk.
        const uint64_t bits = liveBits_[w] & (w == from / 64 ? ~uint64_t{0} << (from % 64) : ~uint64_t{0});
        if (bits) return std::min(end, w * 64 + static_cast<size_t>(std::countr_zero(bits)));
    }
    return end;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto* go = new GameObject();
    go->name_ = std::move(name);
    Register(go);
    auto t = std::make_unique<Transform>();
    go->transform_ = t.get();
    t->gameObject_ = go;
    t->hooks_ = t->HooksInternal();
    // The transform is always component 0, which is why CloneTree copies components from index 1.
    go->components_.push_back(std::move(t));
    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
    }
    // Runs after the parent link is made, since the active state derives from the parent's; an
    // object without a parent counts as being under an active one.
    go->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
    return go;
}

// Brings one component as far as its state allows and can be called again later: the flags keep
// Awake to once and OnEnable to once per enabling. Each flag is set before its hook, so a hook
// that leads back here does not run twice.
void Scene::CallAwakeEnable(Component* c) {
    if (c->destroyed_) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    // Awake may have deactivated the object or disabled the component.
    if (c->enabled_ && !c->enabledCalled_ && c->gameObject_->activeInHierarchy_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    }
    // A component switched off and on before its Start can be queued twice; RunStarts passes over
    // the second entry because started_ is set by then.
    if (!c->started_ && c->enabled_) pendingStart_.push_back(c);
}

void Scene::ActivateTree(GameObject* go) {
    // Index loop: Awake may add components.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        // An Awake or OnEnable may have deactivated the object; its remaining components then stay
        // asleep until it is activated again.
        if (!go->activeInHierarchy_) return;
        CallAwakeEnable(go->components_[i].get());
    }
}

void Scene::DeactivateTree(GameObject* go) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        StopRoutinesOf(c);
        // Pairs each OnDisable with an earlier OnEnable, so a component that was never enabled
        // gets neither.
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
}

// Shared by the whole recursion: map leads from each original object, transform and component to
// its copy, and made lists the copied objects with parents before their children.
struct Scene::CloneState {
    std::unordered_map<const Object*, Object*> map;
    std::vector<GameObject*> made;
};

// Copies one object and then, recursively, its children. Nothing wakes here; Instantiate remaps
// the refs and lifts the template state once the full tree is there.
GameObject* Scene::CloneTree(const GameObject* src, Transform* parent, CloneState& st_) {
    auto& map = st_.map;
    auto& made = st_.made;
    GameObject* go = CreateObject(src->name(), nullptr);
    // Created inert: hooks run once the whole tree exists and refs are remapped.
    go->SetTemplate(true);
    go->set_tag(src->tag());
    go->set_layer(src->layer());
    if (!src->activeSelf()) go->SetActive(false);
    map[src] = go;
    map[src->transform()] = go->transform();
    Transform* t = go->transform();
    const Transform* st = src->transform();
    t->SetLocalPosition(st->localPosition());
    t->SetLocalRotation(st->localRotation());
    t->SetLocalScale(st->localScale());
    if (parent) t->SetParent(parent, false);
    made.push_back(go);
    // Index 0 is the transform, which CreateObject already made and the lines above filled in.
    for (size_t i = 1; i < src->components().size(); ++i) {
        const Component* sc = src->components()[i].get();
        if (sc->gameObject() != src) continue;
        std::unique_ptr<Component> c = sc->CloneComponent();
        map[sc] = c.get();
        go->AttachComponent(std::move(c));  // inert object: no hooks yet
    }
    for (Transform* ch : st->children()) CloneTree(ch->gameObject(), t, st_);
    return go;
}

// Works in phases: copy the tree inert, remap refs, place the root, call OnCloned throughout, and
// only then let the hooks run. Awake can therefore rely on final placement and on refs into the
// copy.
GameObject* Scene::Instantiate(const GameObject* original, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: the object to copy is null");
        return nullptr;
    }
    CloneState state;
    // Opened before the first component is cloned and closed with the complete map, because a ref
    // may point to an object that is copied later in the walk.
    detail::RefFixups* fix = detail::BeginRefFixups();
    GameObject* root = CloneTree(original, nullptr, state);
    detail::EndRefFixups(fix, state.map);
    auto& made = state.made;
    // The copy root stays active-self as the original was; a template root's copy is live.
    // World placement as given; the local scale is kept, so a copy under a parent takes its scale.
    if (parent) root->transform()->SetParent(parent, false);
    root->transform()->SetPositionAndRotation(position, rotation);
    for (GameObject* go : made)
        for (auto& c : go->components_) c->OnCloned();
    // Clears the flag directly on the descendants, without a refresh. The root is still a template
    // at this point, and lifting it below activates the tree in one go.
    for (GameObject* go : made)
        if (go != root) go->template_ = false;
    root->template_ = false;
    root->SetTemplate(true);  // normalise, then lift: RefreshActive runs the hooks top-down
    root->SetTemplate(false);
    return root;
}

GameObject* Scene::Instantiate(const GameObject* original, Transform* parent) {
    // A null original goes to the other overload just for its error message and null result; the
    // placement passed along is not used.
    if (!original) return Instantiate(original, Vector3(0), kIdentityRotation, parent);
    const Transform* t = original->transform();
    return Instantiate(original, t->position(), t->rotation(), parent);
}

// Queues the object for ProcessDestroys. A delay is measured on the scaled clock: asked for at
// time 10 with 2 seconds, it falls due in the first tick whose time reaches 12. Until then
// destroyPending_ stays false, so searches still find the object and an immediate Destroy can
// overtake the delay.
void Scene::Destroy(GameObject* obj, float delaySeconds) {
    if (!obj || obj->destroyPending_) return;
    if (delaySeconds > 0) {
        delayedDestroy_.push_back({Ref<GameObject>(obj), Time::time + delaySeconds});
        return;
    }
    obj->destroyPending_ = true;
    pendingDestroy_.push_back(Ref<GameObject>(obj));
}

void Scene::Destroy(Component* c) {
    // A transform cannot be removed by itself, since every object relies on having one.
    if (!c || c->destroyed_ || dynamic_cast<Transform*>(c)) return;
    pendingComponentDestroy_.push_back(Ref<Component>(c));
}

// Tears down an object and everything below it at once, then frees it. Each child unlinks itself
// from its parent in its own call, which is what ends the loop over children.
void Scene::DestroyNow(GameObject* go) {
    // Children first so that parents see a consistent (childless) state in OnDestroy.
    while (!go->transform_->children_.empty()) DestroyNow(go->transform_->children_.back()->gameObject());
    // A separate pass, so that all components have had OnDisable before the first OnDestroy runs.
    for (auto& c : go->components_) {
        StopRoutinesOf(c.get());
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    for (auto& c : go->components_) {
        // A component that never woke gets no OnDestroy, matching the Awake it did not have.
        if (c->awoken_ && !c->destroyed_) c->OnDestroy();
        c->destroyed_ = true;
    }
    if (physics_) physics_->OnObjectDestroyed(go);
    if (Transform* p = go->transform_->parent_) p->RemoveChildInternal(go->transform_);
    go->transform_->parent_ = nullptr;
    // Only woken components that have not started can wait in the start queue; skipping the rest keeps
    // tearing down a large level linear.
    for (auto& c : go->components_)
        if (c->awoken_ && !c->started_)
            std::replace(pendingStart_.begin(), pendingStart_.end(), c.get(), (Component*)nullptr);
    // Swap-remove from the object list.
    const size_t idx = go->sceneIndex_;
    DEMOLAB_ASSERT(idx < objects_.size() && objects_[idx] == go, "an object missing from its scene's list");
    if (idx < objects_.size() && objects_[idx] == go) {
        // With five objects and idx 1, the object at 4 moves to 1, takes index 1, and bit 1 copies
        // its active state; bit 4 is then cleared. Clearing comes second so that removing the last
        // object, where both indices are the same, also ends with the bit off.
        objects_[idx] = objects_.back();
        objects_[idx]->sceneIndex_ = idx;
        SetLive(idx, objects_[idx]->activeInHierarchy_);
        SetLive(objects_.size() - 1, false);
        objects_.pop_back();
    }
    delete go;
}

// Does not wait for the end of the frame: the object and its children are freed on return, so the
// caller must not use pointers to them afterwards.
void Scene::DestroyImmediate(GameObject* obj) {
    if (!obj) return;
    DestroyNow(obj);
}

// Carries out the queued destruction. Delayed entries that are due pass through Destroy into
// pendingDestroy_, so they are handled in this same call.
void Scene::ProcessDestroys() {
    // The index moves on only when an entry stays, as an erase shifts the next one into its place.
    for (size_t i = 0; i < delayedDestroy_.size();) {
        if (!delayedDestroy_[i].obj) {
            delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<long>(i));
        } else if (Time::time >= delayedDestroy_[i].at) {
            Destroy(delayedDestroy_[i].obj.get());
            delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Destroying may request more destruction (OnDestroy hooks); loop until settled.
    while (!pendingComponentDestroy_.empty() || !pendingDestroy_.empty()) {
        // The queue is moved out before the walk, so requests made by hooks land in the emptied
        // member and are picked up by the next round.
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            GameObject* go = c->gameObject_;
            // The same component may have been queued more than once, or freed along with its
            // object.
            if (!go || c->destroyed_) continue;
            auto it = std::find_if(go->components_.begin(), go->components_.end(),
                                   [c](auto& u) { return u.get() == c; });
            if (it == go->components_.end()) continue;
            StopRoutinesOf(c);
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
            // Blanked instead of erased, so that the positions RunStarts goes by do not shift.
            std::replace(pendingStart_.begin(), pendingStart_.end(), c, (Component*)nullptr);
            go->components_.erase(it);
        }
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& ref : objs)
            if (GameObject* go = ref.get()) DestroyNow(go);  // null: freed with an earlier parent
    }
}

void Scene::DestroyAll() {
    inDestroyAll_ = true;
    for (auto& r : routines_)
        if (r.handle && !r.running) {
            r.handle.destroy();
            r.handle = nullptr;
        }
    routines_.clear();
    // Roots are collected first because DestroyNow reorders objects_ as it removes. Refs are kept,
    // since one root's hooks may free another.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* go : objects_)
        if (!go->transform_->parent_) roots.push_back(go);
    for (auto& r : roots)
        if (r) DestroyNow(r.get());
    objects_.clear();
    liveBits_.clear();
    pendingDestroy_.clear();
    pendingComponentDestroy_.clear();
    delayedDestroy_.clear();
    pendingStart_.clear();
    inDestroyAll_ = false;
}

// Returns the first match in list order. Removal moves the last object into the gap, so among
// equal names this need not be the oldest.
GameObject* Scene::Find(std::string_view name) const {
    for (GameObject* go : objects_)
        if (go->activeInHierarchy_ && !go->destroyPending_ && go->name_ == name) return go;
    return nullptr;
}

void Scene::NotifyApplicationQuit() {
    // A snapshot of refs, because a quit handler may create or destroy objects. Inactive objects
    // are included, as long as the component has woken.
    std::vector<Ref<Component>> all;
    for (GameObject* go : objects_)
        for (auto& c : go->components_) all.push_back(c.get());
    for (auto& c : all)
        if (c && c->awoken_) c->OnApplicationQuit();
}

// ---------------------------------------------------------------- routines

void Routine::promise_type::unhandled_exception() {
    Log::Error("A routine threw an exception; it was stopped");
    // ResumeRoutine takes a routine with no wait set as finished and frees it.
    wait = WaitKind::None;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

namespace detail {
// Records what a routine waits for. The frame number keeps timed and next-frame waits from
// resuming in the frame they began, so even a wait of 0 seconds lasts until the next frame. At
// time 5, a wait of 0.5 sets until to 5.5.
void SetWait(Routine::promise_type& p, WaitKind kind, double amount) {
    p.wait = kind;
    p.sinceFrame = Time::frameCount;
    if (kind == WaitKind::Seconds) p.until = Time::time + amount;
    if (kind == WaitKind::SecondsRealtime) p.until = Time::unscaledTime + amount;
}
}  // namespace detail

bool RoutineHandle::IsRunning() const {
    // Inside a routine the scene resuming it is asked, even if another one is current, because ids
    // are counted per scene. Id 0 is never handed out.
    Scene* s = g_routineScene ? g_routineScene : Scene::Current();
    return id_ != 0 && s && s->IsRoutineRunning(id_);
}

// Takes over the coroutine frame from r. The routine may already be finished when the handle is
// returned, if it never waits.
RoutineHandle Scene::StartRoutine(Component* owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return {};
    const uint64_t id = nextRoutineId_++;
    routines_.push_back({id, owner, h});
    if (owner) ++owner->routineCount_;
    // Runs at once up to its first wait, like the engine's own routines.
    ResumeRoutine(routines_.back());
    return RoutineHandle(id);
}

// Runs a routine to its next wait and frees it if it ended. The id and handle are copied first,
// and the entry is looked up again afterwards, because routines started meanwhile can reallocate
// routines_.
void Scene::ResumeRoutine(RoutineEntry& entry) {
    const uint64_t id = entry.id;
    Routine::Handle h = entry.handle;
    entry.running = true;
    // Cleared so that a wait found after the resume was set during it.
    h.promise().wait = WaitKind::None;
    Scene* prev = g_routineScene;
    g_routineScene = this;
    h.resume();  // may start or stop routines: `entry` may be invalid afterwards
    g_routineScene = prev;
    auto it =
        std::find_if(routines_.begin(), routines_.end(), [id](const RoutineEntry& e) { return e.id == id; });
    if (it == routines_.end()) return;
    it->running = false;
    // A routine stopped while it was running is freed here, once control has left it.
    if (h.done() || it->stopped || h.promise().wait == WaitKind::None) {
        h.destroy();
        it->handle = nullptr;
        // The entry stays in the list, marked done, until PruneRoutines, so indices held by
        // ResumeWhere remain valid.
        it->done = true;
        if (it->owner) --it->owner->routineCount_;
    }
}

// A suspended routine is freed at once; a running one, such as a routine stopping itself, is only
// marked and runs on to its next suspension.
void Scene::StopRoutine(uint64_t id) {
    for (auto& e : routines_)
        if (e.id == id && !e.done) {
            e.stopped = true;
            if (!e.running) {
                e.handle.destroy();
                e.handle = nullptr;
                e.done = true;
                if (e.owner) --e.owner->routineCount_;
            }
        }
}

// The owner's count spares a walk over the list when it has no routines. A null owner selects the
// routines started without one.
void Scene::StopRoutinesOf(const Component* owner) {
    if (owner && owner->routineCount_ == 0) return;
    for (auto& e : routines_)
        if (e.owner == owner && !e.done) StopRoutine(e.id);
}

// An id that is no longer listed counts as finished, since done entries get pruned.
bool Scene::IsRoutineRunning(uint64_t id) const {
    for (auto& e : routines_)
        if (e.id == id) return !e.done;
    return false;
}

size_t Scene::RunningRoutineCount() const {
    size_t n = 0;
    for (auto& e : routines_) n += e.done ? 0 : 1;
    return n;
}

// Resumes the routines due at one point of the frame. Apart from EndOfFrame and FixedUpdate, all
// kinds of wait are checked in the NextFrame pass.
void Scene::ResumeWhere(WaitKind kind) {
    // Only routines present now; ones started while resuming wait for their own turn.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        RoutineEntry& e = routines_[i];
        if (e.done || e.running || !e.handle) continue;
        auto& p = e.handle.promise();
        bool due = false;
        switch (p.wait) {
            case WaitKind::Seconds:
                due = kind == WaitKind::NextFrame && p.sinceFrame < Time::frameCount && Time::time >= p.until;
                break;
            case WaitKind::SecondsRealtime:
                due = kind == WaitKind::NextFrame && p.sinceFrame < Time::frameCount &&
                      Time::unscaledTime >= p.until;
                break;
            case WaitKind::NextFrame:
                due = kind == WaitKind::NextFrame && p.sinceFrame < Time::frameCount;
                break;
            case WaitKind::Routine:
                // Has no frame check, so a waiter later in the list can go on in the same pass in
                // which the awaited routine ends.
                due = kind == WaitKind::NextFrame && !IsRoutineRunning(p.awaited);
                break;
            case WaitKind::Until:
                due = kind == WaitKind::NextFrame && p.predicate && p.predicate(p.predicateCtx);
                break;
            case WaitKind::EndOfFrame:
                due = kind == WaitKind::EndOfFrame;
                break;
            case WaitKind::FixedUpdate:
                due = kind == WaitKind::FixedUpdate;
                break;
            case WaitKind::None:
                break;
        }
        if (due) ResumeRoutine(routines_[i]);
    }
}

// Called at the end of a tick, after the resume passes, because erasing shifts the indices they
// use.
void Scene::PruneRoutines() {
    std::erase_if(routines_, [](const RoutineEntry& e) { return e.done && !e.running; });
}

// ---------------------------------------------------------------- frame

void Scene::RunStarts() {
    // Starts may create components whose Start also runs in this pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        // Null entries were blanked by destruction.
        if (!c || c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    // Ones skipped (disabled, inactive) are queued again when they are enabled or activated.
    pendingStart_.clear();
}

void Scene::ForEachLiveComponent(void (Component::*hook)(), uint32_t hookBit) {
    // Objects in list order, as a walk over every object would visit them: an object made during
    // the walk waits for the next one; one (de)activated during it counts as it is when reached.
    const size_t n = objects_.size();
    // The end is the smaller of the starting count and the present size, since a hook may add
    // objects or remove them at once.
    for (size_t i = NextLive(0, n); i < n && i < objects_.size();
         i = NextLive(i + 1, std::min(n, objects_.size()))) {
        GameObject* go = objects_[i];
        DEMOLAB_ASSERT(go && go->scene_ == this && go->sceneIndex_ == i,
                       "the scene's object list out of step");
        DEMOLAB_ASSERT(go->activeInHierarchy_, "an inactive object on the walk's list");
        // By index, as a hook may add components. The active state is tested again for each one
        // because an earlier hook may have deactivated the object.
        for (size_t k = 0; k < go->components_.size(); ++k) {
            Component* c = go->components_[k].get();
            DEMOLAB_ASSERT(c && c->gameObject() == go, "a null or foreign component in an object's list");
            // A type that does not override the hook has nothing to do in it.
            if ((c->hooks_ & hookBit) && c->enabled_ && c->started_ && !c->destroyed_ &&
                go->activeInHierarchy_)
                (c->*hook)();
        }
    }
}

// Within the step deltaTime holds dt, so code shared with Update reads the right length; the
// frame's value is put back at the end.
void Scene::RunFixedStep(float dt) {
    Time::inFixedTimeStep = true;
    const float saved = Time::deltaTime;
    Time::deltaTime = dt;
    ForEachLiveComponent(&Component::FixedUpdate, kHookFixedUpdate);
    if (physics_) {
        // Comes after FixedUpdate, so transforms moved there take part in this step.
        physics_->SyncTransforms();
        if (autoSimulation) physics_->Step(dt);
        physics_->DispatchCallbacks();
    }
    ResumeWhere(WaitKind::FixedUpdate);
    ++fixedSteps_;
    Time::deltaTime = saved;
    Time::inFixedTimeStep = false;
}

// Advances physics alone: no FixedUpdate, no routines, and the step count is unchanged.
void Scene::Simulate(float dt) {
    if (!physics_) return;
    physics_->SyncTransforms();
    physics_->Step(dt);
    physics_->DispatchCallbacks();
}

void Scene::Tick(float realDelta) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    Clock::duration rendering{};
    if (realDelta < 0) realDelta = 0;
    // Counted at the start, so a routine started between frames resumes in the very next one.
    ++Time::frameCount;
    Time::unscaledDeltaTime = realDelta;
    Time::unscaledTime += realDelta;
    // The cap applies before scaling: a 1 second hitch at timeScale 0.5 gives a deltaTime of 1/6,
    // while unscaledTime still advances by the full second.
    const float capped = realDelta < Time::maximumDeltaTime ? realDelta : Time::maximumDeltaTime;
    Time::deltaTime = capped * Time::timeScale;
    Time::time += Time::deltaTime;
    MainThread::RunPending();  // continuations posted by other threads

    // Before the fixed steps, because the hook walks leave out components that have not started.
    RunStarts();

    // Fixed steps in scaled time. The tolerance keeps float rounding from dropping a step.
    fixedAccumulator_ += Time::deltaTime;
    const double fdt = Time::fixedDeltaTime;
    if (fdt > 0) {
        int guard = 0;
        // With 0.02 steps, a 0.05 frame runs two and carries 0.01 over; the next such frame has
        // 0.06 and runs three. At most 64 steps run per frame, and the remainder stays in the
        // accumulator.
        while (fixedAccumulator_ + 1e-7 >= fdt && guard++ < 64) {
            fixedAccumulator_ -= fdt;
            Time::fixedTime += fdt;
            RunFixedStep(static_cast<float>(fdt));
        }
        // The tolerance can let a step run slightly early and leave a tiny negative rest.
        if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
    }

    // Catches components created during the fixed steps, so they start before this frame's Update.
    RunStarts();
    ForEachLiveComponent(&Component::Update, kHookUpdate);
    ResumeWhere(WaitKind::NextFrame);
    ForEachLiveComponent(&Component::LateUpdate, kHookLateUpdate);
    if (onRender) {
        const Clock::time_point r = Clock::now();
        onRender();
        rendering = Clock::now() - r;
    }
    ResumeWhere(WaitKind::EndOfFrame);
    // Last, so an object given to Destroy during Update still gets LateUpdate and is there for
    // rendering.
    ProcessDestroys();
    PruneRoutines();
    lastTickSeconds_ = std::chrono::duration<double>(Clock::now() - began - rendering).count();
}

// These shorthands dereference the current scene, so one must exist when they are called.
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return Scene::Current()->Instantiate(original, position, rotation, parent);
}
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    return Scene::Current()->Instantiate(original, parent);
}
void Destroy(GameObject* obj, float delaySeconds) {
    Scene::Current()->Destroy(obj, delaySeconds);
}
void Destroy(Component* c) {
    Scene::Current()->Destroy(c);
}

}  // namespace demolab
