#include "RenderReport.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <nlohmann/json.hpp>

#include "scene/RunnerRegistry.h"

namespace demolab {

namespace {
struct Frames {
    std::vector<double> ms;
    RenderStats last;
    std::chrono::steady_clock::time_point previous;
    bool started = false;
};
Frames& State() {
    static Frames f;
    return f;
}
}  // namespace

void RecordRenderFrame(const RenderStats& stats) {
    Frames& f = State();
    const auto now = std::chrono::steady_clock::now();
    if (f.started) f.ms.push_back(std::chrono::duration<double, std::milli>(now - f.previous).count());
    f.started = true;
    f.previous = now;
    f.last = stats;
}

void RegisterRenderReport() {
    RegisterReportSection("render", [] {
        Frames& f = State();
        std::vector<double> t = f.ms;
        std::sort(t.begin(), t.end());
        auto at = [&](double q) {
            return t.empty() ? 0.0 : t[std::min(t.size() - 1, static_cast<size_t>(q * (t.size() - 1) + 0.5))];
        };
        return nlohmann::json{{"draw_calls", f.last.drawCalls},
                              {"triangles", f.last.triangles},
                              {"frame_ms_median", at(0.5)},
                              {"frame_ms_p95", at(0.95)}};
    });
}

}  // namespace demolab
