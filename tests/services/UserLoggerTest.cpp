/*
 * Checks that UserLogger shows a message at once, hides it after its duration in real time, and
 * lets a newer message replace both the text and the hiding time. Tests move time forward with
 * Run, in whole frames.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"
#include "services/UserLogger.h"

using namespace demolab;

namespace {

struct UserLoggerTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        GameObject* ui = GameObject::Create("Interface");
        ui->AddComponent<Canvas>();
        panel = GameObject::Create("LogCanvas", ui->transform());
        label = GameObject::Create("LogText", panel->transform())->AddComponent<Text>();
        panel->SetActive(false);
        logger = ui->AddComponent<UserLogger>();
        logger->logCanvas = panel;
        logger->logT = label;
    }
    // Frames of 1/60 s real time each.
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) scene.Tick(1.f / 60);
    }
    Scene scene;
    GameObject* panel = nullptr;
    Text* label = nullptr;
    UserLogger* logger = nullptr;
};

TEST_F(UserLoggerTest, PublishesItselfWhenCreated) {
    EXPECT_EQ(UserLogger::instance, logger);
}

TEST_F(UserLoggerTest, AMessageShowsAtOnceAndHidesAfterItsDuration) {
    logger->LogMessage("Map saved", 1.f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(label->text, "Map saved");
    // 0.95 s is 57 frames, still inside the 1 s; the six frames of the next Run bring the total to
    // 1.05 s.
    Run(0.95);
    EXPECT_TRUE(panel->activeSelf());
    Run(0.1);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(UserLoggerTest, ASecondMessageReplacesTheFirstAndHidesItsOwnDurationLater) {
    logger->LogMessage("Connecting", 2.f);
    Run(1.0);
    logger->LogMessage("Connected", 1.5f);
    EXPECT_EQ(label->text, "Connected");
    // The clock now stands at 2.2 s. The first message would have ended at 2.0 s, and the second
    // ends at 1.0 + 1.5 = 2.5 s.
    Run(1.2);  // past the first message's end
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(label->text, "Connected");
    Run(0.4);  // 1.6 s after the second call
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(UserLoggerTest, AMessageWhileTimeIsFrozenStillDisappears) {
    // Game time stands still at scale 0, so the panel can only disappear if its duration is
    // counted in unscaled time.
    Time::timeScale = 0.f;
    logger->LogMessage("Slot is empty", 0.7f);
    Run(0.6);
    EXPECT_TRUE(panel->activeSelf());
    Run(0.2);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Time::time, 0.0);
}

}  // namespace
