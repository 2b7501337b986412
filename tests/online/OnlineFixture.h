/*
 * Runs the multiplayer code against a real room service inside the test process, with no game
 * scene. SetUp builds and links the manager and its menus under one root object, and TearDown
 * takes both clients down before the service. A test starts the service first, then brings the
 * local player online or uses a helper that puts both players in one room. Replies arrive only
 * while frames are pumped, so the helpers wait for a condition after a request before making the
 * next one that depends on it. What reached the game or the second player is kept in lists for the
 * test to check.
 */
#pragma once
// A room service on a thread of the test, the multiplayer manager with its menus on bare objects
// (no widgets beyond the ones a case needs), a stand-in for the game, and a second player as a
// plain room client. Every wait pumps both sides for at most a few seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/OnlineGame.h"
#include "multiplayer/CreateRoomMenu.h"
#include "multiplayer/DuelConfig.h"
#include "multiplayer/LeaveRoomMenu.h"
#include "multiplayer/MasterManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/PlayersListingMenu.h"
#include "multiplayer/RoomCanvases.h"
#include "multiplayer/RoomListingMenu.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/net/EmbeddedServer.h"
#include "platform/net/RoomClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "services/UserLogger.h"

namespace demolab::test {

// The game as the room sees it: records what the room asked of it.
struct FakeGame final : OnlineGame {
    // Calls are kept in order as plain text, with the map key or block state included, so a test
    // can check both what was asked and in which order.
    std::vector<std::string> calls;
    std::vector<Shot> shots;
    std::vector<bool> freezes;
    int guns = 9;  // the catalogue's length
    int pack = 0, level = 0;

    void ResetForMP() override { calls.push_back("ResetForMP"); }
    void LoadServerMap(const std::string& key) override { calls.push_back("LoadServerMap " + key); }
    int SelectedPack() const override { return pack; }
    int SelectedLevel() const override { return level; }
    int LevelCount(int) const override { return 8; }
    // The selection is stored but not logged; a test reads it back from the two fields.
    void SelectLevel(int p, int l) override {
        pack = p;
        level = l;
    }
    void StartSandboxLevel() override { calls.push_back("StartSandboxLevel"); }
    // Freezes have their own list, so they do not show up between the entries of the call log.
    void MechanicSetTimeFreeze(bool freeze) override { freezes.push_back(freeze); }
    void MechanicLevelDone() override { calls.push_back("MechanicLevelDone"); }
    // Takes a shot only if its gun is in the catalogue: with 9 guns, 0 to 8 pass, while -1 and 9
    // are refused and not recorded.
    bool ReceiveShot(const Shot& shot) override {
        if (shot.gun < 0 || shot.gun >= guns) return false;
        shots.push_back(shot);
        return true;
    }
    void MP_SpawnPlayer() override { calls.push_back("MP_SpawnPlayer"); }
    void DeleteMP_Player() override { calls.push_back("DeleteMP_Player"); }
    void HideMoneyPanel() override {}
    void SetInterfaceBlocked(bool blocked) override { calls.push_back(blocked ? "Block" : "Unblock"); }
};

class OnlineTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        // Clock, quit flag, preferences and connection state are static, so each test first clears
        // what the one before it left.
        Time::Reset();
        Application::ResetQuit();
        PreferenceStore::OpenInMemory();
        PreferenceStore::DeleteAll();
        MultiplayerManager::SetConnected(false);
        scene = std::make_unique<Scene>();
        // Set before the root is activated, so the game is in place when the components wake.
        OnlineGame::current = &game;

        GameObject* root = GameObject::Create("Online");
        // The root stays inactive while the tree is built. Components then wake together at the
        // end, with their links set, and not one by one with null fields.
        root->SetActive(false);
        logger = root->AddComponent<UserLogger>();
        logger->logCanvas = GameObject::Create("LogPanel", root->transform());
        logger->logT = GameObject::Create("LogText", root->transform())->AddComponent<Text>();
        master = std::make_shared<MasterManager>();
        master->_gameSettings = std::make_shared<GameSettings>();
        // Forgets an instance found by an earlier test, so that the next lookup finds this test's
        // asset.
        MasterManager::ResetInstanceInternal();
        root->AddComponent<SingltonReferensces>()->_masterManager = master;

        mm = root->AddComponent<MultiplayerManager>();
        duel = root->AddComponent<DuelConfig>();
        duel->duelUI = GameObject::Create("DuelPanel", root->transform());
        // Each pair holds the address of a config field and the top of its slider's range, so one
        // loop can make and link both: firepower runs from 1 to 10 and blocks from 1 to 5, in
        // whole steps.
        for (auto [slider, max] :
             {std::pair{&duel->firepowerSlider, 10.f}, std::pair{&duel->blocksSlider, 5.f}}) {
            Slider* s = GameObject::Create("Slider", root->transform())->AddComponent<Slider>();
            s->minValue = 1.f;
            s->maxValue = max;
            s->wholeNumbers = true;
            *slider = s;
        }

        lobbyObj = GameObject::Create("Lobby", root->transform());
        // Switched off by itself, so it stays hidden when the root is activated; the room below is
        // treated the same way.
        lobbyObj->SetActive(false);
        lobby = lobbyObj->AddComponent<CreateOrJoinRoomCanvas>();
        create = lobbyObj->AddComponent<CreateRoomMenu>();
        rooms = lobbyObj->AddComponent<RoomListingMenu>();
        create->userNameIF = GameObject::Create("NameField", root->transform())->AddComponent<InputField>();
        lobby->_createRoomMenu = create;
        lobby->_roomListingMenu = rooms;
        create->_roomListingMenu = rooms;
        rooms->confirmJoinPanel = GameObject::Create("Confirm", root->transform());
        rooms->confirmJoinPanel->SetActive(false);

        roomObj = GameObject::Create("Room", root->transform());
        roomObj->SetActive(false);
        room = roomObj->AddComponent<CurrentRoomCanvas>();
        players = roomObj->AddComponent<PlayersListingMenu>();
        players->startGameBtn = GameObject::Create("Start", root->transform());
        players->roomModeT = GameObject::Create("Mode", root->transform())->AddComponent<Text>();
        room->_playersListingMenu = players;
        room->_leaveRoomMenu = roomObj->AddComponent<LeaveRoomMenu>();

        canvases = root->AddComponent<RoomCanvases>();
        canvases->_createOrJoinRoomCanvas = lobby;
        canvases->_currentRoomCanvas = room;
        mm->canvases = canvases;
        mm->createRoomMenu = create;
        mm->roomListingMenu = rooms;
        // Activation comes after the last link. The pending starts then run at once, so a test
        // body begins with started components and needs no first frame.
        root->SetActive(true);
        scene->RunPendingStarts();
    }

    void TearDown() override {
        // The second client closes while the service is still up, then the scene goes with the
        // manager and its client, and the service stops last.
        other.reset();
        scene.reset();
        server.Stop();
        // The pointer refers to a member of this fixture and must not outlive it.
        OnlineGame::current = nullptr;
        MasterManager::ResetInstanceInternal();
        MultiplayerManager::SetConnected(false);
    }

    // The room service on a free loopback port.
    void StartServer(net::ServerConfig config = {}) {
        // ASSERT macros can be used only in functions that return void, which is why the helpers
        // here return nothing.
        ASSERT_TRUE(server.Start(0, config).ok());
        // Port 0 lets the system choose, so the address is known only after the start. It has to
        // be set before the local player goes online.
        mm->serverAddress = server.address().text();
    }

    // One frame of the game (the manager polls) and of the other player.
    void Frame() {
        scene->Tick(kFrame);
        if (other) other->Poll();
    }

    // Frames until `done`, for at most `seconds` of wall time (the service's replies take real time).
    bool PumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (int i = 0; i < 100000 && std::chrono::steady_clock::now() < end; ++i) {
            if (done()) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The last frame may have met the condition just as the time ran out, so it is checked
        // once more.
        return done();
    }
    // Game frames covering `seconds` of the game's clock, without waiting.
    void Advance(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.05 s gives 3 frames even if the float division
        // comes out slightly below 3.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) Frame();
    }

    void GoOnline(const std::string& nickname = "LocalPlayer") {
        // The nickname is stored before going online, so it is already in the preferences when the
        // manager starts to connect.
        PreferenceStore::SetString(CreateRoomMenu::kNicknameKey, nickname);
        mm->StartOnline();
        // The client is tested before it is used, because it may not exist yet in the first
        // frames.
        ASSERT_TRUE(PumpUntil([&] { return mm->client() && mm->client()->inLobby(); })) << mm->StateName();
    }

    // The second player, connected and in the lobby.
    void ConnectOther(const std::string& nickname = "OtherPlayer") {
        other = std::make_unique<net::RoomClient>();
        // The callbacks are set before connecting, so that no event or call can arrive unrecorded.
        other->callbacks.eventReceived = [this](const net::EventData& e) { otherEvents.push_back(e); };
        other->callbacks.remoteCall = [this](const net::RemoteCall& c) { otherCalls.push_back(c); };
        ASSERT_TRUE(other->Connect(server.address(), "0.4", nickname));
        ASSERT_TRUE(PumpUntil([&] { return other->isConnected(); }));
        other->JoinLobby();
        ASSERT_TRUE(PumpUntil([&] { return other->inLobby(); }));
    }

    // The local player's room, with the other player in it.
    void HostRoomWithOther() {
        // The service must already be running here; unlike JoinOthersRoom, this helper does not
        // start one.
        GoOnline();
        create->SetRoomNameText("Test room");
        mm->OnClick_CreateRoom();
        ASSERT_TRUE(PumpUntil([&] { return mm->InRoom(); }));
        ConnectOther();
        other->JoinRoom("Test room");
        // Waits for both sides: the other client may know it is in the room before the local
        // player list shows two entries.
        ASSERT_TRUE(PumpUntil([&] { return other->inRoom() && players->listings.size() == 2; }));
    }

    // The other player's room, with the local player joined as a guest.
    void JoinOthersRoom(net::PropertyTable props = {{"mk", std::string("0/0/0")},
                                                    {"gm", std::string("Coop")},
                                                    {"ek", std::string("10/20")}}) {
        StartServerIfNeeded();
        ConnectOther();
        net::RoomOptions options;
        options.properties = std::move(props);
        // The third property, "ek", is left out of the lobby keys, so it belongs to the room but
        // is not announced in the lobby.
        options.lobbyKeys = {"mk", "gm"};
        ASSERT_TRUE(other->CreateRoom("Their room", options));
        ASSERT_TRUE(PumpUntil([&] { return other->inRoom(); }));
        GoOnline();
        // Joining takes two steps, as in the menu: the first names the room and the second
        // confirms it.
        rooms->TryJoinRoom("Their room");
        rooms->ConfirmJoinRoom();
        ASSERT_TRUE(PumpUntil([&] { return mm->InRoom() && other->players().size() == 2; }));
    }
    void StartServerIfNeeded() {
        // A service that the test started with its own configuration is kept.
        if (!server.running()) StartServer();
    }

    std::string Message() const { return logger->logT ? logger->logT->text : ""; }
    bool MessageShown() const { return logger->logCanvas && logger->logCanvas->activeSelf(); }

    std::unique_ptr<Scene> scene;
    FakeGame game;
    net::EmbeddedServer server;
    std::unique_ptr<net::RoomClient> other;
    std::vector<net::EventData> otherEvents;
    std::vector<net::RemoteCall> otherCalls;
    std::shared_ptr<MasterManager> master;
    // The scene owns the objects behind these raw pointers, so they are valid only from SetUp
    // until TearDown resets the scene.
    UserLogger* logger = nullptr;
    MultiplayerManager* mm = nullptr;
    DuelConfig* duel = nullptr;
    GameObject* lobbyObj = nullptr;
    GameObject* roomObj = nullptr;
    CreateOrJoinRoomCanvas* lobby = nullptr;
    CreateRoomMenu* create = nullptr;
    RoomListingMenu* rooms = nullptr;
    CurrentRoomCanvas* room = nullptr;
    PlayersListingMenu* players = nullptr;
    RoomCanvases* canvases = nullptr;
};

}  // namespace demolab::test
