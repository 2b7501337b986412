// demoview: the demo scene in a window.
//   demoview [--screenshot FILE] [--frames N] [--width W] [--height H]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/app/WindowedApp.h"
#include "scene/DemoScene.h"

namespace {
// Accepts a decimal number that fills the whole text and lies in lo..hi; otherwise out keeps its
// value. An empty text reads as 0, so it is refused only because each caller's lo is above 0.
bool ParseInt(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!end || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    demolab::WindowedOptions o;
    o.title = "Demolab demo";
    o.buildScene = demolab::BuildDemoScene;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // Without a value, an option in last place matches none of these branches and reaches the
        // final else, which is why that message says "incomplete".
        if (a == "--screenshot" && hasValue) {
            o.screenshotPath = argv[++i];
        } else if (a == "--frames" && hasValue) {
            if (!ParseInt(argv[++i], 1, 1000000, o.frames)) {
                // i has already moved on to the value, so argv[i] prints the refused text, not the
                // option's name.
                std::fprintf(stderr, "demoview: --frames needs a whole number from 1 up, got \"%s\"\n",
                             argv[i]);
                return 2;
            }
        } else if (a == "--width" && hasValue) {
            // Out of range is an error, not clamped: "--width 300" ends the program with status 2.
            if (!ParseInt(argv[++i], 320, 8192, o.width)) {
                std::fprintf(stderr, "demoview: --width needs 320..8192, got \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (a == "--height" && hasValue) {
            if (!ParseInt(argv[++i], 240, 8192, o.height)) {
                std::fprintf(stderr, "demoview: --height needs 240..8192, got \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (a == "--help") {
            std::printf("demoview [--screenshot FILE] [--frames N] [--width W] [--height H]\n");
            return 0;
        } else {
            std::fprintf(stderr, "demoview: unknown or incomplete argument \"%s\" (see --help)\n", a.c_str());
            return 2;
        }
    }
    // A screenshot run keeps its window hidden, even when --frames is given too.
    if (!o.screenshotPath.empty()) o.hidden = true;
    return demolab::RunWindowed(o);
}
