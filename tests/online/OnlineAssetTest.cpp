// The online data asset (one instance, the networked-template registry) and other players'
// avatars following their poses.
#include <gtest/gtest.h>

#include "multiplayer/GameSettings.h"
#include "multiplayer/MasterManager.h"
#include "multiplayer/NetworkedAvatar.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Widgets.h"

namespace demolab::test {
namespace {

// The folder is found whatever its case, and backslashes count as separators and stay in the
// result. Only the last extension goes, so "Drone.v2.prefab" gives "Drone.v2", and a dot in a
// folder name is not taken for one. An asset outside such a folder has no path and gives an empty
// string.
TEST(NetworkedTemplatePath, IsWhatFollowsTheResourcesFolderWithoutExtension) {
    struct Case {
        const char* asset;
        const char* path;
    } cases[] = {
        {"Assets/Resources/MP/PlayerAvatar.prefab", "MP/PlayerAvatar"},
        {"Assets/resources/Avatar.prefab", "Avatar"},
        {"Assets\\RESOURCES\\Net\\Drone.v2.prefab", "Net\\Drone.v2"},
        {"Assets/Resources/Folder.d/NoExtension", "Folder.d/NoExtension"},
        {"Assets/Prefabs/Avatar.prefab", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NetworkedTemplate::PathFromAssetPath(c.asset), c.path) << c.asset;
}

// The lookup must fail with no asset and with two, and succeed once a single one is left. Both
// failures are logged with the number found.
TEST(MasterManagerAsset, ExactlyOneMustBeLoaded) {
    // The found instance is static and outlives a test, so it is dropped at both ends. Otherwise
    // the first lookup could answer with an asset from an earlier test.
    MasterManager::ResetInstanceInternal();
    {
        LogCapture log;
        EXPECT_EQ(MasterManager::Instance(), nullptr);
        EXPECT_TRUE(log.ContainsSubstring("No loaded asset of type MasterManager (0 found, 1 expected)"));
    }
    auto a = std::make_shared<MasterManager>();
    auto b = std::make_shared<MasterManager>();
    {
        LogCapture log;
        EXPECT_EQ(MasterManager::Instance(), nullptr);
        EXPECT_EQ(MasterManager::GameSettings(), nullptr);
        EXPECT_TRUE(log.ContainsSubstring("More than one loaded asset of type MasterManager (2 found"));
    }
    // The earlier failures must not be remembered: as soon as one asset is left, the same call
    // finds it.
    b.reset();
    EXPECT_EQ(MasterManager::Instance(), a);
    // Kept from then on, even when the scene lets go of it.
    MasterManager* kept = a.get();
    // The raw pointer owns nothing, so after this reset only the reference held by the manager
    // class can keep the asset alive.
    a.reset();
    EXPECT_EQ(MasterManager::Instance().get(), kept);
    MasterManager::ResetInstanceInternal();
}

TEST(MasterManagerAsset, TheRegistryMakesNetworkedCopiesOfRegisteredTemplatesWithAPath) {
    Scene scene;
    MasterManager::ResetInstanceInternal();
    auto master = std::make_shared<MasterManager>();
    GameObject* unnamed = GameObject::Create("Unnamed");
    GameObject* avatar = GameObject::Create("Avatar");
    GameObject* stranger = GameObject::Create("Stranger");
    // The same template is registered twice, first without a path, so a lookup that stopped at its
    // first entry would fail.
    master->_networkedTemplates = {{unnamed, ""}, {avatar, "MP/Avatar"}, {unnamed, "MP/Second"}};
    std::vector<std::string> spawned;
    // The spawner returns the template itself instead of a copy. Comparing the result with the
    // template therefore shows that the spawner's return value is handed back.
    MasterManager::SetSpawner([&](GameObject* t, const std::string& path, const Vector3&, const Quaternion&) {
        spawned.push_back(path);
        return t;
    });
    EXPECT_EQ(MasterManager::InstantiateNetworkTemplate(avatar, Vector3(0.f), Quaternion()), avatar);
    {
        LogCapture log;
        // The entry without a path is an error and the next entry of the same template serves.
        EXPECT_EQ(MasterManager::InstantiateNetworkTemplate(unnamed, Vector3(0.f), Quaternion()), unnamed);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
    // A template outside the registry gives null and must not reach the spawner, which is why the
    // list below holds two paths and not three.
    EXPECT_EQ(MasterManager::InstantiateNetworkTemplate(stranger, Vector3(0.f), Quaternion()), nullptr);
    EXPECT_EQ(spawned, (std::vector<std::string>{"MP/Avatar", "MP/Second"}));
    EXPECT_EQ(MasterManager::TemplateForPath("MP/Avatar"), avatar);
    EXPECT_EQ(MasterManager::TemplateForPath("MP/Nothing"), nullptr);
    // The spawner is static and captures a local vector by reference, so it must be cleared before
    // the test returns.
    MasterManager::SetSpawner({});
    MasterManager::ResetInstanceInternal();
}

// Reading the name can change it: fewer than three characters are replaced, and the made-up name
// is stored so that a second read gives the same one.
TEST(GameSettingsAsset, AShortNicknameIsReplacedByARandomUserName) {
    Random::InitState(3);
    GameSettings s;
    for (const char* shortName : {"", "ab"}) {
        s.nickName = shortName;
        const std::string made = s.NickName();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(made.rfind("User", 0), 0u);
        EXPECT_GT(made.size(), 4u);
        EXPECT_EQ(s.NickName(), made);  // stored
    }
    // Three characters are just enough to be kept.
    s.SetUsername("abc");
    EXPECT_EQ(s.NickName(), "abc");
    s.ResetForBuild();
    EXPECT_TRUE(s.nickName.empty());
}

TEST(NetworkedAvatarMotion, GlidesToEachPoseOverTheTimeItTookToCome) {
    Time::Reset();
    Scene scene;
    GameObject* go = GameObject::Create("Avatar");
    auto* avatar = go->AddComponent<NetworkedAvatar>();
    avatar->PushPose(Vector3(0.f), Quaternion(), Time::unscaledTime);
    EXPECT_EQ(go->transform()->position(), Vector3(0.f));
    // 3 frames later (0.05 s) the next pose: the avatar moves there over the next 0.05 s.
    for (int i = 0; i < 3; ++i) scene.Tick(1.f / 60.f);
    avatar->PushPose(Vector3(3.f, 0.f, 0.f), Quaternion(), Time::unscaledTime);
    // The glide covers 3 units in 3 frames, so x should be near 1 after this frame and near 2
    // after the next. The bounds leave half a unit on either side.
    scene.Tick(1.f / 60.f);
    const float x1 = go->transform()->position().x;
    scene.Tick(1.f / 60.f);
    const float x2 = go->transform()->position().x;
    EXPECT_GT(x1, 0.5f);
    EXPECT_LT(x1, 1.5f);
    EXPECT_GT(x2, x1);
    EXPECT_LT(x2, 2.5f);
    // Five frames have now passed since the pose, more than the glide needs, so the avatar must
    // rest on the pose and not run past it.
    for (int i = 0; i < 3; ++i) scene.Tick(1.f / 60.f);
    EXPECT_NEAR(go->transform()->position().x, 3.f, 1e-4f);
    // Time frozen in our game: the other player's camera still moves.
    Time::timeScale = 0.f;
    // This pose comes 5 frames after the last one, so the 30 frames below are more than its glide
    // needs. Its stamp is unscaled time, which goes on while the scale is zero.
    avatar->PushPose(Vector3(3.f, 1.f, 0.f), Quaternion(), Time::unscaledTime);
    for (int i = 0; i < 30; ++i) scene.Tick(1.f / 60.f);
    EXPECT_NEAR(go->transform()->position().y, 1.f, 1e-4f);
    // The scale is static and would freeze later tests if it stayed at zero.
    Time::timeScale = 1.f;
}

TEST(NetworkedAvatarMotion, TheNicknameStandsOverTheAvatarOnScreenAndHidesBehindTheCamera) {
    Time::Reset();
    Scene scene;
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>();
    GameObject* go = GameObject::Create("Avatar");
    auto* avatar = go->AddComponent<NetworkedAvatar>();
    avatar->nickname = "Friend";
    GameObject* plate = GameObject::Create("Nameplate");
    auto* rect = plate->AddComponent<RectTransform>();
    avatar->nickLabel = plate->AddComponent<Text>();
    // The avatar stands one label height below the camera's axis, which puts the label's point on
    // the axis. That is the middle of the screen, hence anchors of 0.5 in both directions.
    avatar->PushPose(Vector3(0.f, -NetworkedAvatar::kLabelHeight, 10.f), Quaternion(), Time::unscaledTime);
    scene.Tick(1.f / 60.f);
    EXPECT_EQ(avatar->nickLabel->text, "Friend");
    EXPECT_TRUE(plate->activeSelf());
    EXPECT_NEAR(rect->anchorMin.x, 0.5f, 1e-3f);
    EXPECT_NEAR(rect->anchorMin.y, 0.5f, 1e-3f);
    // Ten units behind the camera a projected point could still land on the screen, so the label
    // has to be switched off, not just moved.
    avatar->PushPose(Vector3(0.f, 0.f, -10.f), Quaternion(), Time::unscaledTime);
    for (int i = 0; i < 30; ++i) scene.Tick(1.f / 60.f);
    EXPECT_FALSE(plate->activeSelf());
    // The label goes with its avatar.
    const Ref<Text> label = avatar->nickLabel;
    Destroy(go);
    scene.Tick(1.f / 60.f);
    EXPECT_FALSE(label);
}

}  // namespace
}  // namespace demolab::test
