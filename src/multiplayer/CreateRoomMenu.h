#pragma once
// The lobby's nickname and room-name fields, create and join by name.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class InputField;
class RoomCanvases;
class RoomListingMenu;

class CreateRoomMenu final : public Component {
    DEMOLAB_COMPONENT(CreateRoomMenu)
  public:
    static constexpr const char* MAP_PROP_KEY = "mk";
    static constexpr const char* GAME_MODE_PROP_KEY = "gm";
    static constexpr const char* SANDBOX_PROP_KEY = "sb";
    static constexpr const char* EXTRA_PROP_KEY = "ek";
    static constexpr const char* kNicknameKey = "Nickname";  // PreferenceStore text
    static constexpr const char* kNotConnectedMessage = "Not connected to the server";

    Ref<InputField> roomName;  // the room-name field; its text is the name
    Ref<InputField> userNameIF;
    Ref<RoomListingMenu> _roomListingMenu;
    Ref<RoomCanvases> roomCanvases;
    // The nickname nobody may take (compared trimmed, in lower case).
    std::string reservedName = "host";

    // Links the switch, and takes up the nickname field (its edit end and the nickname in use):
    // the lobby screen may never have been shown when a name is typed (scripted runs).
    void FirstInitialize(RoomCanvases* canvases);
    // The nickname field's edit end (bound in Start).
    void ChangeUserName(const std::string& newName);
    void OnClick_JoinRoom();
    void CreateRoom();
    // Room service callbacks.
    void OnCreatedRoom();
    void OnCreateRoomFailed(int returnCode, const std::string& message);

    // The nickname in use: "Nickname" when stored, else the settings' one.
    std::string CurrentNickname() const;
    // The room name as typed: the field's text, or (without a field) what SetRoomNameText kept.
    std::string TypedRoomName() const;
    void SetRoomNameText(const std::string& name);

    void Start() override;
    void OnEnable() override;  // the lobby shown: the field shows the nickname in use

  private:
    void BindNicknameField();
    Ref<InputField> boundField_;
    std::string typedRoomName_;
};

}  // namespace demolab
