#include "runner/GameSession.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "common/RunStats.h"
#include "common/RunnerHooks.h"
#include "platform/ads/AdNetwork.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "multiplayer/MultiplayerManager.h"
#include "runner/RunReport.h"
#include "runner/Scenario.h"
#include "scene/GameScene.h"
#include "services/AdsManager.h"
#include "services/CrossPromo.h"

namespace demolab {

struct GameSession::Impl {
    RunnerOptions options;
    std::unique_ptr<Scene> ownScene;
    Scene* scene = nullptr;
    Scenario scenario;
    size_t nextStep = 0;
    long long frames = 0;
    bool quit = false;
    std::string error;
    bool drawsFrames = false;
    size_t runningStep = 0;  // index of the step being run, for messages of deferred work
    struct Shot {
        size_t step;
        std::string path;
    };
    std::vector<Shot> pendingShots;
    // A "wait" step holding the scenario: the steps after it run once its condition holds, and
    // their times move on by the seconds it held.
    struct Wait {
        size_t step;
        std::string action;
        nlohmann::json until;  // {"section.field": value, ...}
        double timeout = 0;
        double started = 0;
    };
    std::optional<Wait> wait;
    double heldSeconds = 0;
};

namespace {

// The session whose steps run: the runner's own actions reach it here.
GameSession::Impl* g_active = nullptr;

Status ReadScreenshotFile(const ScenarioStep& step, std::string& file) {
    if (Status s = step.ReadText("file", file); !s) return s;
    if (file.empty()) return Fail("\"file\" needs a file name");
    return Status();
}

Status CheckScreenshot(const ScenarioStep& step) {
    std::string file;
    return ReadScreenshotFile(step, file);
}

Status RunScreenshot(const ScenarioStep& step) {
    std::string file;
    if (Status s = ReadScreenshotFile(step, file); !s) return s;
    if (!g_active) return Fail("there is no run");
    if (!g_active->drawsFrames) {
        // Headless runs draw nothing; the rest of the scenario still runs.
        Log::Info("Screenshot step " + std::to_string(g_active->runningStep) +
                  ": a headless run draws no frame; " + file + " is not written");
        return Status();
    }
    g_active->pendingShots.push_back({g_active->runningStep, file});
    return Status();
}

// Longest a wait may hold a run, seconds.
constexpr double kMaxWaitSeconds = 600;

Status CheckWait(const ScenarioStep& step) {
    const JsonValue until = step.value()["until"];
    if (!until.isObject() || until.size() == 0)
        return Fail("\"until\" must be an object of report fields and values, e.g. {\"online.players\": 2}");
    for (const auto& [field, value] : until.json().items()) {
        const size_t dot = field.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == field.size())
            return Fail("\"until\": \"" + field.substr(0, scenario_limits::kMaxQuotedChars) +
                        "\" is not a report field (section.field)");
        if (value.is_object() || value.is_array())
            return Fail("\"until\": \"" + field + "\" needs a plain value");
    }
    return step.CheckNumber("timeout", 0.1, kMaxWaitSeconds);
}

Status RunWait(const ScenarioStep& step) {
    if (Status s = CheckWait(step); !s) return s;
    if (!g_active) return Fail("there is no run");
    double timeout = 0;
    if (Status s = step.ReadNumber("timeout", 0.1, kMaxWaitSeconds, timeout); !s) return s;
    g_active->wait = GameSession::Impl::Wait{g_active->runningStep, "wait", step.value()["until"].json(),
                                             timeout, Time::unscaledTime};
    return Status();
}

// The report's value at "section.a.b", or null when there is none.
nlohmann::json ReportField(const std::string& path) {
    const size_t dot = path.find('.');
    const std::string section = path.substr(0, dot);
    for (const ReportSection& s : ReportSections()) {
        if (s.key != section) continue;
        nlohmann::json j = s.fn();
        size_t from = dot + 1;
        while (from <= path.size()) {
            const size_t next = path.find('.', from);
            const std::string key =
                path.substr(from, next == std::string::npos ? std::string::npos : next - from);
            if (!j.is_object() || !j.contains(key)) return nullptr;
            j = j[key];
            if (next == std::string::npos) break;
            from = next + 1;
        }
        return j;
    }
    return nullptr;
}

// Numbers compare by value (2 and 2.0 are one), everything else as it is.
bool SameValue(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    return a == b;
}

void RegisterRunnerActions() {
    // The view is placed with the player's "aim".
    RegisterScenarioAction("screenshot", {"file"}, RunScreenshot, CheckScreenshot);
    RegisterScenarioAction("wait", {"until", "timeout"}, RunWait, CheckWait);
}

Status CheckSettingNames(const RunnerOptions& options) {
    for (const auto& [name, value] : options.settings) {
        if (FindSetting(name)) continue;
        std::string known;
        for (const std::string& n : SettingNames()) known += (known.empty() ? "" : ", ") + n;
        return Fail("--set: unknown setting \"" + name + "\" (known: " + known + ")");
    }
    return Status();
}

Status OpenPreferences(const RunnerOptions& options) {
    const std::string prefs = PreferenceStore::ResolvePath(options.prefsPath);
    if (prefs.empty()) {
        PreferenceStore::OpenInMemory();
        Log::Warning("No data folder found: settings and progress are kept in memory for this run only");
    } else if (!PreferenceStore::Open(prefs) && !options.prefsPath.empty()) {
        return Fail("--prefs: cannot use " + options.prefsPath + " as the preference store");
    }
    return Status();
}

// Every --set in order; the first failure is the one reported, after all were tried.
Status ApplySettings(const RunnerOptions& options) {
    Status first;
    for (const auto& [name, value] : options.settings)
        if (const SettingFn* set = FindSetting(name))
            if (const Status e = (*set)(value); !e && first.ok())
                first = Fail("--set " + name + "=" + value + ": " + e.message());
    return first;
}

}  // namespace

GameSession::GameSession() : impl_(std::make_unique<Impl>()) {}

GameSession::~GameSession() {
    if (g_active == impl_.get()) g_active = nullptr;
    // Joins a running dependency check before the scene it reports to goes away.
    AnalyticsSdk::WaitForPendingChecks();
    impl_->ownScene.reset();
}

Result<std::unique_ptr<GameSession>> GameSession::Prepare(const RunnerOptions& options) {
    RegisterGameSceneRunnerHooks();
    RegisterRunnerActions();
    std::unique_ptr<GameSession> s(new GameSession());
    Impl& m = *s->impl_;
    m.options = options;
    g_active = &m;

    if (!options.scenarioPath.empty()) {
        Result<Scenario> loaded = Scenario::Load(options.scenarioPath);
        if (!loaded) return loaded.status();
        m.scenario = std::move(loaded).value();
    }
    if (Status known = CheckSettingNames(options); !known) return known;
    if (Status opened = OpenPreferences(options); !opened) return opened;

    Time::Reset();
    Log::ResetCounts();
    Application::ResetQuit();
    Random::InitState(options.seed);
    AdNetwork::Reset();
    return s;
}

Status GameSession::BuildInto(Scene& scene) {
    Impl& m = *impl_;
    m.scene = &scene;
    // The run's counters, new with the run, before anything that counts exists.
    GameObject::Create("RunStats")->AddComponent<RunStats>();
    Status set;
    BuildGameScene([&](GameSceneObjects& objects) {
        // A scripted run asks for consent and shows the cross promotion only when told to
        // (a consent step, or the settings): its steps would wait under the panel otherwise.
        if (!m.scenario.empty() || m.options.headless)
            if (objects.services) {
                if (auto* a = objects.services->GetComponent<AdsManager>()) a->askConsentOnLaunch = false;
                if (auto* c = objects.services->GetComponent<CrossPromo>()) c->enabled = false;
            }
        // --server first, so that a --set of the same setting has the last word.
        if (!m.options.serverAddress.empty() && objects.multiplayer)
            if (auto* mm = objects.multiplayer->GetComponent<MultiplayerManager>())
                mm->serverAddress = m.options.serverAddress;
        set = ApplySettings(m.options);
    });
    if (!set) return set;
    if (!m.options.settings.empty()) {
        // The player's stored settings load in a Start and would undo an override such as
        // DebriManager.freezeBodies=false without a word: the scene starts now, before any step,
        // and the overrides go in again on top of what it loaded.
        scene.RunPendingStarts();
        if (Status again = ApplySettings(m.options); !again) return again;
    }
    return m.scenario.CheckActions();
}

Result<std::unique_ptr<GameSession>> GameSession::Create(const RunnerOptions& options) {
    Result<std::unique_ptr<GameSession>> prepared = Prepare(options);
    if (!prepared) return prepared;
    std::unique_ptr<GameSession> s = std::move(prepared).value();
    s->impl_->ownScene = std::make_unique<Scene>();
    if (Status built = s->BuildInto(*s->impl_->ownScene); !built) return built;
    return s;
}

bool GameSession::RunDueSteps() {
    Impl& m = *impl_;
    if (m.quit || !m.error.empty()) return false;
    const std::vector<TimedStep>& steps = m.scenario.steps();
    if (m.wait) {
        std::string unmet;
        for (const auto& [field, value] : m.wait->until.items()) {
            const nlohmann::json now = ReportField(field);
            if (!SameValue(now, value)) {
                unmet = field + " is " + now.dump() + ", not " + value.dump();
                break;
            }
        }
        const double held = Time::unscaledTime - m.wait->started;
        if (unmet.empty()) {
            m.heldSeconds += held;
            m.wait.reset();
        } else if (held > m.wait->timeout) {
            m.error = "scenario " + m.options.scenarioPath + ", step " + std::to_string(m.wait->step) +
                      " (\"wait\"): still waiting after " + LimitText(m.wait->timeout) + " s: " + unmet;
            return false;
        } else {
            return true;
        }
    }
    // A step is due at the start of the first frame that begins at or after its time.
    while (!m.wait && m.nextStep < steps.size() &&
           steps[m.nextStep].at + m.heldSeconds <= Time::unscaledTime + 1e-9) {
        const TimedStep& timed = steps[m.nextStep++];
        const ScenarioAction* a = FindScenarioAction(timed.action);
        m.runningStep = timed.step.index();
        Status e;
        try {
            e = a ? a->run(timed.step) : Fail("the action is no longer known");
        } catch (const std::exception& ex) {
            e = Fail(ex.what());
        }
        if (!e) {
            m.error = "scenario " + m.options.scenarioPath + ", step " + std::to_string(timed.step.index()) +
                      " (\"" + timed.action + "\"): " + e.message();
            return false;
        }
    }
    return true;
}

void GameSession::FrameTicked() {
    Impl& m = *impl_;
    ++m.frames;
    if (Application::quitRequested()) m.quit = true;
}

void GameSession::SetDrawsFrames(bool draws) {
    impl_->drawsFrames = draws;
}

void GameSession::WriteScreenshots(const std::function<bool(const std::string& path)>& capture) {
    Impl& m = *impl_;
    std::vector<Impl::Shot> shots = std::move(m.pendingShots);
    m.pendingShots.clear();
    for (const Impl::Shot& shot : shots) {
        if (capture(shot.path)) continue;
        if (m.error.empty())
            m.error = "scenario " + m.options.scenarioPath + ", step " + std::to_string(shot.step) +
                      " (\"screenshot\"): cannot write " + shot.path;
    }
}

bool GameSession::Tick(float realDelta) {
    Impl& m = *impl_;
    if (!RunDueSteps()) return false;
    if (!Application::quitRequested()) {
        InputSystem::Update();  // injected input (tests) applies before the frame, as in the window
        m.scene->Tick(realDelta);
        ++m.frames;
    }
    if (Application::quitRequested()) {
        m.quit = true;
        m.scene->NotifyApplicationQuit();
        return false;
    }
    return true;
}

long long GameSession::plannedFrames() const {
    const Impl& m = *impl_;
    if (m.options.frames >= 0) return m.options.frames;
    if (m.options.seconds >= 0)
        return std::llround(m.options.seconds / static_cast<double>(kHeadlessFrameSeconds));
    double length = kDemoSeconds;
    if (!m.scenario.empty()) length = std::max(length, m.scenario.steps().back().at + 1.0 + m.heldSeconds);
    const auto frames =
        static_cast<long long>(std::ceil(length / static_cast<double>(kHeadlessFrameSeconds) - 1e-6));
    // While a wait holds, the run goes on: its timeout ends it.
    return m.wait ? std::max(frames, m.frames + 1) : frames;
}

long long GameSession::framesRun() const {
    return impl_->frames;
}
bool GameSession::quitRequested() const {
    return impl_->quit;
}
const std::string& GameSession::error() const {
    return impl_->error;
}
Scene& GameSession::scene() {
    return *impl_->scene;
}

std::string GameSession::ReportText() const {
    const Impl& m = *impl_;
    RunSummary run;
    run.frames = m.frames;
    run.fixedSteps = m.scene ? m.scene->fixedStepCount() : 0;
    run.seed = m.options.seed;
    run.quit = m.quit;
    run.failed = !m.error.empty();
    run.scenarioPath = m.options.scenarioPath;
    run.steps = m.scenario.steps().size();
    run.stepsDone = m.nextStep;
    return demolab::ReportText(run);
}

int WriteReport(const GameSession& session, const RunnerOptions& options, std::ostream& out,
                std::ostream& err) {
    return WriteReportText(session.ReportText(), options.reportPath, out, err);
}

}  // namespace demolab
