// What players send each other in play: the launch, shots, freezes, the level's end, the return to
// the room; and the connection's end with its messages.
#include <algorithm>

#include "multiplayer/NetworkedAvatar.h"
#include "online/OnlineFixture.h"
#include "platform/core/Transform.h"

namespace demolab::test {
namespace {

// Searches from the back, so a repeated code yields its newest event. The pointer goes into the
// vector itself: use it before pumping or clearing, since a new arrival may move the elements.
// Null means no such event yet, which lets the result serve directly as a PumpUntil condition.
const net::EventData* LastOf(const std::vector<net::EventData>& events, uint8_t code) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->code == code) return &*it;
    return nullptr;
}

// Used to show that nothing arrived, which needs a stretch of simulated time first, as there is no
// event to wait for.
int Count(const std::vector<net::EventData>& events, uint8_t code) {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.code == code; }));
}

TEST_F(OnlineTest, StartingLaunchesCoopForBothWithTheRoomsLevel) {
    StartServer();
    HostRoomWithOther();
    game.SelectLevel(1, 3);
    players->PingMapChange();
    ASSERT_TRUE(PumpUntil([&] { return LastOf(otherEvents, MultiplayerManager::ChangeMapCode); }));
    // SelectLevel(1, 3) travels as the text "0/1/3", in the first item of the payload.
    EXPECT_EQ(std::get<std::string>(LastOf(otherEvents, MultiplayerManager::ChangeMapCode)->payload.at(0)),
              "0/1/3");
    // The level also goes out as the room property "mk", separately from the event, so it gets a
    // wait of its own.
    ASSERT_TRUE(
        PumpUntil([&] { return std::get<std::string>(other->roomProperties().at("mk")) == "0/1/3"; }));
    // Drops what choosing the level recorded, so that the exact comparison below covers the launch
    // alone.
    game.calls.clear();
    mm->playerCountT = GameObject::Create("Count")->AddComponent<Text>();
    // Hidden beforehand, so the later activeSelf check proves that the launch showed it.
    mm->playerCountT->gameObject()->SetActive(false);
    players->StartTheGame();
    // The in-game list: both players, the count shown.
    EXPECT_EQ(mm->listings.size(), 2u);
    EXPECT_EQ(mm->playerCountT->text, "2");
    EXPECT_TRUE(mm->playerCountT->gameObject()->activeSelf());
    EXPECT_FALSE(roomObj->activeSelf());
    EXPECT_EQ(mm->StateName(), "playing");
    EXPECT_EQ(game.calls, (std::vector<std::string>{"StartSandboxLevel", "MP_SpawnPlayer"}));
    ASSERT_TRUE(PumpUntil([&] { return LastOf(otherEvents, MultiplayerManager::StartGameCode); }));
    const net::Payload& start = LastOf(otherEvents, MultiplayerManager::StartGameCode)->payload;
    EXPECT_EQ(std::get<std::string>(start.at(0)), "Start");
    EXPECT_EQ(std::get<std::string>(start.at(1)), "0/1/3");
    // Closed and hidden from the lobby while it plays.
    ASSERT_TRUE(PumpUntil([&] { return !other->roomOpen() && !other->roomVisible(); }));
    // A departure during play must shrink the list and rewrite the count, here from "2" to "1".
    other->LeaveRoom();
    ASSERT_TRUE(PumpUntil([&] { return mm->listings.size() == 1; }));
    EXPECT_EQ(mm->playerCountT->text, "1");
}

TEST_F(OnlineTest, AGuestLaunchesOnTheHostsStartAndLoadsALevelItMissed) {
    JoinOthersRoom();
    game.calls.clear();
    // No ChangeMapCode precedes this, so the second item of the start event is the guest's only
    // news of "0/2/5".
    other->RaiseEvent(MultiplayerManager::StartGameCode, {std::string("Start"), std::string("0/2/5")});
    ASSERT_TRUE(PumpUntil([&] { return mm->playing(); }));
    // The order matters: the level is loaded before the sandbox starts and the player is spawned.
    // The host's own launch above has no LoadServerMap step.
    EXPECT_EQ(game.calls,
              (std::vector<std::string>{"LoadServerMap 0/2/5", "StartSandboxLevel", "MP_SpawnPlayer"}));
    EXPECT_FALSE(roomObj->activeSelf());
}

TEST_F(OnlineTest, ADuelLaunchOnlyAnnouncesItself) {
    // The room's "gm" value selects the duel path, although the start event sent below has the
    // same form as in co-op.
    JoinOthersRoom({{"mk", std::string("0/0/0")}, {"gm", std::string("Duel")}, {"ek", std::string("10/20")}});
    game.calls.clear();
    other->RaiseEvent(MultiplayerManager::StartGameCode, {std::string("Start"), std::string("0/0/0")});
    ASSERT_TRUE(PumpUntil([&] { return !roomObj->activeSelf(); }));
    EXPECT_EQ(Message(), "DUEL Started");
    EXPECT_TRUE(game.calls.empty());
}

TEST_F(OnlineTest, AnotherPlayersAvatarShowsOnlyWhileInPlayAndFollowsItsPoses) {
    GameObject* tmpl = GameObject::Create("AvatarTemplate");
    tmpl->SetActive(false);
    // The name paired with the template must equal the one the owner gives to Spawn, or no avatar
    // could be matched to it.
    master->_networkedTemplates = {{tmpl, "MP/Avatar"}};
    mm->endLevelPanel = GameObject::Create("EndScreen");
    mm->endLevelPanel->SetActive(false);
    JoinOthersRoom();
    ASSERT_TRUE(other->Spawn("MP/Avatar", {1.f, 2.f, 3.f}, {}));
    ASSERT_TRUE(PumpUntil([&] { return mm->remoteAvatars().size() == 1; }));
    NetworkedAvatar* avatar = mm->remoteAvatars().begin()->second.get();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->nickname, "OtherPlayer");
    EXPECT_EQ(avatar->transform()->position(), Vector3(1.f, 2.f, 3.f));
    // Lets the avatar's visibility be updated before it is checked; its position was already set
    // by the spawn.
    Advance(0.1f);
    EXPECT_FALSE(avatar->gameObject()->activeSelf());  // in the room

    other->RaiseEvent(MultiplayerManager::StartGameCode, {std::string("Start"), std::string("0/0/0")});
    ASSERT_TRUE(PumpUntil([&] { return avatar->gameObject()->activeSelf(); }));
    const int32_t id = avatar->objectId;
    // The five poses put z at 4, 5, 6, 7 and 8. Waiting for more than 7.99 means the avatar has
    // come to the last one, without asking for exact equality.
    for (int i = 0; i < 5; ++i) other->SendPose(id, {1.f, 2.f, 3.f + static_cast<float>(i + 1)}, {});
    ASSERT_TRUE(PumpUntil([&] { return avatar->transform()->position().z > 7.99f; }));

    // Only the local end screen changes here; the owner still has its object, so the avatar is
    // hidden and not removed.
    mm->endLevelPanel->SetActive(true);  // the level ended here
    Advance(0.1f);
    EXPECT_FALSE(avatar->gameObject()->activeSelf());
    // The owner leaving takes it away.
    other->Despawn(id);
    ASSERT_TRUE(PumpUntil([&] { return mm->remoteAvatars().empty(); }));
    // A running total: removing the avatar does not lower it.
    EXPECT_EQ(mm->stats().avatarsSeen, 1);
}

TEST_F(OnlineTest, ShotsGoToTheOthersAndComeBackAsTheyWereSent) {
    StartServer();
    HostRoomWithOther();
    // Arguments are the gun, the place, the rotation and four levels, which become seven payload
    // items in that order.
    mm->PlayerShot(2, Vector3(1.5f, 2.f, -3.25f), Quaternion(0.f, 0.f, 1.f, 0.f), 1, 2, 3, 4);
    ASSERT_TRUE(PumpUntil([&] { return LastOf(otherEvents, MultiplayerManager::ShotCode); }));
    const net::Payload& sent = LastOf(otherEvents, MultiplayerManager::ShotCode)->payload;
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(std::get<int32_t>(sent[0]), 2);
    EXPECT_EQ(std::get<net::Vec3>(sent[1]), (net::Vec3{1.5f, 2.f, -3.25f}));
    // Component order differs on the wire: the 1 given third to Quaternion arrives second in
    // net::Quat. The position keeps its order. The rotation check on the returned shot covers the
    // way back.
    EXPECT_EQ(std::get<net::Quat>(sent[2]), (net::Quat{0.f, 1.f, 0.f, 0.f}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::get<int32_t>(sent[3 + static_cast<size_t>(i)]), i + 1);

    // The same shot back, then shots naming no gun of ours or malformed: ignored and counted.
    other->RaiseEvent(MultiplayerManager::ShotCode, sent);
    // A copy, so only the gun index differs from the valid shot: 9 lies past the guns, -1 below
    // them.
    net::Payload badGun = sent;
    badGun[0] = int32_t{9};
    other->RaiseEvent(MultiplayerManager::ShotCode, badGun);
    badGun[0] = int32_t{-1};
    other->RaiseEvent(MultiplayerManager::ShotCode, badGun);
    other->RaiseEvent(MultiplayerManager::ShotCode, {int32_t{0}, std::string("not a place")});
    other->RaiseEvent(MultiplayerManager::ShotCode, {});
    // Waits on the received count because four of the five shots never reach game.shots. The key 3
    // is the shot's code, and count guards at, which throws while the key is absent.
    ASSERT_TRUE(PumpUntil([&] { return mm->stats().received.count(3) && mm->stats().received.at(3) == 5; }));
    ASSERT_EQ(game.shots.size(), 1u);
    EXPECT_EQ(game.shots[0].gun, 2);
    EXPECT_EQ(game.shots[0].position, Vector3(1.5f, 2.f, -3.25f));
    EXPECT_EQ(game.shots[0].rotation, Quaternion(0.f, 0.f, 1.f, 0.f));
    EXPECT_EQ(game.shots[0].levels, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(mm->stats().shotsReceived, 1);
    EXPECT_EQ(mm->stats().ignoredShots, 2);
    // The five arrivals split into one played and four refused. The two in ignoredShots are among
    // those four, not on top of them.
    EXPECT_EQ(mm->stats().refused, 4);
}

TEST_F(OnlineTest, AFreezeReachesTheOthersAndAReceivedOneIsNotSentBack) {
    StartServer();
    HostRoomWithOther();
    mm->PlayerTimeFreeze(true);
    ASSERT_TRUE(PumpUntil([&] { return LastOf(otherEvents, MultiplayerManager::TimeFreezeCode); }));
    EXPECT_TRUE(std::get<bool>(LastOf(otherEvents, MultiplayerManager::TimeFreezeCode)->payload.at(0)));
    // Forgets the freeze just sent, so that any later one in this list would have to be an echo.
    otherEvents.clear();
    game.freezes.clear();
    for (bool freeze : {true, false}) other->RaiseEvent(MultiplayerManager::TimeFreezeCode, {freeze});
    ASSERT_TRUE(PumpUntil([&] { return game.freezes.size() == 2; }));
    EXPECT_EQ(game.freezes, (std::vector<bool>{true, false}));
    Advance(0.3f);
    EXPECT_EQ(Count(otherEvents, MultiplayerManager::TimeFreezeCode), 0);
    // Still 1, from PlayerTimeFreeze alone: applying the two received freezes sent nothing.
    EXPECT_EQ(mm->stats().sent.at(4), 1);
}

TEST_F(OnlineTest, TheHostsLevelEndEndsTheGuestsAndOnlyTheHostSendsIt) {
    JoinOthersRoom();
    // Called before the host's event, so a wrongly sent message would have had the whole test to
    // arrive.
    mm->LevelDonePing();  // a guest: nothing
    other->RaiseEvent(MultiplayerManager::LevelDoneCode, {int32_t{1}});
    ASSERT_TRUE(PumpUntil([&] {
        return std::find(game.calls.begin(), game.calls.end(), "MechanicLevelDone") != game.calls.end();
    }));
    Advance(0.2f);
    EXPECT_EQ(Count(otherEvents, MultiplayerManager::LevelDoneCode), 0);
    // No entry at all for this code, neither from the guest's own ping nor from handling the
    // host's level end.
    EXPECT_FALSE(mm->stats().sent.count(5));
}

TEST_F(OnlineTest, BackToTheRoomBringsEveryoneBackAndUnfreezes) {
    StartServer();
    HostRoomWithOther();
    players->StartTheGame();
    // Left active on purpose, so the check below shows that BackToRoomLobby_MP hides it.
    mm->endLevelPanel = GameObject::Create("EndScreen");
    // Starting the game may have recorded freezes; after this, exactly one entry, false, must come
    // from the return.
    game.freezes.clear();
    mm->BackToRoomLobby_MP();
    EXPECT_FALSE(mm->endLevelPanel->activeSelf());
    EXPECT_TRUE(roomObj->activeSelf());
    EXPECT_EQ(game.freezes, (std::vector<bool>{false}));
    EXPECT_EQ(mm->StateName(), "room");
    ASSERT_TRUE(PumpUntil([&] { return LastOf(otherEvents, MultiplayerManager::BackToRoomLobbyCode); }));
    // The room is open and listed again.
    ASSERT_TRUE(PumpUntil([&] { return other->roomOpen() && other->roomVisible(); }));
}

TEST_F(OnlineTest, MasterOnlyEventsFromAGuestAreDropped) {
    StartServer();
    HostRoomWithOther();
    game.calls.clear();
    // The payload has the form of a genuine host start, so what sets these events apart is that
    // their sender is not the master.
    for (uint8_t code : {MultiplayerManager::StartGameCode, MultiplayerManager::LevelDoneCode,
                         MultiplayerManager::BackToRoomLobbyCode})
        other->RaiseEvent(code, {std::string("Start"), std::string("0/0/0")});
    // A shot from a guest is fine: it arrives after the refused ones.
    other->RaiseEvent(MultiplayerManager::ShotCode,
                      {int32_t{0}, net::Vec3{}, net::Quat{}, int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0}});
    ASSERT_TRUE(PumpUntil([&] { return game.shots.size() == 1; }));
    EXPECT_TRUE(game.calls.empty());
    EXPECT_FALSE(mm->playing());
}

TEST_F(OnlineTest, AFullServersDisconnectShowsItsMessageForFiveSecondsOthersForHalfASecond) {
    net::ServerConfig config;
    // With room for one user, the other client fills the server and the game's own connection is
    // the one turned away.
    config.maxUsers = 1;
    StartServer(config);
    ConnectOther();  // takes the only place
    mm->StartOnline();
    ASSERT_TRUE(PumpUntil([&] { return Message() == MultiplayerManager::kServerLimitMessage; }));
    EXPECT_FALSE(MultiplayerManager::IsMultiplayerMode());
    EXPECT_EQ(mm->StateName(), "offline");
    // 4.9 seconds and then 0.2 more bracket the five-second limit: the message is still up at 4.9
    // and gone by 5.1.
    Advance(4.9f);
    EXPECT_TRUE(MessageShown());
    Advance(0.2f);
    EXPECT_FALSE(MessageShown());

    // Destroying the other client is what frees the place, and the second StartOnline depends on
    // it.
    other.reset();  // the place is free again
    mm->StartOnline();
    ASSERT_TRUE(PumpUntil([&] { return mm->client()->inLobby(); }));
    EXPECT_TRUE(MultiplayerManager::IsMultiplayerMode());
    server.Stop();
    ASSERT_TRUE(PumpUntil([&] { return Message() == "Disconnected"; }));
    // The same bracketing for the short message: shown at 0.4 seconds, gone by 0.6.
    Advance(0.4f);
    EXPECT_TRUE(MessageShown());
    Advance(0.2f);
    EXPECT_FALSE(MessageShown());
    EXPECT_FALSE(lobbyObj->activeSelf());
}

TEST_F(OnlineTest, GoingOnlineResetsTheLevelAndUnfreezesAndADisconnectRemovesTheAvatar) {
    StartServer();
    GoOnline();
    EXPECT_EQ(game.calls.front(), "ResetForMP");
    // Exactly one unfreeze, with no freeze before or after it.
    EXPECT_EQ(game.freezes, (std::vector<bool>{false}));
    EXPECT_TRUE(lobbyObj->activeSelf());
    // Emptied so that front() below is the first call made by the disconnect, not ResetForMP.
    game.calls.clear();
    mm->LeaveLobby();
    // Leaving the lobby takes effect through the connection's end, so the mode is waited for, not
    // read straight away.
    ASSERT_TRUE(PumpUntil([&] { return !MultiplayerManager::IsMultiplayerMode(); }));
    EXPECT_EQ(game.calls.front(), "DeleteMP_Player");
    EXPECT_FALSE(lobbyObj->activeSelf());
}

}  // namespace
}  // namespace demolab::test
