/*
 * Defines the coroutine type and the waits it can co_await. Calling a function that returns
 * Routine creates a suspended frame, whose body starts at the first resume. A co_await that has to
 * wait stores its kind and data in the promise and suspends, handing control back to whoever
 * resumed it; the promise then records when to go on. Routine holds the coroutine handle and can
 * be moved but not copied, while RoutineHandle is a plain id that may be copied freely.
 */
#pragma once
// Stepped routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Routine Blink(Image* img) { for (;;) { img->enabled = !img->enabled; co_await WaitForSeconds(0.5f); } }
//   auto h = StartRoutine(Blink(img));
#include <coroutine>
#include <cstdint>

namespace demolab {

enum class WaitKind : uint8_t {
    None,
    Seconds,
    SecondsRealtime,
    NextFrame,
    EndOfFrame,
    FixedUpdate,
    // Goes with awaited in the promise, as Until does with predicate and predicateCtx.
    Routine,
    Until
};

class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    // Tells only that an id was given; a finished routine's handle is still valid() but converts
    // to false.
    bool valid() const { return id_ != 0; }
    bool IsRunning() const;  // false once finished or stopped
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;

  private:
    uint64_t id_ = 0;
};

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;      // clock value to wait for
        int sinceFrame = 0;    // frame the wait began in
        uint64_t awaited = 0;  // routine id for WaitKind::Routine
        bool (*predicate)(void*) = nullptr;
        void* predicateCtx = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the frame alive, so its handle can still be asked done();
        // the frame then has to be destroyed explicitly.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    // The source is emptied so that the two Routines do not both hold the frame.
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Gives up the handle without destroying the frame; the caller takes over that duty.
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

  private:
    Handle h_{};
};

namespace detail {
void SetWait(Routine::promise_type& p, WaitKind kind, double amount);
}

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    // Never ready, so even a wait of 0 seconds suspends.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SetWait(h.promise(), WaitKind::SecondsRealtime, seconds);
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), WaitKind::FixedUpdate, 0); }
    void await_resume() const noexcept {}
};

// Waits (checked once per frame, after Update) until another routine has finished or was stopped.
struct WaitForRoutine {
    RoutineHandle other;
    explicit WaitForRoutine(RoutineHandle h) : other(h) {}
    // A routine that has already finished is not waited for: the caller runs on without
    // suspending.
    bool await_ready() const noexcept { return !other.IsRunning(); }
    void await_suspend(Routine::Handle h) const {
        detail::SetWait(h.promise(), WaitKind::Routine, 0);
        // Written after SetWait, so nothing SetWait stores can replace it.
        h.promise().awaited = other.id();
    }
    void await_resume() const noexcept {}
};

// Waits (checked once per frame, after Update) until pred() is true. pred must outlive the wait.
template <class F>
struct WaitUntil {
    F pred;
    explicit WaitUntil(F f) : pred(std::move(f)) {}
    // Tests once at the co_await itself; if true, the routine goes on without suspending.
    bool await_ready() { return pred(); }
    void await_suspend(Routine::Handle h) {
        detail::SetWait(h.promise(), WaitKind::Until, 0);
        // A lambda without captures converts to a plain function pointer, so the promise can call
        // any F through void*.
        h.promise().predicate = [](void* c) { return (*static_cast<F*>(c))(); };
        // Points into this awaiter, which a co_await on a temporary keeps in the coroutine frame
        // until the wait completes.
        h.promise().predicateCtx = &pred;
    }
    void await_resume() const noexcept {}
};

}  // namespace demolab
