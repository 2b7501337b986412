/*
 * Converts event payloads between the game's value types and the wire's one element at a time, so
 * order and count survive the trip both ways. ToWire and FromWire mirror each other and have to
 * change together when a value type is added. The other helpers turn a missing key, a wrong type
 * or an absent object into an empty result or no action.
 */
#include "multiplayer/NetValues.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace demolab {

net::Payload ToWire(const NetPayload& payload) {
    net::Payload out;
    out.reserve(payload.size());
    for (const NetValue& v : payload) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // Vectors and rotations have their own wire structs; integers, flags and texts go
                // through the last branch as they are.
                if constexpr (std::is_same_v<T, Vector3>)
                    out.emplace_back(net::Vec3{x.x, x.y, x.z});
                else if constexpr (std::is_same_v<T, Quaternion>)
                    out.emplace_back(net::Quat{x.x, x.y, x.z, x.w});
                else
                    out.emplace_back(x);
            },
            v);
    }
    return out;
}

NetPayload FromWire(const net::Payload& payload) {
    NetPayload out;
    out.reserve(payload.size());
    for (const net::Value& v : payload) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // The component order differs on the two sides: the wire lists w last, the
                // Quaternion constructor takes it first. No rotation is (1, 0, 0, 0) to the
                // constructor and {0, 0, 0, 1} on the wire.
                if constexpr (std::is_same_v<T, net::Vec3>)
                    out.emplace_back(Vector3(x.x, x.y, x.z));
                else if constexpr (std::is_same_v<T, net::Quat>)
                    out.emplace_back(Quaternion(x.w, x.x, x.y, x.z));
                else
                    out.emplace_back(x);
            },
            v);
    }
    return out;
}

std::optional<std::string> TextProperty(const net::PropertyTable& table, const std::string& key) {
    auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    // get_if gives null for another type, so a number under the key reads as absent and does not
    // throw.
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

std::string ValueText(const NetValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>)
                return x;
            else if constexpr (std::is_same_v<T, bool>)
                return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, int32_t>)
                return std::to_string(x);
            else
                return "(vector)";
        },
        v);
}

void WriteLabel(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

void ShowObject(const Ref<GameObject>& obj, bool shown) {
    if (GameObject* go = obj.get()) go->SetActive(shown);
}

}  // namespace demolab
