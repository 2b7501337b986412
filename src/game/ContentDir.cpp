// Where the game finds content/: beside the executable, installed or in a build folder of the tree.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/Catalogue.h"
#include "game/CatalogueInternal.h"
#include "platform/core/Log.h"

#ifndef DEMOLAB_CONTENT_FROM_BIN
#define DEMOLAB_CONTENT_FROM_BIN "../share/demolab/content"
#endif
#ifndef DEMOLAB_SOURCE_CONTENT
#define DEMOLAB_SOURCE_CONTENT "content"
#endif

namespace demolab {

std::string FindContentDir() {
    namespace fs = std::filesystem;
    using catalogue::Shown;
    auto isContent = [](const fs::path& p) {
        std::error_code ec;
        return fs::is_regular_file(p / "materials.json", ec);
    };
    if (const char* env = std::getenv("DEMOLAB_CONTENT"); env && *env) {
        std::error_code ec;
        if (fs::is_directory(env, ec)) return Shown(env);
        Log::Warning(std::string("DEMOLAB_CONTENT '") + env + "' is not a folder; looking beside the game");
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Installed (bin/demolab beside share/demolab/content), then a build folder in the tree.
        for (const char* rel : {DEMOLAB_CONTENT_FROM_BIN, "../../content", "../content", "content"}) {
            const fs::path p = exe.parent_path() / rel;
            if (isContent(p)) return Shown(p);
        }
    }
    if (isContent("content")) return Shown(fs::absolute("content", ec));
    // A build folder anywhere else still finds the tree it was configured from.
    if (isContent(DEMOLAB_SOURCE_CONTENT)) return Shown(DEMOLAB_SOURCE_CONTENT);
    Log::Error("content folder not found (set DEMOLAB_CONTENT); built-in materials only");
    return "content";
}

}  // namespace demolab
