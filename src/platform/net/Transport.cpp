/*
 * Counts the users of the process-wide ENet library under one mutex, so that the first starts it
 * and the last stops it, and sends messages to peers. SendTo encodes a message and chooses its
 * delivery, then SendBytes wraps the bytes in a packet for the matching channel.
 */
#include <mutex>

#include "platform/net/EnetSupport.h"

namespace demolab::net {

namespace {
std::mutex gEnetMutex;
int gEnetUsers = 0;
bool gEnetOk = false;
}  // namespace

EnetLibrary::EnetLibrary() {
    std::lock_guard lock(gEnetMutex);
    // The count rises even when initialization fails, which keeps the destructor's decrement
    // paired; later users share that result until the count is back at 0.
    if (gEnetUsers++ == 0) gEnetOk = enet_initialize() == 0;
    ok_ = gEnetOk;
}

EnetLibrary::~EnetLibrary() {
    std::lock_guard lock(gEnetMutex);
    if (--gEnetUsers == 0 && gEnetOk) {
        enet_deinitialize();
        gEnetOk = false;
    }
}

void SendBytes(ENetPeer* peer, const void* data, size_t size, bool reliable) {
    // ENet copies the data here, so SendTo's local buffer may go away on return.
    ENetPacket* packet =
        enet_packet_create(data, size, reliable ? static_cast<enet_uint32>(ENET_PACKET_FLAG_RELIABLE) : 0u);
    if (!packet) return;
    // A packet ENet refuses (a peer that is going away) is ours to free.
    if (enet_peer_send(peer, reliable ? kReliableChannel : kPoseChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void SendTo(ENetPeer* peer, const Message& message) {
    const std::vector<uint8_t> bytes = Encode(message);
    SendBytes(peer, bytes.data(), bytes.size(), TypeOf(message) != MsgType::Pose);
}

std::string AddressText(const ENetAddress& address) {
    char host[64] = {};
    if (enet_address_get_host_ip(&address, host, sizeof host) != 0) return "?";
    return std::string(host) + ":" + std::to_string(address.port);
}

}  // namespace demolab::net
