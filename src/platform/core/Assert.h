#pragma once
// Checks for broken invariants of the engine itself: a null in a list that must hold none, a stale
// handle used, a record whose owner is gone. They stop the program in debug and sanitizer builds and
// compile to nothing in Release (the condition is not evaluated there).
// Bad data from outside (a content file, a scenario, a network message) is never asserted: it is
// reported with where it came from and survived.

#if !defined(NDEBUG) || defined(DEMOLAB_SANITIZE)
#define DEMOLAB_ASSERTS 1
#else
#define DEMOLAB_ASSERTS 0
#endif

namespace demolab::detail {
// Prints "Broken invariant: <what> (<condition>) at <file>:<line>" to stderr and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* what, const char* file, int line);
}  // namespace demolab::detail

#if DEMOLAB_ASSERTS
#define DEMOLAB_ASSERT(cond, what) \
    ((cond) ? void(0) : ::demolab::detail::AssertFailed(#cond, what, __FILE__, __LINE__))
#else
// sizeof keeps the names in the condition used without evaluating anything.
#define DEMOLAB_ASSERT(cond, what) ((void)sizeof(!(cond)))
#endif
