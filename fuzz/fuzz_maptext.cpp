// libFuzzer target for the builder's map text reader (save slots, and pasted share codes with
// their trimming): any bytes must read without a crash, a hang or a blow-up, and every block it
// keeps must be usable.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/Catalogue.h"

using namespace demolab;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    for (bool stored : {true, false}) {
        // A paste goes through the share code's trimming first, as the builder's PASTE does.
        const std::string text = stored ? raw : TrimShareCode(raw);
        if (!stored && text.size() > raw.size()) abort();
        MapTextLimits limits;
        limits.materialCount = 10;
        limits.shapeCount = 4;   // the cube, the slab, the ramp and the column
        limits.maxBytes = 4096;  // small, so the refusal path is reached too
        limits.maxRecords = 200;
        limits.unparsableAsZero = stored;
        const MapTextRead r = ReadMapText(text, limits);
        if (!r.refused.empty() && (!r.blocks.empty() || r.skipped)) abort();
        if (r.blocks.size() > limits.maxRecords) abort();
        for (const BlockRecord& b : r.blocks)
            if (b.material < 0 || b.material >= 10 || b.shape < 0 || b.shape >= 4 || b.y < 1 || b.y > 200 ||
                b.x < -80 || b.x > 80 || b.z < -80 || b.z > 80)
                abort();
        // What was kept writes back as text that reads the same.
        if (r.refused.empty()) {
            const MapTextRead again = ReadMapText(WriteMapText(r.blocks), limits);
            if (again.blocks != r.blocks || again.skipped) abort();
        }
    }
    return 0;
}
