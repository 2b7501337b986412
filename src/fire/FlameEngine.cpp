#include "fire/FlameEngine.h"

namespace demolab {

FlameEngine* FlameEngine::instance = nullptr;

}  // namespace demolab
