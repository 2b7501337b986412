// What the support check and the release of a falling group cost, this build against an older
// one side by side: each scenario is played headless by both games in turn, `--rounds` times
// (3 by default), and the min and median of each figure from the runs' reports are printed.
//
//   bench_topple_cost [--old PATH/demolab] [--rounds N]
//
// Figures (the `support` section): `check_ms_max` (the longest support check),
// `graph_check_cpu_ms_max` (the longest of the checks that walked the kept graph of the structure,
// all but a level's first few; 0 from a build without it), `make_ms_max` (the
// longest frame's share of making a falling group), `release_frames_ms_max` (the longest
// frame-long span of the ten from the start of the check that released a group), each on the
// wall clock and on the main thread's CPU clock (`_cpu_`: on a loaded machine the wall clock
// counts the waits for a core), and `release_step_ms_max` (the longest physics step of the ten
// after a release). The machine's load is printed before and after.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_topple_run.h"

namespace {

namespace fs = std::filesystem;
using demolab::bench::PlayGame;
using nlohmann::json;

// The largest releases, and the large levels' checks.
constexpr const char* kScenarios[] = {"topple_skyscraper_east_wall_left", "topple_skyscraper_west_bottom_row",
                                      "twin_towers_bottom_layer",         "citadel_120_base_blocks",
                                      "destruction_cap_citadel",          "destruction_cap_great_pyramid",
                                      "destruction_cap_glass_district"};
constexpr const char* kFigures[] = {
    "check_ms_max",    "check_cpu_ms_max",      "graph_check_cpu_ms_max",    "make_ms_max",
    "make_cpu_ms_max", "release_frames_ms_max", "release_frames_cpu_ms_max", "release_step_ms_max"};

std::string Uptime() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return "load average " + a + ", " + b + ", " + c + " on " +
           std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::canonical(fs::path(argv[0])).parent_path();
    fs::path games[2] = {"", self / "demolab"};
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--old" && i + 1 < argc) {
            games[0] = argv[++i];
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_topple_cost [--old PATH/demolab] [--rounds N]\n");
            return 2;
        }
    }
    const bool withOld = !games[0].empty();
    if (withOld && !fs::exists(games[0])) {
        std::fprintf(stderr, "bench_topple_cost: no game at %s\n", games[0].c_str());
        return 2;
    }
    const fs::path scenarios = fs::path(DEMOLAB_SOURCE_DIR) / "bench" / "scenarios";
    const fs::path dir = fs::temp_directory_path() / ("bench_topple_cost_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("before: %s\n", Uptime().c_str());
    std::printf("%d rounds, min / median, ms%s\n", rounds, withOld ? "; old then new in each round" : "");
    std::printf("%-34s %-4s", "scenario", "");
    for (const char* f : kFigures) std::printf(" %21.21s", f);
    std::printf("\n");
    int failed = 0;
    for (const char* name : kScenarios) {
        const fs::path scenario = scenarios / (std::string(name) + ".json");
        // [game][figure] -> one value per round
        std::map<std::string, std::vector<double>> got[2];
        for (int r = 0; r < rounds; ++r)
            for (int g = withOld ? 0 : 1; g < 2; ++g) {
                const auto report =
                    PlayGame(games[g], scenario, dir, std::string(name) + (g ? "-new" : "-old"));
                if (!report) {
                    std::fprintf(stderr, "bench_topple_cost: the %s game's run of %s failed\n",
                                 g ? "new" : "old", name);
                    ++failed;
                    continue;
                }
                const json& s = (*report)["support"];
                for (const char* f : kFigures) got[g][f].push_back(s.value(f, 0.0));
            }
        for (int g = withOld ? 0 : 1; g < 2; ++g) {
            std::printf("%-34s %-4s", g == (withOld ? 0 : 1) ? name : "", g ? "new" : "old");
            for (const char* f : kFigures) {
                const std::vector<double>& v = got[g][f];
                const double lo = v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
                std::printf(" %9.2f / %9.2f", lo, Median(v));
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    std::printf("after: %s\n", Uptime().c_str());
    fs::remove_all(dir);
    return failed == 0 ? 0 : 1;
}
