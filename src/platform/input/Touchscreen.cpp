/*
 * Holds the shared Touchscreen, built on the first current() call.
 */
#include "platform/input/Touchscreen.h"

namespace demolab {

Touchscreen& Touchscreen::current() {
    static Touchscreen t;
    return t;
}

}  // namespace demolab
