// Web addresses only reach the platform's opener; SDL's opener starts xdg-open with the address as
// one argument, never through a shell.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

#ifdef DEMOLAB_HAVE_WINDOW
#include "platform/app/SdlUrlOpener.h"
#endif

namespace demolab {
namespace {

namespace fs = std::filesystem;

// A recording opener stands in for the platform's, so each address is judged by three things: what
// OpenURL returns, whether the opener was reached, and how many warnings were logged. A refused
// address must leave exactly one warning and an empty list.
TEST(UrlOpenerTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    // Schemes match in any letter case. The refused rows cover a leading dash that a command could
    // take for an option, other schemes, an empty host, and spaces or line breaks anywhere in the
    // text.
    const Case cases[] = {
        {"https://demolab.example/store/demolab-2", true},
        {"http://demolab.example", true},
        {"HTTPS://demolab.example/a?b=1&c=2#d", true},
        {"", false},
        {"-a", false},
        {"--help", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@demolab.example", false},
        {"ftp://demolab.example", false},
        {"https://", false},
        {"https:///path", false},
        {"https://demolab.example/a b", false},
        {"https://demolab.example/\n--x", false},
        {"demolab.example", false},
        {" https://demolab.example", false},
    };
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const Case& c : cases) {
        opened.clear();
        // A fresh capture for each case keeps one address's warning out of the next one's count.
        LogCapture log;
        EXPECT_EQ(Application::OpenURL(c.url), c.opened) << c.url;
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.url;
        EXPECT_EQ(log.Count(LogLevel::Warning), c.opened ? 0 : 1) << c.url;
    }
    // The installed lambda refers to the local vector, so it must be replaced before this function
    // returns.
    Application::SetUrlOpener({});
}

#ifdef DEMOLAB_HAVE_WINDOW
// A stand-in xdg-open first in PATH writes its argument count and first argument as one line.
class FakeXdgOpen : public ::testing::Test {
  protected:
    // The process id keeps test programs that run at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("demolab_xdg_" + std::to_string(::getpid()));
    // getenv may return null, which a std::string must not be built from. The value is taken here,
    // before Install changes PATH.
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";

    void Install() {
        fs::create_directories(dir);
        const fs::path script = dir / "xdg-open";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it can be run. It appends, so a second launch would show up as a second line.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '"
                              << (dir / "opened").string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }
    // The lines written so far, once `count` are there or 10 s have passed.
    std::vector<std::string> Opened(size_t count) {
        // The opener is a separate process, so the file is polled and read again from its start on
        // each pass. A file that does not exist yet gives no lines, and a timeout returns what was
        // last read, so the caller's comparison fails instead of hanging.
        std::vector<std::string> lines;
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < until;) {
            lines.clear();
            std::ifstream in(dir / "opened");
            for (std::string l; std::getline(in, l);) lines.push_back(l);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return lines;
    }
    // This also runs after a failed ASSERT, so the changed PATH and the installed opener do not
    // reach later tests.
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        Application::SetPlatformUrlOpener({});
        fs::remove_all(dir);
    }
};

TEST_F(FakeXdgOpen, SdlOpensTheAddressAsOneArgument) {
    Install();
    InstallSdlUrlOpener();
    // The characters &, $( ) and ; mean something to a shell. Finding them unchanged in the
    // recorded line, behind an argument count of 1, shows that the address was passed on whole.
    const std::string url = "https://demolab.example/store?a=1&b=$(touch%20x);c";
    EXPECT_TRUE(Application::OpenURL(url));
    ASSERT_TRUE(WaitForUrlOpeners(10.0));
    // The capture starts before the flush, so whatever the flush writes lands in it.
    LogCapture log;
    FlushUrlOpenerLog();
    EXPECT_EQ(Opened(1), std::vector<std::string>{"1|" + url});
    EXPECT_TRUE(log.lines().empty()) << "SDL's opener succeeded: nothing to say";
    EXPECT_FALSE(fs::exists("x"));
}
#endif

}  // namespace
}  // namespace demolab
