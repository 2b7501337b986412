#pragma once
// Identity of scene objects and components, and weak generation-checked references.
// A Ref reads as null once its target has been destroyed, like an engine's "destroyed object == null".
#include <cstdint>
#include <string>
#include <vector>

namespace demolab {

class Object {
  public:
    Object();
    Object(const Object&);  // a copy is a new object with its own identity
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return gen_; }

    // Resolves a (slot, generation) pair; null when that object is gone.
    static Object* Resolve(uint32_t slot, uint32_t gen);
    static size_t LiveCount();

  private:
    uint32_t slot_;
    uint32_t gen_;
};

namespace detail {
// While a template is being copied, every Ref constructed is recorded so that refs pointing
// into the template can be redirected to the copy's counterparts afterwards.
struct RefFixups;
extern RefFixups* g_refFixups;  // scene work is single-threaded
void RecordRef(void* ref, uint32_t slot, uint32_t gen);
void ForgetRef(void* ref);
}  // namespace detail

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Assign(target); }
    Ref(const Ref& o) : slot_(o.slot_), gen_(o.gen_) {
        if (detail::g_refFixups) detail::RecordRef(this, slot_, gen_);
    }
    template <class U>
    Ref(const Ref<U>& o) {
        Assign(static_cast<T*>(o.get()));
    }
    Ref& operator=(const Ref& o) {
        slot_ = o.slot_;
        gen_ = o.gen_;
        if (detail::g_refFixups) detail::RecordRef(this, slot_, gen_);
        return *this;
    }
    Ref& operator=(T* target) {
        Assign(target);
        return *this;
    }
    ~Ref() {
        if (detail::g_refFixups) detail::ForgetRef(this);
    }

    T* get() const {
        if (slot_ == kNone) return nullptr;
        return static_cast<T*>(Object::Resolve(slot_, gen_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    // Used by template copying to redirect a reference.
    void Retarget(Object* o) {
        if (!o) {
            slot_ = kNone;
            gen_ = 0;
        } else {
            slot_ = o->slot();
            gen_ = o->generation();
        }
    }

  private:
    static constexpr uint32_t kNone = 0xffffffffu;
    void Assign(T* t) {
        if (t) {
            slot_ = t->slot();
            gen_ = t->generation();
        } else {
            slot_ = kNone;
            gen_ = 0;
        }
    }
    uint32_t slot_ = kNone;
    uint32_t gen_ = 0;
};

// Removes entries whose target is gone; lists of references tolerate dead entries otherwise.
template <class T>
void RemoveDead(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

}  // namespace demolab
