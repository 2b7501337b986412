// Structures cut at their base (bench/scenarios/topple_*.json): how the game brings them down
// against what physics does with the same remaining blocks glued into one rigid body.
//
// The game's side is a headless run of the scenario (./demolab next to this program); its report's
// `support` section follows the largest group released, its tilt over game time since the
// release. The glued side builds the level's blocks less the ones the scenario breaks as one
// compound in raw Bullet (RawBulletGlued: mass, centre and inertia from the boxes) on the ground and
// steps it at the game's fixed step. Printed per case: the direction each tips in (plan, unit),
// the tilt at 2.5 s and the game seconds each takes to pass 15 degrees.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_topple_run.h"
#include "platform/physics/RawBulletGlued.h"

namespace {

namespace fs = std::filesystem;
using demolab::GluedBox;
using demolab::RawBulletGlued;
using demolab::Vector2;
using demolab::Vector3;
using demolab::bench::PlayGame;
using demolab::bench::ReadJson;
using nlohmann::json;

constexpr const char* kCases[] = {"topple_skyscraper_west_bottom_row", "topple_skyscraper_west_two_rows",
                                  "topple_skyscraper_east_wall_left", "topple_steel_bunker_one_base_block",
                                  "topple_canal_viaduct_three_piers"};
constexpr float kPassDegrees = 15.f;
constexpr float kLookAtSeconds = 2.5f;
constexpr float kGluedSeconds = 30.f;  // game seconds the glued body is followed

struct Case {
    std::string name;
    int pack = 0, level = 0;
    std::set<std::tuple<int, int, int>> broken;
};

std::optional<Case> ReadCase(const fs::path& file) {
    const json s = ReadJson(file);
    if (!s.is_array()) return std::nullopt;
    Case c;
    c.name = file.stem().string();
    for (const json& step : s) {
        const std::string what = step.value("do", "");
        if (what == "select_level") {
            c.pack = step["pack"].get<int>();
            c.level = step["level"].get<int>();
        } else if (what == "break_block") {
            const json& p = step["point"];
            c.broken.emplace(p[0].get<int>(), p[1].get<int>(), p[2].get<int>());
        }
    }
    return c;
}

// The level's blocks (mass from the block shape and the material) less the broken ones.
std::vector<GluedBox> Remaining(const fs::path& content, const Case& c, float& groundY) {
    const json mats = ReadJson(content / "materials.json");
    const json shapes = ReadJson(content / "blocks.json");
    const json pack = ReadJson(content / "packs" / ("pack" + std::to_string(c.pack) + ".json"));
    const std::string map = pack["levels"][static_cast<size_t>(c.level)]["map"].get<std::string>();
    std::vector<GluedBox> out;
    groundY = 1e30f;
    std::stringstream cells(map);
    std::string cell;
    while (std::getline(cells, cell, '|')) {
        int x, y, z, m, shape;
        if (std::sscanf(cell.c_str(), "%d/%d/%d/%d/%d", &x, &y, &z, &m, &shape) != 5) continue;
        groundY = std::min(groundY, static_cast<float>(y) - 0.5f);
        if (c.broken.count({x, y, z})) continue;
        const float mass = shapes[static_cast<size_t>(shape)]["mass"].get<float>() *
                           mats[static_cast<size_t>(m)]["massMultiplier"].get<float>();
        out.push_back({Vector3(x, y, z), Vector3(0.5f), mass});
    }
    return out;
}

std::string Dir(Vector2 v) {
    const float len = std::hypot(v.x, v.y);
    if (len < 1e-3f) return "   -    ";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.2f %+.2f", v.x / len, v.y / len);
    return buf;
}

std::string Seconds(float s) {
    if (s < 0.f) return "  never";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6.2f s", s);
    return buf;
}

}  // namespace

int main(int, char** argv) {
    const fs::path self = fs::canonical(fs::path(argv[0])).parent_path();
    const fs::path game = self / "demolab";
    const fs::path source = DEMOLAB_SOURCE_DIR;
    const fs::path dir = fs::temp_directory_path() / ("bench_topple_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("%-36s %6s | %-13s %8s %9s | %-13s %8s %9s %6s | %s\n", "case", "blocks", "glued: toward",
                "at 2.5s", "past 15", "game: toward", "at 2.5s", "past 15", "blocks", "game later by");
    int failed = 0;
    for (const char* name : kCases) {
        const fs::path scenario = source / "bench" / "scenarios" / (std::string(name) + ".json");
        const std::optional<Case> c = ReadCase(scenario);
        if (!c) {
            std::cerr << "bench_topple: cannot read " << scenario << "\n";
            ++failed;
            continue;
        }
        const std::optional<json> report = PlayGame(game, scenario, dir, name);
        if (!report) {
            std::cerr << "bench_topple: the game's run of " << name << " failed\n";
            ++failed;
            continue;
        }
        const float dt = (*report)["fixed_delta_time"].get<float>();
        float groundY = 0.f;
        const std::vector<GluedBox> boxes = Remaining(source / "content", *c, groundY);
        RawBulletGlued glued(boxes, groundY);
        float gluedAt = 0.f, gluedPass = -1.f;
        Vector2 gluedToward(0.f);
        for (float t = 0.f; t < kGluedSeconds; t += dt) {
            glued.Step(dt);
            const float deg = glued.TiltDegrees();
            if (t + dt <= kLookAtSeconds) gluedAt = deg;
            if (gluedPass < 0.f && deg > kPassDegrees) {
                gluedPass = t + dt;
                gluedToward = glued.TopMoved();
            }
        }
        if (gluedPass < 0.f) gluedToward = glued.TopMoved();

        const json& g = (*report)["support"]["largest_compound"];
        float gameAt = 0.f, gamePass = -1.f;
        for (const json& s : g["tilt"]) {
            const float t = s[0].get<float>(), deg = s[1].get<float>();
            if (t <= kLookAtSeconds) gameAt = deg;
            if (gamePass < 0.f && deg > kPassDegrees) gamePass = t;
        }
        const Vector2 gameToward(g["tipped_toward"][0].get<float>(), g["tipped_toward"][1].get<float>());
        std::string later = "-";
        if (gluedPass >= 0.f && gamePass >= 0.f) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%+.2f s", gamePass - gluedPass);
            later = buf;
        }
        std::printf("%-36s %6zu | %-13s %7.1f° %9s | %-13s %7.1f° %9s %6d | %s\n", name, boxes.size(),
                    Dir(gluedToward).c_str(), gluedAt, Seconds(gluedPass).c_str(), Dir(gameToward).c_str(),
                    gameAt, Seconds(gamePass).c_str(), g["blocks"].get<int>(), later.c_str());
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return failed == 0 ? 0 : 1;
}
