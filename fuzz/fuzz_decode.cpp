// libFuzzer target for the room service's message decoder: any bytes, from either side, must be
// refused or decoded without a crash, a hang or a large allocation, and what decodes must encode
// back to bytes that decode again.
#include <cstdint>
#include <cstdlib>

#include "platform/net/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace demolab::net;
    for (Sender from : {Sender::Client, Sender::Server}) {
        Decoded d = Decode(data, size, from);
        if (!d.message) continue;
        const std::vector<uint8_t> again = Encode(*d.message);
        Decoded back = Decode(again.data(), again.size(), from);
        if (!back.message || TypeOf(*back.message) != TypeOf(*d.message)) std::abort();
    }
    return 0;
}
