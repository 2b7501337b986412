#pragma once
// The counters of one run (blasts, fire, charges, barrels, cascades, the tornado, scripted buys),
// for the runner's report and the benchmarks. One component on the scene, added by whoever runs
// it (the runner's session, a test, a benchmark): a new run counts from zero because its counters
// are new, and nothing resets them by hand. Each subsystem keeps its own counter struct and reaches
// it through the scene singleton:
//
//   if (BlastStats* s = RunStats::Find<BlastStats>()) ++s->explosions;
//
// Without a RunStats in the scene nothing is counted and the game plays the same.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace demolab {

class RunStats : public Component {
    DEMOLAB_COMPONENT(RunStats)
  public:
    static RunStats* instance;

    RunStats() = default;
    RunStats(const RunStats& o);  // a copy counts from zero
    ~RunStats() override;
    void Awake() override;
    void OnDestroy() override;

    // The counters of type T of the running scene (made, zeroed, on first use); null without a run.
    template <class T>
    static T* Find() {
        return instance ? &instance->Get<T>() : nullptr;
    }
    // This run's counters of type T, made on first use.
    template <class T>
    T& Get() {
        const size_t slot = SlotOf<T>();
        if (slot >= parts_.size()) parts_.resize(slot + 1);
        if (!parts_[slot]) parts_[slot] = std::make_shared<T>();
        return *static_cast<T*>(parts_[slot].get());
    }

  private:
    // One slot per counter type, numbered as the types are first used.
    static size_t NextSlot();
    template <class T>
    static size_t SlotOf() {
        static const size_t slot = NextSlot();
        return slot;
    }
    std::vector<std::shared_ptr<void>> parts_;  // by slot; shared_ptr<void> keeps each part's deleter
};

}  // namespace demolab
