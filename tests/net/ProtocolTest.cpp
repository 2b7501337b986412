// The wire format: every message round-trips, and the decoder refuses what breaks a schema before
// anything is used.
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "platform/net/Protocol.h"

namespace demolab::net {
namespace {

// Valid messages go through Encode and back through Decode, which is told which side sent them and
// returns either a message or an error text. Bytes that Encode would not produce are packed by
// hand with Raw and given to Decode directly. On the wire a message is a msgpack array with the
// type number first and the fields after it. The tests cover both directions, broken structure,
// values just past the limits, and the largest message those limits allow. The validators for
// names and property tables are also called on their own.
Decoded RoundTrip(const Message& m, Sender from) {
    const std::vector<uint8_t> bytes = Encode(m);
    return Decode(bytes.data(), bytes.size(), from);
}

// Raw msgpack built by hand, as a broken or hostile peer would send it.
template <class F>
std::vector<uint8_t> Raw(F&& write) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> p(buffer);
    write(p);
    // The bytes are copied out because the buffer dies with this function; the casts only turn its
    // char data into the unsigned bytes Decode takes.
    return {reinterpret_cast<const uint8_t*>(buffer.data()),
            reinterpret_cast<const uint8_t*>(buffer.data()) + buffer.size()};
}

TEST(NetProtocol, EveryPayloadTypeRoundTrips) {
    // One value of each payload type in a single event. The last is the smallest 32-bit integer,
    // written as a subtraction because 2147483648 alone does not fit an int.
    msg::RaiseEvent shot{3,
                         0,
                         {int32_t{2}, Vec3{1.5f, -2.f, 3.25f}, Quat{0.f, 0.7071f, 0.f, 0.7071f}, true,
                          std::string("text"), int32_t{-2147483647 - 1}}};
    Decoded d = RoundTrip(shot, Sender::Client);
    ASSERT_TRUE(d.message) << d.error;
    const auto& got = std::get<msg::RaiseEvent>(*d.message);
    EXPECT_EQ(got.code, 3);
    EXPECT_EQ(got.payload, shot.payload);
}

TEST(NetProtocol, RoomMessagesRoundTrip) {
    msg::CreateRoom create;
    create.name = "Room 1";
    // Text and bool values are mixed, and only two of the three keys are lobby keys, so both lists
    // have to survive separately.
    create.options.properties = {{"mk", std::string("0/0/0")}, {"gm", std::string("Coop")}, {"sb", true}};
    create.options.lobbyKeys = {"mk", "gm"};
    Decoded d = RoundTrip(create, Sender::Client);
    ASSERT_TRUE(d.message) << d.error;
    EXPECT_EQ(std::get<msg::CreateRoom>(*d.message).options.properties, create.options.properties);

    msg::Joined joined;
    joined.name = "Room 1";
    // One player has a property and the other has none, so an empty table is covered too.
    joined.players = {{1, "Ann", {{"Weaponry", std::string("x")}}}, {2, "Bob", {}}};
    joined.objects = {{7, 1, "Player", {1, 2, 3}, {}}};
    d = RoundTrip(joined, Sender::Server);
    ASSERT_TRUE(d.message) << d.error;
    const auto& j = std::get<msg::Joined>(*d.message);
    ASSERT_EQ(j.players.size(), 2u);
    EXPECT_EQ(j.players[0].properties, joined.players[0].properties);
    EXPECT_EQ(j.objects[0].position, (Vec3{1, 2, 3}));
}

// Each side accepts only the other side's types: a client cannot pose as the server.
TEST(NetProtocol, DirectionIsChecked) {
    // Event comes only from the server and Hello only from a client, so each is refused when the
    // sender is swapped. Pose travels both ways.
    EXPECT_FALSE(RoundTrip(msg::Event{1, 1, {}}, Sender::Client).message);
    EXPECT_FALSE(RoundTrip(msg::Hello{}, Sender::Server).message);
    EXPECT_TRUE(RoundTrip(msg::Pose{1, {}, {}}, Sender::Client).message);
    EXPECT_TRUE(RoundTrip(msg::Pose{1, {}, {}}, Sender::Server).message);
}

TEST(NetProtocol, MalformedMessagesAreRefused) {
    using P = msgpack::packer<msgpack::sbuffer>;
    // One character past the limit, the smallest text that must be refused.
    const std::string longText(limits::kMaxText + 1, 'x');
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Apart from the first few, each case is well-formed msgpack with a single thing wrong, so a
    // refusal points at the rule named in its label.
    const Case cases[] = {
        {"not msgpack", {0xc1}},
        {"truncated", {0x93, 0x09}},
        {"trailing bytes",
         [] {
             // JoinLobby is valid by itself; the extra zero shows that Decode must account for the
             // whole buffer and not stop after the first value.
             auto b = Encode(msg::JoinLobby{});
             b.push_back(0);
             return b;
         }()},
        {"not an array", Raw([](P& p) { p.pack(7); })},
        {"empty array", Raw([](P& p) { p.pack_array(0); })},
        {"unknown type", Raw([](P& p) { p.pack_array(1), p.pack(200); })},
        {"too few fields", Raw([](P& p) { p.pack_array(2), p.pack(int(MsgType::Hello)), p.pack(1); })},
        {"too many fields", Raw([](P& p) { p.pack_array(2), p.pack(int(MsgType::JoinLobby)), p.pack(1); })},
        {"text where an int goes", Raw([](P& p) {
             // The count of 4 is right for Hello, the type and three fields, so only the text in
             // place of the first number is wrong.
             p.pack_array(4), p.pack(int(MsgType::Hello)), p.pack("1"), p.pack("0.4"), p.pack("Ann");
         })},
        {"event code above a byte", Raw([](P& p) {
             // 256 is the first value that does not fit a byte; cut down to one it would pass as
             // code 0.
             p.pack_array(4), p.pack(int(MsgType::RaiseEvent)), p.pack(256), p.pack(0), p.pack_array(0);
         })},
        {"event target outside 0..1", Raw([](P& p) {
             // Code 3 is accepted in the round-trip test, which leaves the target of 2 as the only
             // fault.
             p.pack_array(4), p.pack(int(MsgType::RaiseEvent)), p.pack(3), p.pack(2), p.pack_array(0);
         })},
        {"payload not an array", Raw([](P& p) {
             p.pack_array(4), p.pack(int(MsgType::RaiseEvent)), p.pack(3), p.pack(0), p.pack(5);
         })},
        {"integer beyond 32 bits", Raw([](P& p) {
             // The shift is done in 64 bits because it would overflow an int. The result is a
             // valid msgpack integer but too wide for a payload value.
             p.pack_array(4), p.pack(int(MsgType::RaiseEvent)), p.pack(3), p.pack(0), p.pack_array(1),
                 p.pack(int64_t{1} << 40);
         })},
        {"vector of 2 floats", Raw([](P& p) {
             // A Vec3 travels as three floats and a Quat as four, so an array of two matches
             // neither.
             p.pack_array(4), p.pack(int(MsgType::RaiseEvent)), p.pack(3), p.pack(0), p.pack_array(1),
                 p.pack_array(2), p.pack(1.f), p.pack(2.f);
         })},
        {"vector with an int", Raw([](P& p) {
             // The length is right, but the middle element is packed as an integer, and elements
             // are not converted to float.
             p.pack_array(4), p.pack(int(MsgType::RaiseEvent)), p.pack(3), p.pack(0), p.pack_array(1),
                 p.pack_array(3), p.pack(1.f), p.pack(2), p.pack(3.f);
         })},
        {"NaN in a vector", Raw([](P& p) {
             // msgpack carries NaN like any other float, so the decoder has to check for it. The
             // rest of the pose is in order.
             p.pack_array(4), p.pack(int(MsgType::Pose)), p.pack(1), p.pack_array(3), p.pack(NAN),
                 p.pack(0.f), p.pack(0.f), p.pack_array(4), p.pack(0.f), p.pack(0.f), p.pack(0.f),
                 p.pack(1.f);
         })},
        {"a value of nil", Raw([](P& p) {
             p.pack_array(4), p.pack(int(MsgType::RaiseEvent)), p.pack(3), p.pack(0), p.pack_array(1),
                 p.pack_nil();
         })},
        {"too many values", Raw([](P& p) {
             // The loop runs to the limit inclusive and so writes exactly as many values as the
             // header announces; with fewer, the message would be refused as truncated instead.
             p.pack_array(4), p.pack(int(MsgType::RaiseEvent)), p.pack(3), p.pack(0);
             p.pack_array(limits::kMaxPayloadValues + 1);
             for (size_t i = 0; i <= limits::kMaxPayloadValues; ++i) p.pack(1);
         })},
        {"text too long", Raw([&](P& p) {
             p.pack_array(4), p.pack(int(MsgType::RaiseEvent)), p.pack(3), p.pack(0), p.pack_array(1),
                 p.pack(longText);
         })},
        {"nickname too long", Raw([](P& p) {
             p.pack_array(4), p.pack(int(MsgType::Hello)), p.pack(1), p.pack("0.4"),
                 p.pack(std::string(limits::kMaxNickname + 1, 'n'));
         })},
        {"property key not a text", Raw([](P& p) {
             // msgpack allows a map key of any type, so the text rule is the decoder's own.
             p.pack_array(2), p.pack(int(MsgType::SetRoomProps)), p.pack_map(1), p.pack(1), p.pack(1);
         })},
        {"repeated property key", Raw([](P& p) {
             // A msgpack map can repeat a key on the wire; it is refused here and neither value
             // wins.
             p.pack_array(2), p.pack(int(MsgType::SetRoomProps)), p.pack_map(2), p.pack("mk"), p.pack(1),
                 p.pack("mk"), p.pack(2);
         })},
        {"too many properties", Raw([](P& p) {
             // The keys k0, k1 and so on are all different, so the repeated-key rule cannot be
             // what refuses the table.
             p.pack_array(2), p.pack(int(MsgType::SetRoomProps)), p.pack_map(limits::kMaxProperties + 1);
             for (size_t i = 0; i <= limits::kMaxProperties; ++i) p.pack("k" + std::to_string(i)), p.pack(1);
         })},
        // A length prefix claiming four billion elements in a few bytes must not allocate them.
        {"hostile array length", {0xdd, 0xff, 0xff, 0xff, 0xff, 0x01}},
        {"deep nesting", std::vector<uint8_t>(200, 0x91)},
    };
    // Every case is decoded as coming from a client. A refusal must also give a reason, and the
    // label tells which case failed.
    for (const Case& c : cases) {
        Decoded d = Decode(c.bytes.data(), c.bytes.size(), Sender::Client);
        EXPECT_FALSE(d.message) << c.what;
        EXPECT_FALSE(d.error.empty()) << c.what;
    }
}

TEST(NetProtocol, OversizedMessageIsRefusedBeforeParsing) {
    // One byte over the client cap. The content does not matter, since the size is judged before
    // any parsing.
    std::vector<uint8_t> big(limits::kMaxClientMessageBytes + 1, 0x90);
    Decoded d = Decode(big.data(), big.size(), Sender::Client);
    EXPECT_FALSE(d.message);
    // The separate flag lets a caller tell an oversized message from a malformed one.
    EXPECT_TRUE(d.tooLarge);
    // The same size is fine from the server (its room lists are larger).
    msg::RoomList list;
    list.rooms.resize(200,
                      RoomInfo{"room", 1, 4, true, {{"mk", std::string("0/0/0")}}, "127.0.0.1:1", "0.4"});
    // Decoded as the server's message, so the client cap does not apply.
    Decoded fromServer = RoundTrip(list, Sender::Server);
    EXPECT_TRUE(fromServer.message) << fromServer.error;
}

// Whatever the limits allow must fit the size cap, or a valid client would be dropped.
TEST(NetProtocol, TheLargestValidClientMessageFits) {
    // Every part is filled to its limit: the name, the number of properties, each key and value,
    // and the lobby keys. Raising one of those limits without the size cap makes this test fail.
    msg::CreateRoom create;
    create.name = std::string(limits::kMaxRoomName, 'r');
    for (size_t i = 0; i < limits::kMaxProperties; ++i) {
        std::string key = std::to_string(i);
        // Pads the index to full key length, so 7 becomes 7kkk and so on. The leading digits keep
        // the keys distinct; equal keys would collapse into one entry and shrink the message.
        key.resize(limits::kMaxPropertyKey, 'k');
        create.options.properties[key] = std::string(limits::kMaxText, 't');
    }
    // The lobby keys are identical and match none of the properties, and the message is still
    // expected to decode.
    create.options.lobbyKeys.assign(limits::kMaxLobbyKeys, std::string(limits::kMaxPropertyKey, 'k'));
    Decoded d = RoundTrip(create, Sender::Client);
    EXPECT_TRUE(d.message) << d.error;
}

TEST(NetProtocol, NamesAndTables) {
    EXPECT_TRUE(NameValid("Room 1", limits::kMaxRoomName));
    // Emptiness, a line break and excess length are each enough to refuse a name; the 33
    // characters below lie past the room name limit.
    EXPECT_FALSE(NameValid("", limits::kMaxRoomName));
    EXPECT_FALSE(NameValid("two\nlines", limits::kMaxRoomName));
    EXPECT_FALSE(NameValid(std::string(33, 'r'), limits::kMaxRoomName));
    PropertyTable t;
    for (size_t i = 0; i < limits::kMaxProperties; ++i) t["k" + std::to_string(i)] = int32_t(1);
    // A table filled exactly to the limit passes, and the reason pointer may be null when the
    // caller does not want the text.
    EXPECT_TRUE(PropertiesValid(t, nullptr));
    // One entry over the limit, which must fail and fill in the reason.
    t["one more"] = true;
    std::string why;
    EXPECT_FALSE(PropertiesValid(t, &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace demolab::net
