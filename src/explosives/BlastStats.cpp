#include "explosives/BlastStats.h"

namespace demolab {

BlastStats& BlastStats::Get() {
    static BlastStats stats;
    return stats;
}

}  // namespace demolab
