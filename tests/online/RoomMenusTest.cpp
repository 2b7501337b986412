// The lobby and room menus against a real room service: nicknames, the start button, ready
// marks, duel settings, the mode button, the lobby's list, leaving and the host leaving.
#include "online/OnlineFixture.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace demolab::test {
namespace {

// The cases run in order on one stored nickname: "Abcde" is accepted first and must outlive the
// three short entries and the reserved one, until the last case replaces it.
TEST_F(OnlineTest, ANicknameNeedsFiveCharactersAndNotTheReservedName) {
    // The reserved word is lower case here and typed as "  HoST ", so the match has to ignore case
    // and surrounding spaces. Trimmed, that entry has only four letters, yet the answer is the
    // reserved-name message and not the length one.
    create->reservedName = "host";
    // The preference has to be written before the lobby is shown and the pending starts run,
    // because the field takes its first text from it.
    PreferenceStore::SetString(CreateRoomMenu::kNicknameKey, "Previous");
    lobbyObj->SetActive(true);  // the field is on the lobby screen
    scene->RunPendingStarts();
    EXPECT_EQ(create->userNameIF->text(), "Previous");
    // Length is counted in characters, not bytes: the accented four-letter name fails with 6
    // bytes, while the last case passes with five characters in 6 bytes.
    struct Case {
        const char* typed;
        const char* message;
        const char* stored;  // and shown in the field afterwards
    } cases[] = {
        {"Abcde", "Name changed", "Abcde"},
        {"Abcd", "Name must have at least 5 charecters", "Abcde"},
        {"", "Name must have at least 5 charecters", "Abcde"},
        {"  HoST ", "Name is not available", "Abcde"},
        {"\xC3\xA9t\xC3\xA9s", "Name must have at least 5 charecters", "Abcde"},  // 4 letters, 6 bytes
        {"Zo\xC3\xABla", "Name changed", "Zo\xC3\xABla"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        create->userNameIF->SetText(c.typed);
        create->userNameIF->EndEdit();  // as a player confirms the field
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(PreferenceStore::GetString(CreateRoomMenu::kNicknameKey), c.stored);
        // A refused entry does not stay in the field: after typing "Abcd" the field shows "Abcde"
        // again, in step with the preference and the game settings.
        EXPECT_EQ(create->userNameIF->text(), c.stored);
        EXPECT_EQ(master->_gameSettings->nickName, c.stored);
    }
}

TEST_F(OnlineTest, ANewNicknameReachesTheRoomServiceInTheLobbyAndAfterARoom) {
    StartServer();
    GoOnline("FirstName");
    create->ChangeUserName("SecondName");
    // Waits until client and manager both report the lobby, since the room is created straight
    // afterwards and must carry the new name.
    ASSERT_TRUE(PumpUntil([&] { return mm->client()->inLobby() && mm->StateName() == "lobby"; }));
    EXPECT_TRUE(MultiplayerManager::IsMultiplayerMode());
    create->SetRoomNameText("Named room");
    mm->OnClick_CreateRoom();
    ASSERT_TRUE(PumpUntil([&] { return mm->InRoom(); }));
    // An assertion, because the next line indexes the first player and must not run on an empty
    // list.
    ASSERT_EQ(mm->client()->players().size(), 1u);
    EXPECT_EQ(mm->client()->players()[0].nickname, "SecondName");
    // Renamed in a room: the room keeps the old name; the next one has the new.
    create->ChangeUserName("ThirdName");
    // Gives an unwanted departure time to show before the test checks that the rename left the
    // player in the room.
    Advance(0.2f);
    EXPECT_TRUE(mm->InRoom());
    room->_leaveRoomMenu->OnClick_LeaveRoom();
    ASSERT_TRUE(PumpUntil([&] { return mm->client()->inLobby(); }));
    mm->OnClick_CreateRoom();
    ASSERT_TRUE(PumpUntil([&] { return mm->InRoom(); }));
    EXPECT_EQ(mm->client()->players()[0].nickname, "ThirdName");
    // Two renames and two rooms later, the player has been told "Connected" once and
    // "Disconnected" not at all, so whatever the renames do to the connection must stay silent.
    EXPECT_EQ(std::count(mm->stats().messages.begin(), mm->stats().messages.end(), "Connected"), 1);
    EXPECT_EQ(std::count(mm->stats().messages.begin(), mm->stats().messages.end(), "Disconnected"), 0);
}

// Each duration is bracketed by 0.1 s on both sides: a 2 s message must still show at 1.9 s and be
// gone at 2.1 s. The three inputs pick the too-short, accepted and reserved-name messages, each
// with its own time.
TEST_F(OnlineTest, TheMessagesStayForTheirSeconds) {
    struct Case {
        const char* typed;
        float seconds;
    } cases[] = {{"Abcd", 2.f}, {"Abcdef", 1.f}, {" host", 1.2f}};
    create->reservedName = "Host";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        create->ChangeUserName(c.typed);
        Advance(c.seconds - 0.1f);
        EXPECT_TRUE(MessageShown());
        Advance(0.2f);
        EXPECT_FALSE(MessageShown());
    }
}

TEST_F(OnlineTest, CreatingAndJoiningNeedAConnectionAndARoomName) {
    // The room name is long enough, so the missing connection is the only reason left for both
    // refusals.
    create->SetRoomNameText("Room one");
    mm->OnClick_CreateRoom();
    EXPECT_EQ(Message(), CreateRoomMenu::kNotConnectedMessage);
    create->OnClick_JoinRoom();
    EXPECT_EQ(Message(), CreateRoomMenu::kNotConnectedMessage);
    // Without a connection the join is refused before the confirmation panel opens. Once online,
    // further down, the panel opens even for a room that does not exist, and the failure comes
    // only after confirming.
    EXPECT_FALSE(rooms->confirmJoinPanel->activeSelf());

    StartServer();
    GoOnline();
    create->SetRoomNameText("ab");
    mm->OnClick_CreateRoom();
    EXPECT_EQ(Message(), "Room name is too short");
    // A name that is taken: the log says why, the interface is usable again, no message.
    ConnectOther();
    ASSERT_TRUE(other->CreateRoom("Taken", net::RoomOptions{}));
    // The other client must really be in its room before the local one tries the same name, or the
    // two requests could race.
    ASSERT_TRUE(PumpUntil([&] { return other->inRoom(); }));
    // Drops the calls recorded so far, so that the two awaited below can only come from the failed
    // creation.
    game.calls.clear();
    create->SetRoomNameText("Taken");
    {
        // The capture lives only in this block, so the log text it finds belongs to this attempt.
        LogCapture log;
        mm->OnClick_CreateRoom();
        ASSERT_TRUE(PumpUntil([&] { return game.calls.size() == 2; }));
        EXPECT_TRUE(log.ContainsSubstring("Create room failed:"));
    }
    EXPECT_EQ(game.calls, (std::vector<std::string>{"Block", "Unblock"}));
    // The text from the start of the attempt is still the last message, which shows that the
    // failure added none.
    EXPECT_EQ(Message(), "Creating...");
    EXPECT_FALSE(mm->InRoom());
    rooms->TryJoinRoom("Nowhere");
    EXPECT_TRUE(rooms->confirmJoinPanel->activeSelf());
    rooms->ConfirmJoinRoom();
    // Searching backwards from position 0 finds the prefix only at the very start, so this is a
    // starts-with test that leaves the reason after it open.
    ASSERT_TRUE(PumpUntil([&] { return Message().rfind("Join failed:", 0) == 0; }));
    EXPECT_FALSE(mm->InRoom());
}

TEST_F(OnlineTest, TheStartButtonIsTheHostsFromTheSecondPlayerOn) {
    StartServer();
    GoOnline();
    create->SetRoomNameText("Test room");
    mm->OnClick_CreateRoom();
    ASSERT_TRUE(PumpUntil([&] { return mm->InRoom(); }));
    EXPECT_TRUE(roomObj->activeSelf());
    EXPECT_FALSE(lobbyObj->activeSelf());
    EXPECT_EQ(players->listings.size(), 1u);
    EXPECT_FALSE(players->startShown());
    // Calls the start directly, past the hidden button: the player count is checked again here,
    // and a refused start must leave the room open for others to join.
    players->StartTheGame();
    EXPECT_EQ(Message(), "Cannot start game with 1 player");
    EXPECT_TRUE(mm->client()->roomOpen());

    ConnectOther();
    other->JoinRoom("Test room");
    ASSERT_TRUE(PumpUntil([&] { return players->listings.size() == 2; }));
    EXPECT_TRUE(players->startShown());
    // The button follows the current number of players, so it has to disappear when the room falls
    // back to one.
    other->LeaveRoom();
    ASSERT_TRUE(PumpUntil([&] { return players->listings.size() == 1; }));
    EXPECT_FALSE(players->startShown());
}

TEST_F(OnlineTest, AGuestNeverSeesTheStartButton) {
    JoinOthersRoom();
    EXPECT_TRUE(roomObj->activeSelf());
    EXPECT_EQ(players->listings.size(), 2u);
    EXPECT_FALSE(players->startShown());
    // Looks for the map load anywhere in the recorded calls, since joining may record others
    // around it.
    EXPECT_NE(std::find(game.calls.begin(), game.calls.end(), "LoadServerMap 0/0/0"), game.calls.end());
}

// One button toggles the mark, so two clicks must arrive as two calls, in order, with true and
// then false. Each carries the sender's own id first and the mark second.
TEST_F(OnlineTest, ReadyTwiceAsAGuestSendsTrueThenFalse) {
    JoinOthersRoom();
    players->OnClick_ReadyUp();
    players->OnClick_ReadyUp();
    ASSERT_TRUE(PumpUntil([&] { return otherCalls.size() == 2; }));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(otherCalls[i].method, "RPC_ReadyUp");
        EXPECT_EQ(otherCalls[i].senderId, mm->client()->localId());
        // Stops before the arguments are indexed if a call arrives with the wrong number of them.
        ASSERT_EQ(otherCalls[i].args.size(), 2u);
        EXPECT_EQ(std::get<int32_t>(otherCalls[i].args[0]), mm->client()->localId());
    }
    EXPECT_TRUE(std::get<bool>(otherCalls[0].args[1]));
    EXPECT_FALSE(std::get<bool>(otherCalls[1].args[1]));
}

TEST_F(OnlineTest, TheHostsReadyMarkFollowsTheGuestAndTheHostHasNoReady) {
    StartServer();
    HostRoomWithOther();
    players->OnClick_ReadyUp();  // the host: nothing
    Advance(0.2f);
    EXPECT_FALSE(players->_ready);
    // Looks the entry up afresh on each call instead of keeping a pointer, and gives null when the
    // guest is not listed; that is asserted once before the waits dereference it.
    auto guestEntry = [&]() -> PlayerListing* {
        for (const Ref<PlayerListing>& l : players->listings)
            if (l && l->Player.nickname == "OtherPlayer") return l.get();
        return nullptr;
    };
    ASSERT_NE(guestEntry(), nullptr);
    // A guest's call naming another player still marks only the caller.
    other->CallMaster("RPC_ReadyUp", {mm->client()->localId(), true});
    ASSERT_TRUE(PumpUntil([&] { return guestEntry()->Ready; }));
    // The call above named the host's id, so the host's own entry is the one that would be marked
    // if the argument were believed over the sender.
    for (const Ref<PlayerListing>& l : players->listings)
        if (l->Player.nickname == "LocalPlayer") {
            EXPECT_FALSE(l->Ready);
        }
    other->CallMaster("RPC_ReadyUp", {other->localId(), false});
    ASSERT_TRUE(PumpUntil([&] { return !guestEntry()->Ready; }));
}

// Firepower travels multiplied by 10 and blocks by 20, so slider values 3 and 4 become 30 and 80,
// joined by a slash.
TEST_F(OnlineTest, DuelSettingsThreeAndFourTravelAsThirtyEightyAndArriveAsThreeAndFour) {
    StartServer();
    HostRoomWithOther();
    duel->Start();
    duel->firepowerSlider->SetValue(3.f);
    duel->blocksSlider->SetValue(4.f);  // each change goes out; the last one holds both
    ASSERT_TRUE(PumpUntil([&] { return otherEvents.size() >= 2; }));
    const net::EventData& last = otherEvents.back();
    EXPECT_EQ(last.code, MultiplayerManager::ChangeGameModeConfigCode);
    EXPECT_EQ(std::get<std::string>(last.payload.at(0)), "30/80");
    // The same text is also kept in the room property "ek". It is awaited separately because the
    // event alone does not prove that the property has arrived.
    ASSERT_TRUE(PumpUntil([&] {
        return other->roomProperties().count("ek") &&
               std::get<std::string>(other->roomProperties().at("ek")) == "30/80";
    }));
}

TEST_F(OnlineTest, DuelSettingsFromTheHostSetTheGuestsSliders) {
    JoinOthersRoom();
    // Starts both settings at 1, away from the 3 and 4 that the host's event is about to bring.
    duel->SetFirePower(1);
    duel->SetBlocks(1);
    other->RaiseEvent(MultiplayerManager::ChangeGameModeConfigCode, {std::string("30/80")});
    ASSERT_TRUE(PumpUntil([&] { return duel->firepowerSlider->value() == 3.f; }));
    EXPECT_EQ(duel->blocksSlider->value(), 4.f);
    // A field that does not parse leaves its slider.
    duel->LoadConfigFromString("x/100");
    EXPECT_EQ(duel->firepowerSlider->value(), 3.f);
    EXPECT_EQ(duel->blocksSlider->value(), 5.f);
    // Text without a slash holds firepower only: 50 / 10 gives 5, and blocks keeps the 5 from the
    // line before.
    duel->LoadConfigFromString("50");
    EXPECT_EQ(duel->firepowerSlider->value(), 5.f);
    EXPECT_EQ(duel->blocksSlider->value(), 5.f);
}

TEST_F(OnlineTest, TheModeButtonCyclesCoopDuelCoopWithEventSevenToAll) {
    StartServer();
    HostRoomWithOther();
    EXPECT_EQ(mm->RoomMode(), "Coop");
    EXPECT_EQ(players->roomModeT->text, "COOP");
    // The room starts in Coop, so the first switch must give Duel and the second must come back.
    for (const char* mode : {"Duel", "Coop"}) {
        SCOPED_TRACE(mode);
        const size_t before = otherEvents.size();
        // The host counts its own receptions too, as the event goes to its sender as well. The key
        // is checked first because at() throws while no such event has been heard.
        const int heardBefore = mm->stats().received.count(7) ? mm->stats().received.at(7) : 0;
        mm->SwitchGameMode();
        ASSERT_TRUE(PumpUntil([&] {
            return otherEvents.size() > before && mm->stats().received.count(7) &&
                   mm->stats().received.at(7) > heardBefore;
        }));
        EXPECT_EQ(otherEvents.back().code, MultiplayerManager::ChangeGameModeCode);
        EXPECT_EQ(std::get<std::string>(otherEvents.back().payload.at(0)), mode);
        // The mode is read from the room, which can change later than the event arrives, so it
        // gets its own wait.
        ASSERT_TRUE(PumpUntil([&] { return mm->RoomMode() == mode; }));
        EXPECT_EQ(std::get<std::string>(other->roomProperties().at("gm")), mode);
        const bool duelMode = std::string(mode) == "Duel";
        EXPECT_EQ(duel->duelUI->activeSelf(), duelMode);
        EXPECT_EQ(players->roomModeT->text, duelMode ? "DUEL" : "COOP");
    }
}

TEST_F(OnlineTest, TheLobbyListsRoomsWithTheirModeAndTheCountTheyHadWhenListed) {
    StartServer();
    GoOnline();
    ConnectOther();
    net::RoomOptions options;
    options.properties = {{"mk", std::string("0/0/0")}, {"gm", std::string("Duel")}};
    // Names the properties that the lobby may see; the entry below shows its mode from "gm".
    options.lobbyKeys = {"mk", "gm"};
    ASSERT_TRUE(other->CreateRoom("Listed room", options));
    ASSERT_TRUE(PumpUntil([&] { return rooms->RoomsCount() == 1; }));
    RoomListing* entry = rooms->listings.front().get();
    entry->roomNameT = GameObject::Create("Name")->AddComponent<Text>();
    entry->modeText = GameObject::Create("Mode")->AddComponent<Text>();
    entry->maxPlayersT = GameObject::Create("Count")->AddComponent<Text>();
    // The texts were attached after the entry was listed, so it is filled again by hand, from the
    // room data it already holds.
    entry->UpdateRoom(entry->RoomInfo);
    EXPECT_EQ(entry->roomNameT->text, "Listed room");
    EXPECT_EQ(entry->modeText->text, "Duel");
    EXPECT_EQ(entry->maxPlayersT->text, "1/4");

    // This client belongs to the test alone, so every wait that depends on it has to poll it.
    auto third = std::make_unique<net::RoomClient>();
    ASSERT_TRUE(third->Connect(server.address(), "0.4", "ThirdPlayer"));
    ASSERT_TRUE(PumpUntil([&] {
        third->Poll();
        return third->isConnected();
    }));
    third->JoinRoom("Listed room");
    ASSERT_TRUE(PumpUntil([&] {
        third->Poll();
        // Waiting for the count of 2 in the client's own room list proves that the newer number
        // has arrived, so the entry's old "1/4" is not just a late update.
        return third->inRoom() && !mm->client()->rooms().empty() && mm->client()->rooms()[0].players == 2;
    }));
    EXPECT_EQ(entry->maxPlayersT->text, "1/4");  // entries that exist are not refreshed
    EXPECT_EQ(entry->RoomInfo.players, 1);

    other->LeaveRoom();
    third->LeaveRoom();
    ASSERT_TRUE(PumpUntil([&] {
        third->Poll();
        return rooms->RoomsCount() == 0;
    }));
}

TEST_F(OnlineTest, TheCountsAndRegionComeEveryThreeSeconds) {
    rooms->totalPlayersT = GameObject::Create("Total")->AddComponent<Text>();
    rooms->lobbyPlayersT = GameObject::Create("Lobby")->AddComponent<Text>();
    rooms->regionT = GameObject::Create("Region")->AddComponent<Text>();
    net::ServerConfig config;
    config.region = "loopback";
    StartServer(config);
    GoOnline();
    ConnectOther();
    EXPECT_TRUE(lobbyObj->activeSelf());  // shown once connected
    // Shown again: the first update comes 3 s later.
    lobbyObj->SetActive(false);
    lobbyObj->SetActive(true);
    // Clears the text left by an earlier update, so that a filled region can only come from a new
    // one.
    rooms->regionT->text = "";
    Advance(2.9f);
    EXPECT_EQ(rooms->regionT->text, "");
    // The total of 2 is the local player and the other client; neither is in a room, so the lobby
    // count is the same.
    ASSERT_TRUE(
        PumpUntil([&] { return rooms->regionT->text == "loopback" && rooms->totalPlayersT->text == "2"; }));
    EXPECT_EQ(rooms->lobbyPlayersT->text, "2");
}

TEST_F(OnlineTest, LeavingGoesBackToTheLobbyAndTheHostLeavingEndsTheRoomForTheGuests) {
    JoinOthersRoom();
    room->_leaveRoomMenu->OnClick_LeaveRoom();
    // Waits for both sides: the local player is out, and the host sees itself alone in a room that
    // lives on.
    ASSERT_TRUE(PumpUntil([&] { return !mm->InRoom() && other->players().size() == 1; }));
    EXPECT_TRUE(lobbyObj->activeSelf());
    EXPECT_FALSE(roomObj->activeSelf());
    // Out of the room is not yet in the lobby, and the join below needs the lobby.
    ASSERT_TRUE(PumpUntil([&] { return mm->client()->inLobby(); }));

    rooms->TryJoinRoom("Their room");
    rooms->ConfirmJoinRoom();
    ASSERT_TRUE(PumpUntil([&] { return mm->InRoom(); }));
    other->LeaveRoom();
    ASSERT_TRUE(PumpUntil([&] { return !mm->InRoom(); }));
    EXPECT_EQ(Message(), "Host left");
    EXPECT_TRUE(lobbyObj->activeSelf());
    EXPECT_FALSE(roomObj->activeSelf());
    // The message lasts 2 s: still there at 1.9 s, gone at 2.1 s.
    Advance(1.9f);
    EXPECT_TRUE(MessageShown());
    Advance(0.2f);
    EXPECT_FALSE(MessageShown());
}

}  // namespace
}  // namespace demolab::test
