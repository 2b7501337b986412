#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace demolab::detail {

void AssertFailed(const char* condition, const char* what, const char* file, int line) {
    // stderr, unbuffered and without the log's machinery: the state that failed may be the log's own.
    std::fprintf(stderr, "Broken invariant: %s (%s) at %s:%d\n", what, condition, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace demolab::detail
