#include "RenderReport.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/RunnerHooks.h"
#include "platform/core/Time.h"

namespace demolab {

namespace {
// The last seconds of a run: what a frame costs once the debris has come to rest.
constexpr double kLateWindowSeconds = 5.0;
// A frame over this many medians is a stall a player feels; the report lists the worst of them.
constexpr double kStallFactor = 3.0;
constexpr size_t kStallsListed = 40;

struct Frames {
    std::vector<double> ms;
    std::vector<double> at;     // seconds since the first frame, at the end of each timed frame
    std::vector<bool> lowered;  // drawn with the lowered graphics setting
    std::vector<double> clock;  // the run's clock (Time::unscaledTime) of the frame: the steps run
    RenderStats last;
    std::chrono::steady_clock::time_point first, previous;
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
    if (f.started) {
        f.ms.push_back(std::chrono::duration<double, std::milli>(now - f.previous).count());
        f.at.push_back(std::chrono::duration<double>(now - f.first).count());
        f.lowered.push_back(stats.lowered);
        f.clock.push_back(Time::unscaledTime);
    } else {
        f.first = now;
    }
    f.started = true;
    f.previous = now;
    f.last = stats;
}

void RegisterRenderReport() {
    RegisterReportSection("render", [] {
        Frames& f = State();
        std::vector<double> t = f.ms, late;
        const double from = f.at.empty() ? 0.0 : f.at.back() - kLateWindowSeconds;
        for (size_t i = 0; i < f.ms.size(); ++i)
            if (f.at[i] >= from) late.push_back(f.ms[i]);
        std::sort(t.begin(), t.end());
        std::sort(late.begin(), late.end());
        auto at = [](const std::vector<double>& v, double q) {
            return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
        };
        // Frame times by graphics setting, for a run that switches "Lowered graphics" midway.
        nlohmann::json byQuality = nlohmann::json::object();
        for (bool low : {false, true}) {
            std::vector<double> q;
            for (size_t i = 0; i < f.ms.size(); ++i)
                if (f.lowered[i] == low) q.push_back(f.ms[i]);
            if (q.empty()) continue;
            std::sort(q.begin(), q.end());
            byQuality[low ? "lowered" : "full"] = {
                {"frames", q.size()}, {"frame_ms_median", at(q, 0.5)}, {"frame_ms_min", q.front()}};
        }
        // Every frame over kStallFactor medians, worst first, with the clock that says which
        // scenario steps had run (tools/frames.py names them).
        const double median = at(t, 0.5);
        std::vector<size_t> slow;
        for (size_t i = 0; i < f.ms.size(); ++i)
            if (f.ms[i] > kStallFactor * median) slow.push_back(i);
        std::sort(slow.begin(), slow.end(), [&](size_t a, size_t b) { return f.ms[a] > f.ms[b]; });
        nlohmann::json stalls = nlohmann::json::array();
        for (size_t k = 0; k < slow.size() && k < kStallsListed; ++k)
            stalls.push_back({{"frame", slow[k] + 1}, {"clock", f.clock[slow[k]]}, {"ms", f.ms[slow[k]]}});
        size_t longest = 0;
        for (size_t i = 1; i < f.ms.size(); ++i)
            if (f.ms[i] > f.ms[longest]) longest = i;
        return nlohmann::json{{"draw_calls", f.last.drawCalls},
                              {"triangles", f.last.triangles},
                              {"render_scale", f.last.renderScale},
                              {"frame_ms_median", at(t, 0.5)},
                              {"frame_ms_p95", at(t, 0.95)},
                              {"frame_ms_max", t.empty() ? 0.0 : t.back()},
                              {"frame_ms_max_clock", f.clock.empty() ? 0.0 : f.clock[longest]},
                              {"stall_factor", kStallFactor},
                              {"stalls", slow.size()},
                              {"stalls_worst", stalls},
                              {"late_window_seconds", kLateWindowSeconds},
                              {"late_frame_ms_median", at(late, 0.5)},
                              {"late_frame_ms_p95", at(late, 0.95)},
                              {"by_quality", byQuality},
                              {"programs_compiled_after_start", f.last.programsLinkedAfterStart},
                              {"states_first_used_after_start", f.last.statesFirstUsedAfterStart}};
    });
}

}  // namespace demolab
