#pragma once
// Small helpers of the room code: payloads between the game's types and the wire's, reading
// properties by type, writing labels and showing objects that may be absent.
#include <optional>
#include <string>

#include "multiplayer/MultiplayerManager.h"
#include "platform/core/Object.h"
#include "platform/net/Protocol.h"

namespace demolab {

class GameObject;
class Text;

net::Payload ToWire(const NetPayload& payload);
NetPayload FromWire(const net::Payload& payload);

// The text under `key`, or nothing when it is missing or not a text.
std::optional<std::string> TextProperty(const net::PropertyTable& table, const std::string& key);
// A payload value as text ("" for none), for the log.
std::string ValueText(const NetValue& v);

void WriteLabel(const Ref<Text>& label, const std::string& text);
void ShowObject(const Ref<GameObject>& obj, bool shown);

}  // namespace demolab
