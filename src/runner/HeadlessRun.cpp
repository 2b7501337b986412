#include "runner/HeadlessRun.h"

#include <chrono>
#include <ostream>
#include <thread>

#include "platform/core/Application.h"
#include "runner/GameSession.h"

namespace demolab {

int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    Application::isHeadless = true;
    Result<std::unique_ptr<GameSession>> created = GameSession::Create(options);
    if (!created) {
        err << "demolab: " << created.message() << "\n";
        return kExitBadInput;
    }
    std::unique_ptr<GameSession> session = std::move(created).value();
    // The plan grows while a "wait" step holds the scenario; the wait's timeout bounds it.
    const auto start = std::chrono::steady_clock::now();
    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kHeadlessFrameSeconds));
    for (long long i = 0; i < session->plannedFrames(); ++i) {
        // Behind the wall clock, frames follow one another at once until they catch up.
        if (options.realtime) std::this_thread::sleep_until(start + frame * i);
        if (!session->Tick(kHeadlessFrameSeconds)) break;
    }
    if (!session->error().empty()) {
        err << "demolab: " << session->error() << "\n";
        return kExitBadInput;
    }
    return WriteReport(*session, options, out, err);
}

}  // namespace demolab
