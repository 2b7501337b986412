/*
 * Gives each Object a slot and a generation, which Ref stores instead of a pointer. Construction
 * takes a freed slot or appends one; destruction empties the slot and raises its generation, so
 * Resolve rejects old pairs even after reuse: (5, 1) stays null once slot 5 holds generation 2.
 * BeginRefFixups and EndRefFixups bracket a template copy, during which copied Refs are recorded
 * for redirecting.
 */
#include "platform/core/Object.h"

#include <unordered_map>

#include "platform/core/Assert.h"

namespace demolab {
namespace {
struct Slot {
    Object* obj = nullptr;
    uint32_t gen = 1;
};
std::vector<Slot>& Slots() {
    static std::vector<Slot> s;
    return s;
}
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> f;
    return f;
}
size_t g_live = 0;

uint32_t Acquire(Object* o) {
    auto& slots = Slots();
    auto& freeList = FreeSlots();
    ++g_live;
    if (!freeList.empty()) {
        uint32_t s = freeList.back();
        freeList.pop_back();
        DEMOLAB_ASSERT(!slots[s].obj, "a free object slot still holds an object");
        slots[s].obj = o;
        return s;
    }
    slots.push_back({o, 1});
    return static_cast<uint32_t>(slots.size() - 1);
}
}  // namespace

// slot_ is declared before gen_, so it is already set when gen_ reads the slot's generation.
Object::Object() : slot_(Acquire(this)), gen_(Slots()[slot_].gen) {}
Object::Object(const Object&) : Object() {}

Object::~Object() {
    auto& s = Slots()[slot_];
    DEMOLAB_ASSERT(s.obj == this && s.gen == gen_, "an object's slot holds another object");
    s.obj = nullptr;
    ++s.gen;  // every Ref to this object now resolves to null
    FreeSlots().push_back(slot_);
    --g_live;
}

Object* Object::Resolve(uint32_t slot, uint32_t gen) {
    auto& slots = Slots();
    if (slot >= slots.size()) return nullptr;
    const Slot& s = slots[slot];
    return s.gen == gen ? s.obj : nullptr;
}

size_t Object::LiveCount() {
    return g_live;
}

namespace detail {
struct RefFixups {
    std::unordered_map<void*, std::pair<uint32_t, uint32_t>> refs;
};
RefFixups* g_refFixups = nullptr;

void RecordRef(void* ref, uint32_t slot, uint32_t gen) {
    g_refFixups->refs[ref] = {slot, gen};
}
void ForgetRef(void* ref) {
    // A Ref that dies during the copy must leave the map, or EndRefFixups would write through its
    // old address.
    g_refFixups->refs.erase(ref);
}

// Used by Scene::Instantiate.
RefFixups* BeginRefFixups() {
    auto* f = new RefFixups();
    // One recording at a time: a second Begin before End would take over this pointer.
    g_refFixups = f;
    return f;
}
void EndRefFixups(RefFixups* f, const std::unordered_map<const Object*, Object*>& map) {
    g_refFixups = nullptr;
    for (auto& [refPtr, target] : f->refs) {
        Object* old = Object::Resolve(target.first, target.second);
        if (!old) continue;
        auto it = map.find(old);
        // Targets outside the template are not in the map, so the copy goes on pointing at the
        // same object.
        if (it == map.end()) continue;
        // Every Ref<T> has the same layout; Retarget only rewrites slot and generation.
        static_cast<Ref<Object>*>(refPtr)->Retarget(it->second);
    }
    delete f;
}
}  // namespace detail

}  // namespace demolab
