/*
 * Builds the online room's objects without widgets and ties them to the game. BuildOnlineCore
 * hangs it all on the multiplayer root: a link component through which room code reaches the map,
 * campaign, money, weapon and player singletons, then the duel settings, the data asset with the
 * avatar template, and two inactive objects carrying the lobby's and the room's menus. The link
 * also works the other way, passing local shots to the MultiplayerManager. It looks each singleton
 * up at the time of the call, so a call while that system is absent does nothing or returns 0 or
 * false.
 */
#include "scene/OnlineCore.h"

#include <tuple>

#include "common/OnlineGame.h"
#include "game/CampaignManager.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "game/MoneyManager.h"
#include "multiplayer/CreateRoomMenu.h"
#include "multiplayer/CustomPropertyGenerator.h"
#include "multiplayer/DuelConfig.h"
#include "multiplayer/LeaveRoomMenu.h"
#include "multiplayer/MasterManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/PlayersListingMenu.h"
#include "multiplayer/RoomCanvases.h"
#include "multiplayer/RoomListingMenu.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerController.h"
#include "scene/GameScene.h"
#include "weapons/PlayerShooting.h"
#include "weapons/Weaponry.h"

namespace demolab {

namespace {

// The game as the room's code reaches it.
class OnlineGameLink final : public Component, public OnlineGame {
    DEMOLAB_COMPONENT(OnlineGameLink)
  public:
    // The newest link takes the static slot, even from one that is still alive; OnDestroy allows
    // for that.
    void Awake() override { current = this; }
    // The shooter wakes after the multiplayer root: its shots are heard from the first frame.
    void Start() override {
        // Without a shooter at this moment nothing is subscribed and shotListener_ stays 0.
        if (PlayerShooting* s = PlayerShooting::instance)
            shotListener_ = s->onShotReported.AddListener([](const PlayerShooting::ShotData& d) {
                // Looked up per shot, not captured, so the listener holds no pointer to a manager
                // that may be gone by then.
                if (MultiplayerManager* mm = MultiplayerManager::instance)
                    mm->PlayerShot(d.gun, d.position, d.rotation, d.levels[0], d.levels[1], d.levels[2],
                                   d.levels[3]);
            });
    }
    void OnDestroy() override {
        // Cleared only while it is still this link: a newer one may have taken the slot, and it
        // must keep it.
        if (current == this) current = nullptr;
        if (PlayerShooting* s = PlayerShooting::instance) s->onShotReported.RemoveListener(shotListener_);
    }

    void ResetForMP() override {
        if (MapManager* m = MapManager::instance) m->ResetForMP();
    }
    void LoadServerMap(const std::string& key) override {
        if (MapManager* m = MapManager::instance) m->LoadServerMap(key);
    }
    // No map manager reads as 0, the same as the first pack or level; use LevelCount, which then
    // gives 0, to tell the two apart.
    int SelectedPack() const override { return MapManager::instance ? MapManager::instance->cpackid : 0; }
    int SelectedLevel() const override { return MapManager::instance ? MapManager::instance->cmapid : 0; }
    int LevelCount(int pack) const override {
        return MapManager::instance ? MapManager::instance->LevelCount(pack) : 0;
    }
    void SelectLevel(int pack, int level) override {
        if (MapManager* m = MapManager::instance) m->SelectLevel(pack, level);
    }
    void StartSandboxLevel() override {
        // Sandbox mode goes on before the level starts, so the start already runs in that mode.
        if (CampaignManager* c = CampaignManager::instance) c->EnableSandboxMode();
        if (MapManager* m = MapManager::instance) m->StartSelectedLevel();
    }
    void MechanicSetTimeFreeze(bool freeze) override {
        if (GameManager* g = GameManager::instance) g->MechanicSetTimeFreeze(freeze);
    }
    void MechanicLevelDone() override {
        if (CampaignManager* c = CampaignManager::instance) c->MechanicLevelDone();
    }
    // True only when the shot went to the shooter with a known gun and no negative level; the
    // caller can take false as "nothing was fired".
    bool ReceiveShot(const Shot& shot) override {
        PlayerShooting* s = PlayerShooting::instance;
        const Weaponry* w = Weaponry::instance;
        // Without Weaponry the count is 0, so the range test below turns every gun index down.
        const size_t guns = w ? w->GetGunsArray().size() : 0;
        if (!s) return false;
        // With 5 guns the indexes 0 to 4 pass and 5 does not. The sign is tested before the cast,
        // because a negative int becomes a huge size_t.
        if (shot.gun < 0 || static_cast<size_t>(shot.gun) >= guns) {
            s->MP_Shot(PlayerShooting::ShotData{shot.gun, shot.position, shot.rotation, shot.levels});
            return false;  // it wrote its error line and made nothing
        }
        // One negative level drops the whole shot before MP_Shot sees it.
        for (int level : shot.levels)
            if (level < 0) return false;
        s->MP_Shot(PlayerShooting::ShotData{shot.gun, shot.position, shot.rotation, shot.levels});
        return true;
    }
    void MP_SpawnPlayer() override {
        if (PlayerController* p = PlayerController::instance) p->MP_SpawnPlayer();
    }
    void DeleteMP_Player() override {
        if (PlayerController* p = PlayerController::instance) p->DeleteMP_Player();
    }
    void HideMoneyPanel() override {
        if (MoneyManager* m = MoneyManager::instance) m->HideMoneyCanvas();
    }
    void SetInterfaceBlocked(bool blocked) override {
        GameManager* g = GameManager::instance;
        if (!g) return;
        // The flag is the reverse of the input state: blocked means the input system is off.
        if (blocked)
            g->DisabeInputSystem();
        else
            g->EnableInputSystem();
    }

  private:
    // Kept from Start so that OnDestroy can take exactly this listener off again.
    Event<const PlayerShooting::ShotData&>::Id shotListener_ = 0;
};

// Another player's camera as the others see it: a round body with a nose where it looks.
GameObject* MakeAvatarTemplate(Transform* parent) {
    GameObject* avatar = GameObject::Create("PlayerAvatar", parent);
    // Switched off before its parts go on, so the template never stands in the scene as a player
    // of its own.
    avatar->SetActive(false);
    auto body = std::make_shared<Material>("AvatarBody");
    body->color = Color(0.95f, 0.55f, 0.15f, 1.f);
    avatar->AddComponent<MeshFilter>()->mesh = MakeSphereMesh();
    avatar->AddComponent<MeshRenderer>()->SetSharedMaterial(body);
    avatar->transform()->SetLocalScale(Vector3(0.8f));
    GameObject* nose = GameObject::Create("Nose", avatar->transform());
    auto lens = std::make_shared<Material>("AvatarLens");
    lens->color = Color(0.1f, 0.1f, 0.12f, 1.f);
    nose->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
    nose->AddComponent<MeshRenderer>()->SetSharedMaterial(lens);
    // Child of the scaled body, so these numbers shrink with it: 0.55 forward becomes 0.55 * 0.8 =
    // 0.44 in the parent's units.
    nose->transform()->SetLocalPosition(Vector3(0.f, 0.f, 0.55f));
    nose->transform()->SetLocalScale(Vector3(0.45f, 0.35f, 0.3f));
    return avatar;
}

}  // namespace

OnlineCoreObjects BuildOnlineCore(GameSceneObjects& scene) {
    OnlineCoreObjects out;
    GameObject* root = scene.multiplayer;
    // Without the root every member of the result stays null; BuildOnlineScene tests lobby and
    // room for this.
    if (!root) return out;
    // Expected on the root already. If it is missing, the rest is still built and only the
    // manager's links at the end are skipped.
    out.manager = root->GetComponent<MultiplayerManager>();
    root->AddComponent<OnlineGameLink>();
    out.duel = root->AddComponent<DuelConfig>();
    // Plain sliders until the room screen puts its own in their place: the settings work headless.
    out.duel->duelUI = GameObject::Create("DuelSettings", root->transform());
    out.duel->duelUI->SetActive(false);
    // Each tuple carries the address of the DuelConfig field, so the loop can fill it: firepower
    // runs from 1 to 10, blocks from 1 to 5.
    for (auto [name, max, slider] : {std::tuple{"Firepower", 10.f, &out.duel->firepowerSlider},
                                     std::tuple{"Blocks", 5.f, &out.duel->blocksSlider}}) {
        auto* s = GameObject::Create(name, out.duel->duelUI->transform())->AddComponent<Slider>();
        s->minValue = 1.f;
        s->maxValue = max;
        s->wholeNumbers = true;
        // Set after the range, and without notifying, so building the scene does not count as a
        // change of the settings.
        s->SetValueWithoutNotify(1.f);
        *slider = s;
    }
    root->AddComponent<CustomPropertyGenerator>();

    // The online data asset, kept loaded by the scene; an earlier scene's (tests build several) is let go.
    MasterManager::ResetInstanceInternal();
    auto master = std::make_shared<MasterManager>();
    master->_gameSettings = std::make_shared<GameSettings>();
    out.avatarTemplate = MakeAvatarTemplate(root->transform());
    master->_networkedTemplates.push_back(
        {out.avatarTemplate,
         NetworkedTemplate::PathFromAssetPath("Assets/Resources/MP/PlayerAvatar.prefab")});
    // The local pointer ends with this function; this component's reference is the one that stays
    // with the scene.
    root->AddComponent<SingltonReferensces>()->_masterManager = master;
    if (scene.player)
        if (auto* pc = scene.player->GetComponent<PlayerController>()) pc->mp_template = out.avatarTemplate;

    out.lobby = GameObject::Create("OnlineLobby", root->transform());
    out.lobby->SetActive(false);
    auto* lobby = out.lobby->AddComponent<CreateOrJoinRoomCanvas>();
    auto* create = out.lobby->AddComponent<CreateRoomMenu>();
    auto* rooms = out.lobby->AddComponent<RoomListingMenu>();
    // The menus are linked while their object is inactive, so the references are there before the
    // screen is first opened.
    lobby->_createRoomMenu = create;
    lobby->_roomListingMenu = rooms;
    create->_roomListingMenu = rooms;

    out.room = GameObject::Create("OnlineRoom", root->transform());
    out.room->SetActive(false);
    auto* room = out.room->AddComponent<CurrentRoomCanvas>();
    auto* players = out.room->AddComponent<PlayersListingMenu>();
    auto* leave = out.room->AddComponent<LeaveRoomMenu>();
    room->_playersListingMenu = players;
    room->_leaveRoomMenu = leave;

    out.canvases = root->AddComponent<RoomCanvases>();
    out.canvases->_createOrJoinRoomCanvas = lobby;
    out.canvases->_currentRoomCanvas = room;
    // Needs both canvases and their menus in place, so it comes after all the links above.
    out.canvases->FirstInitialize();

    if (MultiplayerManager* mm = out.manager) {
        mm->canvases = out.canvases;
        mm->createRoomMenu = create;
        mm->roomListingMenu = rooms;
        // Without a campaign the manager's endLevelPanel is left as it was.
        if (scene.campaign)
            if (auto* cm = scene.campaign->GetComponent<CampaignManager>())
                mm->endLevelPanel = cm->endLevelCanvas;
    }
    return out;
}

}  // namespace demolab
