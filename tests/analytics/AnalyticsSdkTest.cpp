/*
 * Checks the analytics event log by writing events through the SDK and reading its file back as
 * JSON. The file sits in each test's temporary preference folder. The SDK is used through static
 * calls, so the fixture resets it on both sides of a test. The dependency check is followed from
 * its own thread to the main one, and the last test covers a path that cannot be written.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/AnalyticsSdk.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "prefs/TempPrefs.h"

using namespace demolab;
using demolab::testing::TempPrefs;

namespace {

// Expects one complete JSON value per line. A malformed line throws, which fails the test, and a
// missing file gives an empty list.
std::vector<nlohmann::json> ReadEvents(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

struct AnalyticsSdkTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        AnalyticsSdk::Reset();
    }
    // Collection state and output path would otherwise carry over into the next test in the
    // process.
    void TearDown() override { AnalyticsSdk::Reset(); }
    TempPrefs prefs;
    std::string file() const { return prefs.dir() + "/analytics.jsonl"; }
};

TEST_F(AnalyticsSdkTest, EventsGoBesideThePreferenceStoreOnlyWhileCollectionIsOn) {
    EXPECT_EQ(AnalyticsSdk::outputPath(), file());
    AnalyticsSdk::LogEvent("Dropped");
    AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    AnalyticsSdk::LogEvent("Kept");
    AnalyticsSdk::SetAnalyticsCollectionEnabled(false);
    AnalyticsSdk::LogEvent("DroppedToo");
    // Three events were sent, with collection off, on and off again, so one line is expected. Its
    // parameters are an empty array rather than null.
    auto events = ReadEvents(file());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "Kept");
    EXPECT_EQ(events[0]["params"], nlohmann::json::array());
}

TEST_F(AnalyticsSdkTest, AnEventLineHoldsTheNameTypedParametersInOrderAndTheWallClock) {
    AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    // The quote and line break show that text is escaped and the event still fits on one line. 1
    // << 40 is 1099511627776, which needs more than 32 bits.
    AnalyticsSdk::LogEvent(AnalyticsSdk::kEventLevelStart,
                           {{"Level", 3}, {"Who", "O\"Brien\n"}, {"Big", int64_t{1} << 40}});
    auto events = ReadEvents(file());
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"name": "Level", "type": "int", "value": 3},
        {"name": "Who", "type": "string", "value": "O\"Brien\n"},
        {"name": "Big", "type": "int", "value": 1099511627776}])");
    EXPECT_EQ(events[0]["event"], "level_start");
    EXPECT_EQ(events[0]["params"], expected);
    const std::string time = events[0]["time"];
    // UTC in ISO 8601 form with exactly three digits of milliseconds.
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << time;
}

TEST_F(AnalyticsSdkTest, TheDependencyCheckContinuesOnTheMainThreadAtAFrameStart) {
    Scene scene;
    const std::thread::id mainThread = std::this_thread::get_id();
    bool ran = false;
    std::thread::id ranOn;
    DependencyStatus status = DependencyStatus::UnavailableOther;
    AnalyticsSdk::CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        ran = true;
        ranOn = std::this_thread::get_id();
        status = s;
    });
    // Waiting for the checking thread makes the next two checks certain: its work is done, so the
    // callback can only be sitting in the main thread's queue.
    AnalyticsSdk::WaitForPendingChecks();
    EXPECT_FALSE(ran);  // posted, not run on the checking thread
    EXPECT_EQ(MainThread::PendingCount(), 1u);
    // One frame empties the queue, and the callback then runs on the thread that ticks the scene.
    scene.Tick(1.f / 60);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(status, DependencyStatus::Available);
}

TEST_F(AnalyticsSdkTest, AnUnwritableFileIsReportedOnceAndNothingThrows) {
    // The folders on this path do not exist, so opening the file fails.
    AnalyticsSdk::SetOutputPath(prefs.dir() + "/missing/folder/analytics.jsonl");
    AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    LogCapture cap;
    AnalyticsSdk::LogEvent("a");
    AnalyticsSdk::LogEvent("b");
    // Two failed events but one warning, so a lasting fault does not flood the log.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.ContainsSubstring("Analytics could not write " + prefs.dir() +
                                      "/missing/folder/analytics.jsonl"));
}

}  // namespace
