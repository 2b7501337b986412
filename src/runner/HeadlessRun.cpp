#include "runner/HeadlessRun.h"

#include <ostream>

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
    const long long frames = session->plannedFrames();
    for (long long i = 0; i < frames; ++i)
        if (!session->Tick(kHeadlessFrameSeconds)) break;
    if (!session->error().empty()) {
        err << "demolab: " << session->error() << "\n";
        return kExitBadInput;
    }
    return WriteReport(*session, options, out, err);
}

}  // namespace demolab
