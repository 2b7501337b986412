/*
 * Translates messages to and from MessagePack. On the wire a message is one array: its type
 * number, then its fields in order. Each message type walks its own fields in a Fields method, and
 * three visitors share that walk: Encoder writes, Counter counts and DecoderVisitor reads and
 * checks. The order of calls in Fields is therefore the wire format for both directions. Decode
 * applies size, structure and sender checks before it reads any field, and gives back either a
 * message or an error text.
 */
#include "platform/net/Protocol.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include <msgpack.hpp>

namespace demolab::net {

// There is no default case, so compilers can warn about an unhandled cause; the last return serves
// numbers cast from outside the enum.
const char* CauseText(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "disconnected";
        case DisconnectCause::ServerLimitReached:
            return "server limit reached";
        case DisconnectCause::ProtocolError:
            return "protocol error";
        case DisconnectCause::MessageTooLarge:
            return "message too large";
        case DisconnectCause::RateLimited:
            return "too many messages";
        case DisconnectCause::OldProtocol:
            return "protocol version mismatch";
        case DisconnectCause::ServerShutdown:
            return "server shut down";
        case DisconnectCause::Timeout:
            return "timed out";
        case DisconnectCause::NoHello:
            return "no hello";
        case DisconnectCause::ConnectFailed:
            return "could not connect";
    }
    return "unknown cause";
}

// Codes 3 and 4 are left out, so this cannot be shortened to a range test.
bool IsMasterOnlyEvent(uint8_t code) {
    return code == 1 || code == 2 || code == 5 || code == 6 || code == 7 || code == 8;
}

namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

// Always a msgpack float32: the packer writes whole-numbered floats as integers, which would turn a
// vector (0, 1, 0) into a schema fault.
void PackFloat32(msgpack::sbuffer& out, float f) {
    // memcpy gets at the bits without breaking aliasing rules. MessagePack wants the high byte
    // first after the tag: 1.0f is 0x3f800000 and goes out as ca 3f 80 00 00.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const char bytes[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24),
                           static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                           static_cast<char>(bits)};
    out.write(bytes, sizeof bytes);
}

// Vectors and rotations carry no tag of their own: ReadValue tells them apart by array length, 3
// or 4, so another value type must not be written as an array of either length.
void PackValue(msgpack::sbuffer& out, const Value& value) {
    Packer p(out);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Vec3>) {
                p.pack_array(3);
                PackFloat32(out, v.x);
                PackFloat32(out, v.y);
                PackFloat32(out, v.z);
            } else if constexpr (std::is_same_v<T, Quat>) {
                p.pack_array(4);
                PackFloat32(out, v.x);
                PackFloat32(out, v.y);
                PackFloat32(out, v.z);
                PackFloat32(out, v.w);
            } else {
                p.pack(v);
            }
        },
        value);
}

// Writes the fields of a message in order.
struct Encoder {
    // The limit parameters are unnamed because Encoder enforces none of them; they are there so
    // that the same Fields call fits every visitor. Whoever fills a message has to keep within the
    // limits, or the receiver's Decode refuses it.
    msgpack::sbuffer& out;
    Packer p{out};
    void U8(const uint8_t& v, uint8_t = 255) { p.pack_uint8(v); }
    void U32(const uint32_t& v) { p.pack_uint32(v); }
    void I32(const int32_t& v) { p.pack_int32(v); }
    void Bool(const bool& v) { p.pack(v); }
    void Text(const std::string& s, size_t) { p.pack(s); }
    void Vector(const Vec3& v) { PackValue(out, v); }
    void Rotation(const Quat& q) { PackValue(out, q); }
    // Writes its own element count, so the whole payload is a single field of the message, as a
    // table or list is.
    void Values(const Payload& values) {
        p.pack_array(static_cast<uint32_t>(values.size()));
        for (const Value& v : values) PackValue(out, v);
    }
    void Props(const PropertyTable& table) {
        p.pack_map(static_cast<uint32_t>(table.size()));
        for (const auto& [k, v] : table) {
            p.pack(k);
            PackValue(out, v);
        }
    }
    void Texts(const std::vector<std::string>& texts, size_t, size_t) { p.pack(texts); }
    template <class T>
    void List(const std::vector<T>& items, size_t) {
        p.pack_array(static_cast<uint32_t>(items.size()));
        for (const T& item : items) {
            // Each record is an array of its own with its own count, which lets the decoder notice
            // a record with missing or extra fields.
            p.pack_array(FieldCount<T>());
            // Fields is not const because DecoderVisitor writes through it. Encoder takes its
            // arguments by const reference, so the item is not changed.
            const_cast<T&>(item).Fields(*this);
        }
    }
    void Counters(const std::map<std::string, int64_t>& counters, size_t) { p.pack(counters); }

    template <class T>
    static uint32_t FieldCount();
};

// Counts the fields of a schema without touching values.
struct Counter {
    // Has to offer the same calls as Encoder and DecoderVisitor; a new kind of field needs a
    // method in all three.
    uint32_t n = 0;
    void U8(uint8_t&, uint8_t = 255) { ++n; }
    void U32(uint32_t&) { ++n; }
    void I32(int32_t&) { ++n; }
    void Bool(bool&) { ++n; }
    void Text(std::string&, size_t) { ++n; }
    void Vector(Vec3&) { ++n; }
    void Rotation(Quat&) { ++n; }
    void Values(Payload&) { ++n; }
    void Props(PropertyTable&) { ++n; }
    void Texts(std::vector<std::string>&, size_t, size_t) { ++n; }
    template <class T>
    void List(std::vector<T>&, size_t) {
        // A list is one field however many records it holds. The fields inside a record are
        // counted separately, through FieldCount of the record's type.
        ++n;
    }
    void Counters(std::map<std::string, int64_t>&, size_t) { ++n; }
};

// Runs Fields on a default-built object, so a message or record must be default constructible and
// must visit the same number of fields whatever their values. A field that is visited only
// sometimes would make the written array length wrong.
template <class T>
uint32_t Encoder::FieldCount() {
    T probe;
    Counter c;
    probe.Fields(c);
    return c.n;
}

// The library keeps both float widths in f64. Integers are refused, which is why the writer uses
// PackFloat32. The range test matters for 64-bit input: 1e39 is finite as a double but too large
// for a float, so converting it would not give a usable number.
bool ReadFloat(const msgpack::object& o, float& out) {
    if (o.type != msgpack::type::FLOAT32 && o.type != msgpack::type::FLOAT64) return false;
    const double d = o.via.f64;
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Both bounds are inclusive and hi must not be negative. The result goes into out even when it is
// below lo, so use it only after a true return.
bool ReadInt(const msgpack::object& o, int64_t lo, int64_t hi, int64_t& out) {
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
        // Compared while still unsigned: 2^63 would turn negative when cast to int64_t and could
        // slip under the upper bound.
        if (o.via.u64 > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int64_t>(o.via.u64);
    } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
        out = o.via.i64;
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

// Reads the fields of a message in order from a msgpack array, stopping at the first fault.
struct DecoderVisitor {
    // Points into the unpacked message, so the handle in Decode must outlive the visitor.
    const msgpack::object* items = nullptr;
    uint32_t count = 0;
    uint32_t index = 0;
    // Empty while all is well. The first fault stays; later ones do not replace it.
    std::string error;

    bool ok() const { return error.empty(); }
    // Returns null once there is a fault, which turns the remaining field calls into no-ops. A
    // message's Fields can thus run straight through without checking between fields.
    const msgpack::object* Next() {
        if (!ok()) return nullptr;
        if (index >= count) {
            error = "too few fields";
            return nullptr;
        }
        // Moves on before the value is checked, so Fault counts from one: a bad first field after
        // the type number is reported as "field 1".
        return &items[index++];
    }
    void Fault(const char* what) {
        if (ok()) error = "field " + std::to_string(index) + ": " + what;
    }

    // A smaller max narrows the range for fields such as enums; on a fault v keeps its earlier
    // value.
    void U8(uint8_t& v, uint8_t max = 255) {
        int64_t n;
        if (const msgpack::object* o = Next()) {
            if (!ReadInt(*o, 0, max, n)) return Fault("expected a small unsigned integer");
            v = static_cast<uint8_t>(n);
        }
    }
    void U32(uint32_t& v) {
        int64_t n;
        if (const msgpack::object* o = Next()) {
            if (!ReadInt(*o, 0, std::numeric_limits<uint32_t>::max(), n))
                return Fault("expected an unsigned 32-bit integer");
            v = static_cast<uint32_t>(n);
        }
    }
    void I32(int32_t& v) {
        int64_t n;
        if (const msgpack::object* o = Next()) {
            if (!ReadInt(*o, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), n))
                return Fault("expected a 32-bit integer");
            v = static_cast<int32_t>(n);
        }
    }
    void Bool(bool& v) {
        if (const msgpack::object* o = Next()) {
            if (o->type != msgpack::type::BOOLEAN) return Fault("expected a boolean");
            v = o->via.boolean;
        }
    }
    // The limit is in bytes, not characters. The text is copied because the unpacked data is gone
    // once Decode returns. Faults are recorded here, so callers just stop on false.
    bool ReadText(const msgpack::object& o, size_t max, std::string& out) {
        if (o.type != msgpack::type::STR) {
            Fault("expected a text");
            return false;
        }
        if (o.via.str.size > max) {
            Fault("text too long");
            return false;
        }
        out.assign(o.via.str.ptr, o.via.str.size);
        return true;
    }
    void Text(std::string& s, size_t max) {
        if (const msgpack::object* o = Next()) ReadText(*o, max, s);
    }
    // Records no fault itself, so each caller can word its own. A bad later component leaves v
    // partly written, which does no harm because Decode discards the whole message.
    bool ReadVector(const msgpack::object& o, Vec3& v) {
        if (o.type != msgpack::type::ARRAY || o.via.array.size != 3) return false;
        const msgpack::object* e = o.via.array.ptr;
        return ReadFloat(e[0], v.x) && ReadFloat(e[1], v.y) && ReadFloat(e[2], v.z);
    }
    bool ReadRotation(const msgpack::object& o, Quat& q) {
        if (o.type != msgpack::type::ARRAY || o.via.array.size != 4) return false;
        const msgpack::object* e = o.via.array.ptr;
        return ReadFloat(e[0], q.x) && ReadFloat(e[1], q.y) && ReadFloat(e[2], q.z) && ReadFloat(e[3], q.w);
    }
    void Vector(Vec3& v) {
        if (const msgpack::object* o = Next())
            if (!ReadVector(*o, v)) Fault("expected a vector of 3 finite floats");
    }
    void Rotation(Quat& q) {
        if (const msgpack::object* o = Next())
            if (!ReadRotation(*o, q)) Fault("expected a quaternion of 4 finite floats");
    }
    // The MessagePack type selects the kind of value: integer, boolean, text, or an array of 3 or
    // 4 floats. A bare float has no case and is refused as an unknown type.
    bool ReadValue(const msgpack::object& o, Value& out) {
        switch (o.type) {
            case msgpack::type::POSITIVE_INTEGER:
            case msgpack::type::NEGATIVE_INTEGER: {
                int64_t n;
                // Values hold 32-bit integers, so 3000000000 is refused here instead of wrapping
                // to a negative number.
                if (!ReadInt(o, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                             n)) {
                    Fault("integer value outside 32 bits");
                    return false;
                }
                out = static_cast<int32_t>(n);
                return true;
            }
            case msgpack::type::BOOLEAN:
                out = o.via.boolean;
                return true;
            case msgpack::type::STR: {
                std::string s;
                if (!ReadText(o, limits::kMaxText, s)) return false;
                out = std::move(s);
                return true;
            }
            case msgpack::type::ARRAY:
                if (o.via.array.size == 3) {
                    Vec3 v;
                    if (ReadVector(o, v)) {
                        out = v;
                        return true;
                    }
                } else if (o.via.array.size == 4) {
                    Quat q;
                    if (ReadRotation(o, q)) {
                        out = q;
                        return true;
                    }
                }
                // Reached both for a wrong length and for an element that is not a finite float.
                Fault("an array value must be 3 or 4 finite floats");
                return false;
            default:
                Fault("value of an unknown type");
                return false;
        }
    }
    void Values(Payload& values) {
        const msgpack::object* o = Next();
        if (!o) return;
        if (o->type != msgpack::type::ARRAY) return Fault("expected an array of values");
        // Checked before the resize, so the sender's count cannot decide how much memory is taken.
        if (o->via.array.size > limits::kMaxPayloadValues) return Fault("too many values");
        values.resize(o->via.array.size);
        for (uint32_t i = 0; i < o->via.array.size; ++i)
            if (!ReadValue(o->via.array.ptr[i], values[i])) return;
    }
    void Props(PropertyTable& table) {
        const msgpack::object* o = Next();
        if (!o) return;
        if (o->type != msgpack::type::MAP) return Fault("expected a property table");
        if (o->via.map.size > limits::kMaxProperties) return Fault("too many properties");
        for (uint32_t i = 0; i < o->via.map.size; ++i) {
            const msgpack::object_kv& kv = o->via.map.ptr[i];
            std::string key;
            if (!ReadText(kv.key, limits::kMaxPropertyKey, key)) return;
            if (key.empty()) return Fault("empty property key");
            Value value;
            if (!ReadValue(kv.val, value)) return;
            // emplace leaves the table alone when the key is already there. Treating that as a
            // fault avoids having to choose which of two values counts.
            if (!table.emplace(std::move(key), std::move(value)).second)
                return Fault("repeated property key");
        }
    }
    void Texts(std::vector<std::string>& texts, size_t maxCount, size_t maxLen) {
        const msgpack::object* o = Next();
        if (!o) return;
        if (o->type != msgpack::type::ARRAY) return Fault("expected an array of texts");
        if (o->via.array.size > maxCount) return Fault("too many texts");
        texts.resize(o->via.array.size);
        for (uint32_t i = 0; i < o->via.array.size; ++i)
            if (!ReadText(o->via.array.ptr[i], maxLen, texts[i])) return;
    }
    template <class T>
    void List(std::vector<T>& items, size_t maxCount) {
        const msgpack::object* o = Next();
        if (!o) return;
        if (o->type != msgpack::type::ARRAY) return Fault("expected a list");
        if (o->via.array.size > maxCount) return Fault("list too long");
        items.resize(o->via.array.size);
        for (uint32_t i = 0; i < o->via.array.size; ++i) {
            const msgpack::object& e = o->via.array.ptr[i];
            if (e.type != msgpack::type::ARRAY) return Fault("expected a record");
            // A visitor of its own gives each record separate field numbers and a separate error.
            DecoderVisitor inner{e.via.array.ptr, e.via.array.size, 0, {}};
            items[i].Fields(inner);
            if (inner.ok() && inner.index != inner.count) inner.error = "too many fields";
            // Nests the texts: a bad second field in the third record of a message's first field
            // reads "field 1: record 2: field 2: ...", since records count from zero. Fault copies
            // the text before the temporary string ends.
            if (!inner.ok()) return Fault(("record " + std::to_string(i) + ": " + inner.error).c_str());
        }
    }
    void Counters(std::map<std::string, int64_t>& counters, size_t maxCount) {
        const msgpack::object* o = Next();
        if (!o) return;
        if (o->type != msgpack::type::MAP) return Fault("expected a counter table");
        if (o->via.map.size > maxCount) return Fault("too many counters");
        for (uint32_t i = 0; i < o->via.map.size; ++i) {
            std::string key;
            if (!ReadText(o->via.map.ptr[i].key, limits::kMaxPropertyKey, key)) return;
            int64_t n;
            if (!ReadInt(o->via.map.ptr[i].val, std::numeric_limits<int64_t>::min(),
                         std::numeric_limits<int64_t>::max(), n))
                return Fault("expected an integer counter");
            // A repeated name keeps the last value here, while Props refuses repeats.
            counters[key] = n;
        }
    }
};

// Tries each alternative of Message in turn, the recursion being unrolled at compile time, so a
// new message type is picked up by being in the variant. True means only that the type is known;
// whether the fields were good is in v.error, and out is set only if they were.
template <size_t I = 0>
bool DecodeAs(MsgType type, DecoderVisitor& v, std::optional<Message>& out) {
    if constexpr (I < std::variant_size_v<Message>) {
        using T = std::variant_alternative_t<I, Message>;
        if (T::kType == type) {
            T m;
            m.Fields(v);
            // Leftover elements are refused, so both sides must agree exactly on the field count.
            if (v.ok() && v.index != v.count) v.error = "too many fields";
            if (v.ok()) out = std::move(m);
            return true;
        }
        return DecodeAs<I + 1>(type, v, out);
    } else {
        return false;
    }
}

// Relies on the numbering: client messages come before Welcome, server messages from Welcome on. A
// new client message must get a lower number than Welcome, or Decode will refuse it on the server.
bool SentByClient(MsgType t) {
    return static_cast<uint8_t>(t) < static_cast<uint8_t>(MsgType::Welcome);
}

}  // namespace

Decoded Decode(const uint8_t* data, size_t size, Sender from) {
    Decoded result;
    const size_t maxBytes =
        from == Sender::Client ? limits::kMaxClientMessageBytes : limits::kMaxServerMessageBytes;
    if (size > maxBytes) {
        // Flagged separately from other errors, so a caller can tell an oversized message from a
        // malformed one.
        result.tooLarge = true;
        result.error = "message of " + std::to_string(size) + " bytes, above " + std::to_string(maxBytes);
        return result;
    }
    if (size == 0 || data == nullptr) {
        result.error = "empty message";
        return result;
    }
    // The parser's own bounds keep a hostile length prefix from allocating: no container may claim
    // more elements than the message has bytes, and nesting stays shallow.
    const size_t maxCount = std::min<size_t>(size, from == Sender::Client ? 64 : limits::kMaxListedRooms);
    // The limits are, in order: array elements, map entries, text bytes, binary bytes, extension
    // bytes and depth. Binary and extension data get zero because no field uses them. Depth 6
    // leaves room for a vector in a table in a record in a list in the message, which is 5.
    const msgpack::unpack_limit bounds(maxCount, std::min<size_t>(size, 64), size, 0, 0, 6);
    // Owns the memory behind every object read below, so it is declared outside the try block and
    // lives to the end of the function.
    msgpack::object_handle handle;
    try {
        size_t offset = 0;
        handle = msgpack::unpack(reinterpret_cast<const char*>(data), size, offset, nullptr, nullptr, bounds);
        // unpack stops after one complete object and leaves offset at its end, so anything short
        // of size means trailing data.
        if (offset != size) {
            result.error = "bytes after the message";
            return result;
        }
    } catch (const std::exception& e) {
        result.error = std::string("not msgpack: ") + e.what();
        return result;
    }
    const msgpack::object& root = handle.get();
    if (root.type != msgpack::type::ARRAY || root.via.array.size == 0) {
        result.error = "not a message array";
        return result;
    }
    int64_t typeNumber;
    if (!ReadInt(root.via.array.ptr[0], 0, 255, typeNumber)) {
        result.error = "bad message type";
        return result;
    }
    const auto type = static_cast<MsgType>(typeNumber);
    // A pose travels both ways; every other type has one sender.
    if (type != MsgType::Pose && SentByClient(type) != (from == Sender::Client)) {
        // For example, Counts from a client: SentByClient gives false while the sender is a
        // client, so the two differ and the message is refused before its fields are read.
        result.error = "message type " + std::to_string(typeNumber) + " not accepted from this side";
        return result;
    }
    // Skips the type number. The root was checked to be non-empty, so the count cannot wrap below
    // zero.
    DecoderVisitor visitor{root.via.array.ptr + 1, root.via.array.size - 1, 0, {}};
    if (!DecodeAs(type, visitor, result.message)) {
        result.error = "unknown message type " + std::to_string(typeNumber);
        return result;
    }
    if (!visitor.ok()) {
        // Keeps the rule that a result with an error carries no message.
        result.message.reset();
        result.error = std::string(TypeName(type)) + " " + visitor.error;
    }
    return result;
}

// Applies no limits of its own; property tables can be checked beforehand with PropertiesValid.
std::vector<uint8_t> Encode(const Message& message) {
    msgpack::sbuffer buffer;
    Packer p(buffer);
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            // One more than the fields, for the type number: a message with two fields is an array
            // of 3. The count has to match what Fields writes next, or the receiver cannot parse
            // the message.
            p.pack_array(1 + Encoder::FieldCount<T>());
            p.pack_uint8(static_cast<uint8_t>(T::kType));
            // Has its own packer on the same buffer. Packers only append, so its output follows
            // the type number directly.
            Encoder e{buffer};
            const_cast<T&>(m).Fields(e);
        },
        message);
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()),
                                reinterpret_cast<const uint8_t*>(buffer.data()) + buffer.size());
}

// kType belongs to the type, not the object, so this reads nothing from the message's fields.
MsgType TypeOf(const Message& message) {
    return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kType; }, message);
}

// Names for error texts, such as those Decode builds. A number outside the enum ends at "Unknown"
// instead of failing.
const char* TypeName(MsgType type) {
    switch (type) {
        case MsgType::Hello:
            return "Hello";
        case MsgType::JoinLobby:
            return "JoinLobby";
        case MsgType::CreateRoom:
            return "CreateRoom";
        case MsgType::JoinRoom:
            return "JoinRoom";
        case MsgType::LeaveRoom:
            return "LeaveRoom";
        case MsgType::SetRoomProps:
            return "SetRoomProps";
        case MsgType::SetRoomFlags:
            return "SetRoomFlags";
        case MsgType::SetPlayerProps:
            return "SetPlayerProps";
        case MsgType::RaiseEvent:
            return "RaiseEvent";
        case MsgType::CallMaster:
            return "CallMaster";
        case MsgType::Spawn:
            return "Spawn";
        case MsgType::Despawn:
            return "Despawn";
        case MsgType::Pose:
            return "Pose";
        case MsgType::StatsRequest:
            return "StatsRequest";
        case MsgType::Welcome:
            return "Welcome";
        case MsgType::Counts:
            return "Counts";
        case MsgType::RoomList:
            return "RoomList";
        case MsgType::Created:
            return "Created";
        case MsgType::CreateFailed:
            return "CreateFailed";
        case MsgType::Joined:
            return "Joined";
        case MsgType::JoinFailed:
            return "JoinFailed";
        case MsgType::Left:
            return "Left";
        case MsgType::PlayerEntered:
            return "PlayerEntered";
        case MsgType::PlayerLeft:
            return "PlayerLeft";
        case MsgType::MasterChanged:
            return "MasterChanged";
        case MsgType::RoomPropsChanged:
            return "RoomPropsChanged";
        case MsgType::RoomFlagsChanged:
            return "RoomFlagsChanged";
        case MsgType::PlayerPropsChanged:
            return "PlayerPropsChanged";
        case MsgType::Event:
            return "Event";
        case MsgType::RpcCall:
            return "RpcCall";
        case MsgType::Spawned:
            return "Spawned";
        case MsgType::Removed:
            return "Removed";
        case MsgType::Refused:
            return "Refused";
        case MsgType::Redirect:
            return "Redirect";
        case MsgType::Stats:
            return "Stats";
    }
    return "Unknown";
}

// Applies the count, key and text limits that DecoderVisitor enforces on arrival, so a table can
// be refused with a reason before it is sent. why may be null and is written only on failure;
// integers, booleans and vectors are not examined.
bool PropertiesValid(const PropertyTable& table, std::string* why) {
    if (table.size() > limits::kMaxProperties) {
        if (why) *why = "more than " + std::to_string(limits::kMaxProperties) + " properties";
        return false;
    }
    for (const auto& [key, value] : table) {
        if (key.empty() || key.size() > limits::kMaxPropertyKey) {
            if (why) *why = "a property key of " + std::to_string(key.size()) + " bytes";
            return false;
        }
        if (const std::string* s = std::get_if<std::string>(&value); s && s->size() > limits::kMaxText) {
            if (why) *why = "a text value above " + std::to_string(limits::kMaxText) + " bytes";
            return false;
        }
    }
    return true;
}

// The length is in bytes, so a two-byte UTF-8 letter counts twice. Control characters are refused.
// Reading through unsigned char matters: as a signed char, bytes from 0x80 up would be negative,
// fall below 0x20 and rule out accented letters.
bool NameValid(const std::string& name, size_t maxBytes) {
    if (name.empty() || name.size() > maxBytes) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace demolab::net
