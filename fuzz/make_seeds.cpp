// Writes one encoded message of most kinds into the folder given, as the fuzzer's starting corpus.
#include <cstdio>
#include <string>

#include "platform/net/Protocol.h"

int main(int argc, char** argv) {
    using namespace demolab::net;
    // Without a folder argument nothing is written and the exit status is 2.
    if (argc < 2) return 2;
    // Text, bool and number values in one table, so a seed that carries it covers several kinds of
    // property value at once. CreateRoom, SetRoomProps, RoomList and Joined all reuse it.
    const PropertyTable props = {
        {"mk", std::string("0/0/0")}, {"gm", std::string("Coop")}, {"sb", true}, {"n", 7}};
    // Integers, a vector and a rotation in one payload, shared by the RaiseEvent and Event seeds.
    const Payload shot = {int32_t{2}, Vec3{1, 2, 3}, Quat{0, 0, 0, 1}, int32_t{1},
                          int32_t{2}, int32_t{3},    int32_t{4}};
    msg::CreateRoom create{"Room", {4, true, true, props, {"mk", "gm"}}};
    msg::Joined joined;
    joined.name = "Room";
    joined.properties = props;
    joined.players = {{1, "Ann", props}};
    joined.objects = {{1, 1, "Player", {1, 2, 3}, {}}};
    const Message seeds[] = {msg::Hello{1, "0.4", "Ann"},
                             create,
                             msg::JoinRoom{"Room"},
                             msg::SetRoomProps{props},
                             msg::RaiseEvent{3, 0, shot},
                             msg::CallMaster{"RPC_ReadyUp", {int32_t{1}, true}},
                             msg::Spawn{"Player", {1, 2, 3}, {}},
                             msg::Pose{1, {1, 2, 3}, {}},
                             msg::RoomList{{RoomInfo{"Room", 1, 4, true, props, "127.0.0.1:1", "0.4"}}},
                             joined,
                             msg::Event{1, 3, shot},
                             msg::Redirect{"Room", "127.0.0.1", 47810},
                             msg::Stats{{{"online", 3}}}};
    int i = 0;
    for (const Message& m : seeds) {
        const std::vector<uint8_t> bytes = Encode(m);
        // The number is the message's place in the array: seed_0 is Hello, seed_9 is Joined,
        // seed_12 is Stats. Inserting a message shifts the names after it.
        const std::string path = std::string(argv[1]) + "/seed_" + std::to_string(i++);
        // Binary mode keeps the encoded bytes unchanged, and a second run overwrites the earlier
        // seeds.
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    return 0;
}
