#pragma once
// ENet helpers shared by the client and the server (internal to platform/net: game code never sees
// ENet). Channel 0 is reliable and ordered (events, properties, room traffic), channel 1 unreliable
// sequenced (poses).
#include <enet/enet.h>

#include <string>

#include "platform/net/Protocol.h"

namespace demolab::net {

constexpr enet_uint8 kReliableChannel = 0;
constexpr enet_uint8 kPoseChannel = 1;
constexpr size_t kChannelCount = 2;
// ENet's own bound on a reassembled packet: above our message caps so that an oversized message
// still arrives whole and its sender is told why it is dropped, yet no peer can make us buffer
// megabytes.
constexpr size_t kEnetMaxPacketBytes = limits::kMaxServerMessageBytes + 4096;

// enet_initialize once per process, however many clients and servers run (threads included).
class EnetLibrary {
  public:
    EnetLibrary();
    ~EnetLibrary();
    EnetLibrary(const EnetLibrary&) = delete;
    EnetLibrary& operator=(const EnetLibrary&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

// Queues one message for the peer: poses unreliable on their channel, the rest reliable.
void SendTo(ENetPeer* peer, const Message& message);
void SendBytes(ENetPeer* peer, const void* data, size_t size, bool reliable);

// "a.b.c.d:port" of an ENet address.
std::string AddressText(const ENetAddress& address);

}  // namespace demolab::net
