// Settings: restored from the store on the first frame, stored on change, handed on to what they
// drive; the effects volume and the pitch of effect sounds.
#include <gtest/gtest.h>

#include <memory>

#include "destruction/DebriManager.h"
#include "explosives/VolumeController.h"
#include "game/GameManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerConfig.h"
#include "player/PlayerController.h"
#include "player/SliderLabel.h"
#include "prefs/TempPrefs.h"
#include "scene/GameScene.h"

using namespace demolab;
using demolab::testing::TempPrefs;

namespace {

struct ConfigTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        InputSystem::Reset();
        MultiplayerManager::SetConnected(false);
    }
    // A settings component with one toggle shown by two controls, and two sliders.
    PlayerConfig* BuildConfig(bool toggleDefault) {
        GameObject* go = GameObject::Create("Settings");
        go->SetActive(false);
        cfg = go->AddComponent<PlayerConfig>();
        t1 = GameObject::Create("ToggleA", go->transform())->AddComponent<Toggle>();
        t2 = GameObject::Create("ToggleB", go->transform())->AddComponent<Toggle>();
        cfg->freezeDebris.name = "FreezeDebris";
        cfg->freezeDebris.value = toggleDefault;
        cfg->freezeDebris.toggles = {t1, t2};
        cfg->freezeDebris.onChange.AddListener([this](bool v) { toggleEvents.push_back(v); });
        intSlider = GameObject::Create("Debris", go->transform())->AddComponent<Slider>();
        intSlider->minValue = 1;
        intSlider->maxValue = 12;
        cfg->debrisAmount.name = "DebrisPerBlock";
        cfg->debrisAmount.slider = intSlider;
        cfg->debrisAmount.onChange.AddListener([this](int v) { intEvents.push_back(v); });
        slider = GameObject::Create("Sens", go->transform())->AddComponent<Slider>();
        slider->minValue = 0;
        slider->maxValue = 3;
        cfg->sensetivity.name = "Sensetivity";
        cfg->sensetivity.slider = slider;
        go->SetActive(true);
        scene->Tick(1.f / 60.f);
        return cfg;
    }
    void Restart() {
        scene = std::make_unique<Scene>();
        toggleEvents.clear();
        intEvents.clear();
    }
    TempPrefs prefs;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    PlayerConfig* cfg = nullptr;
    Toggle *t1 = nullptr, *t2 = nullptr;
    Slider *intSlider = nullptr, *slider = nullptr;
    std::vector<bool> toggleEvents;
    std::vector<int> intEvents;
};

TEST_F(ConfigTest, AToggleWritesItsDefaultOnceAndStaysOffOnceSwitchedOff) {
    BuildConfig(true);
    // First run: the key and its marker are written, both controls show it, the event says on.
    EXPECT_TRUE(PreferenceStore::HasKey("FreezeDebris"));
    EXPECT_TRUE(PreferenceStore::HasKey("FreezeDebrisEverSave"));
    EXPECT_TRUE(t1->isOn());
    EXPECT_TRUE(t2->isOn());
    EXPECT_EQ(toggleEvents, std::vector<bool>{true});

    t2->SetIsOn(false);  // the player switches it off on one of the two controls
    EXPECT_FALSE(t1->isOn());
    EXPECT_FALSE(PreferenceStore::HasKey("FreezeDebris"));
    EXPECT_EQ(toggleEvents, (std::vector<bool>{true, false}));

    // Next run: the marker says the default was written, so the absent key means off.
    for (int run = 0; run < 2; ++run) {
        Restart();
        BuildConfig(true);
        EXPECT_FALSE(cfg->freezeDebris.value);
        EXPECT_FALSE(t1->isOn());
        EXPECT_FALSE(PreferenceStore::HasKey("FreezeDebris"));
        EXPECT_EQ(toggleEvents, std::vector<bool>{false});
    }
}

TEST_F(ConfigTest, AnOffDefaultWritesOnlyTheMarker) {
    BuildConfig(false);
    EXPECT_FALSE(PreferenceStore::HasKey("FreezeDebris"));
    EXPECT_TRUE(PreferenceStore::HasKey("FreezeDebrisEverSave"));
    t1->SetIsOn(true);
    Restart();
    BuildConfig(false);
    EXPECT_TRUE(cfg->freezeDebris.value);
    EXPECT_TRUE(t2->isOn());
}

TEST_F(ConfigTest, SlidersStoreTheirValueAndAnIntSliderTruncates) {
    BuildConfig(false);
    EXPECT_EQ(cfg->debrisAmount.value, 3);  // nothing stored: the authored default
    EXPECT_EQ(intEvents, std::vector<int>{3});
    EXPECT_FLOAT_EQ(intSlider->value(), 3.f);
    intSlider->SetValue(3.9f);
    EXPECT_EQ(PreferenceStore::GetInt("DebrisPerBlock", -1), 3);
    EXPECT_EQ(intEvents.back(), 3);
    slider->SetValue(1.75f);
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("Sensetivity", -1.f), 1.75f);

    // A setting that is not saved follows its control but leaves the store alone.
    cfg->sensetivity.saveValue = false;
    slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("Sensetivity", -1.f), 1.75f);

    Restart();
    BuildConfig(false);
    EXPECT_FLOAT_EQ(slider->value(), 1.75f);
    EXPECT_EQ(cfg->debrisAmount.value, 3);
}

TEST_F(ConfigTest, TheLabelShowsTheIntegerPartOfTheScaledValue) {
    GameObject* go = GameObject::Create("Slider");
    auto* s = go->AddComponent<Slider>();
    s->maxValue = 10.f;
    Text* t = GameObject::Create("Label")->AddComponent<Text>();
    auto* label = go->AddComponent<SliderLabel>();
    label->_labelT = t;
    label->_multLabel = 100.f;
    struct Case {
        float value;
        const char* shown;
    } cases[] = {{0.29f, "29"}, {0.57f, "57"}, {1.f, "100"}, {0.005f, "0"}, {2.999999f, "300"}};
    for (const Case& c : cases) {
        s->SetValue(c.value);
        EXPECT_EQ(t->text, c.shown) << c.value;
    }
    // A silent set (a restored value) is caught up with at the end of the frame.
    s->SetValueWithoutNotify(0.42f);
    scene->Tick(1.f / 60.f);
    EXPECT_EQ(t->text, "42");
}

TEST_F(ConfigTest, TheFrameRateToggleSetsTheTarget) {
    PlayerConfig::LimitFPS(true);
    EXPECT_EQ(Application::targetFrameRate, 60);
    PlayerConfig::LimitFPS(false);
    EXPECT_EQ(Application::targetFrameRate, 30);
    Application::targetFrameRate = -1;
}

// The game's settings screen: a changed setting is applied at once and survives a restart.
TEST_F(ConfigTest, TheGamesSettingsApplyAtOnceAndSurviveARestart) {
    for (int run = 0; run < 2; ++run) {
        Restart();
        BuildGameScene();
        for (int i = 0; i < 3; ++i) scene->Tick(1.f / 60.f);
        PlayerConfig* game = scene->FindObjectOfType<PlayerConfig>(true);
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->loaded());
        PlayerController* pc = PlayerController::instance;
        DebriManager* dm = DebriManager::instance;
        if (run == 0) {
            EXPECT_FLOAT_EQ(pc->rotationSens, 1.f);
            EXPECT_FLOAT_EQ(pc->boost, 3.5f);
            EXPECT_EQ(Application::targetFrameRate, 60);
            game->sensetivity.slider->SetValue(2.2f);
            game->camSpeed.slider->SetValue(6.f);
            game->debrisAmount.slider->SetValue(7.f);
            game->freezeDebris.toggles.front()->SetIsOn(false);
            game->combineDebris.toggles.front()->SetIsOn(false);
            game->fpsLimit60.toggles.front()->SetIsOn(false);
            game->effectsVolume.slider->SetValue(0.6f);
        }
        // Applied at once in the first run, restored in the second.
        EXPECT_FLOAT_EQ(pc->rotationSens, 2.2f) << run;
        EXPECT_FLOAT_EQ(pc->boost, 6.f) << run;
        EXPECT_EQ(dm->destructionResolution, 7) << run;
        EXPECT_FALSE(dm->freezeBodies) << run;
        EXPECT_FALSE(dm->combineDebris) << run;
        EXPECT_EQ(Application::targetFrameRate, 30) << run;
        EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("FXV", 0.f), 0.6f) << run;
        EXPECT_EQ(PreferenceStore::GetInt("DebrisPerBlock", 0), 7) << run;
        scene->DestroyAll();
    }
    Application::targetFrameRate = -1;
}

// An effect sound: created inactive with its clip, then woken.
AudioSource* PlaySound() {
    GameObject* go = GameObject::Create("Sound");
    go->SetActive(false);
    auto* src = go->AddComponent<AudioSource>();
    src->clip = AudioLibrary::Get("explosion");
    go->AddComponent<VolumeController>()->type = 1;
    go->SetActive(true);
    return src;
}

TEST_F(ConfigTest, EffectSoundsFollowTheTimeScaleAndTheEffectsVolume) {
    BuildGameScene();
    scene->Tick(1.f / 60.f);
    GameManager* gm = GameManager::instance;
    gm->ForceSetSpeedLevel(1);  // slow motion, time scale 0.303
    AudioSource* src = PlaySound();
    scene->Tick(1.f / 60.f);
    EXPECT_FLOAT_EQ(src->pitch, 0.303f);
    gm->ForceSetSpeedLevel(5);
    scene->Tick(1.f / 60.f);
    EXPECT_FLOAT_EQ(src->pitch, 1.f);
    // Near a freeze the pitch stays where it was.
    gm->SetTimeFreeze(true);
    scene->Tick(1.f / 60.f);
    EXPECT_FLOAT_EQ(src->pitch, 1.f);
    gm->SetTimeFreeze(false);

    // The effects volume rescales the playing sound and is read by new ones; at 0.03 or less
    // no effect sound plays at all.
    PlayerConfig* cfg = scene->FindObjectOfType<PlayerConfig>(true);
    const float before = src->volume;
    cfg->effectsVolume.slider->SetValue(0.5f);
    EXPECT_NEAR(src->volume, before * 0.5f / 0.25f, 1e-4f);
    cfg->effectsVolume.slider->SetValue(0.02f);
    AudioSource* muted = PlaySound();
    Ref<GameObject> mutedObj(muted->gameObject());
    scene->Tick(1.f / 60.f);
    EXPECT_FALSE(mutedObj);
    scene->DestroyAll();
}

}  // namespace
