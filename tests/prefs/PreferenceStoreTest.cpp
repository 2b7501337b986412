#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "prefs/TempPrefs.h"

using namespace demolab;
using demolab::testing::TempPrefs;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets or clears an environment variable for one test and puts it back afterwards.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PreferenceStore, ValuesRoundTripAndSurviveReopening) {
    TempPrefs prefs;
    PreferenceStore::SetInt("MoneyBalance", 1250);
    PreferenceStore::SetFloat("FXV", 0.35f);
    PreferenceStore::SetString("Map3", "1/2/3/4/0\n5/6/7/8/1");
    PreferenceStore::SetString("GameV_0.2", "");
    PreferenceStore::SetInt("MoneyBalance", -7);  // overwrite

    PreferenceStore::Open(prefs.path());
    EXPECT_EQ(PreferenceStore::GetInt("MoneyBalance"), -7);
    EXPECT_EQ(PreferenceStore::GetFloat("FXV"), 0.35f);
    EXPECT_EQ(PreferenceStore::GetString("Map3"), "1/2/3/4/0\n5/6/7/8/1");
    EXPECT_TRUE(PreferenceStore::HasKey("GameV_0.2"));
    EXPECT_EQ(PreferenceStore::GetString("GameV_0.2", "none"), "");
}

TEST(PreferenceStore, MissingKeysAndWrongTypesGiveTheDefault) {
    TempPrefs prefs;
    PreferenceStore::SetInt("i", 5);
    PreferenceStore::SetFloat("f", 2.5f);
    PreferenceStore::SetString("s", "12");
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    } cases[] = {
        {"i", 5, -1.f, "d"},
        {"f", -1, 2.5f, "d"},
        {"s", -1, -1.f, "12"},
        {"missing", -1, -1.f, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PreferenceStore::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(PreferenceStore::GetFloat(c.key, -1.f), c.asFloat);
        EXPECT_EQ(PreferenceStore::GetString(c.key, "d"), c.asString);
    }
    EXPECT_EQ(PreferenceStore::GetInt("missing"), 0);
    EXPECT_EQ(PreferenceStore::GetString("missing"), "");
}

TEST(PreferenceStore, HasAndDeleteKeys) {
    TempPrefs prefs;
    PreferenceStore::SetInt("a", 1);
    PreferenceStore::SetInt("b", 2);
    EXPECT_TRUE(PreferenceStore::HasKey("a"));
    PreferenceStore::DeleteKey("a");
    EXPECT_FALSE(PreferenceStore::HasKey("a"));
    EXPECT_EQ(PreferenceStore::GetInt("a", 9), 9);
    EXPECT_TRUE(PreferenceStore::HasKey("b"));
    PreferenceStore::DeleteAll();
    EXPECT_FALSE(PreferenceStore::HasKey("b"));
}

TEST(PreferenceStore, KeysAndValuesAreDataNotStatements) {
    TempPrefs prefs;
    const std::string key = "Nick'); DROP TABLE prefs; --";
    PreferenceStore::SetInt("keep", 1);
    PreferenceStore::SetString(key, "Robert'); DELETE FROM prefs; --");
    EXPECT_EQ(PreferenceStore::GetString(key), "Robert'); DELETE FROM prefs; --");
    EXPECT_EQ(PreferenceStore::GetInt("keep"), 1);
    EXPECT_FALSE(PreferenceStore::HasKey("Nick"));
}

TEST(PreferenceStore, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
    TempPrefs prefs;
    PreferenceStore::Close();  // the child opens its own connection
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        PreferenceStore::Open(prefs.path());
        PreferenceStore::SetInt("TotalStars", 17);
        PreferenceStore::SetString("Nickname", "Wrecker");
        const char done = 'w';
        if (write(pipeFds[1], &done, 1) != 1) _exit(3);
        for (;;) pause();  // killed here, with the connection still open
    }
    close(pipeFds[1]);
    char got = 0;
    ASSERT_EQ(read(pipeFds[0], &got, 1), 1);
    close(pipeFds[0]);
    ASSERT_EQ(got, 'w');
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(PreferenceStore::Open(prefs.path()));
    EXPECT_EQ(PreferenceStore::GetInt("TotalStars"), 17);
    EXPECT_EQ(PreferenceStore::GetString("Nickname"), "Wrecker");
}

// Files that are not a usable store: set aside, never overwritten, and a fresh store is used.
TEST(PreferenceStore, AnUnusableFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        bool damageAStore;  // else: a file of text
    } cases[] = {{"text file", false}, {"damaged store", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempPrefs prefs;
        if (c.damageAStore) {
            for (int i = 0; i < 400; ++i) {
                std::string key = "k";
                key += std::to_string(i);
                PreferenceStore::SetString(key, std::string(64, 'x'));
            }
            PreferenceStore::Close();
            std::fstream f(prefs.path(), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(4096);
            const std::string junk(8192, '\xA5');
            f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        } else {
            PreferenceStore::Close();
            std::ofstream(prefs.path()) << "These are my notes, not a database. They must not be lost.\n";
        }
        const std::string original = ReadFile(prefs.path());

        LogCapture cap;
        EXPECT_TRUE(PreferenceStore::Open(prefs.path()));
        ASSERT_EQ(cap.Count(LogLevel::Error), 1);
        const std::string line = cap.lines().front().text;
        EXPECT_EQ(line.rfind("Preference store " + prefs.path() + " is not a usable database (", 0), 0u)
            << line;
        const std::string tail = " and started a fresh store";
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;

        std::string aside;
        for (const auto& e : fs::directory_iterator(prefs.dir()))
            if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0 &&
                e.path().string().find("-wal") == std::string::npos)
                aside = e.path().string();
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(line.find("moved it to " + aside), std::string::npos) << line;
        EXPECT_EQ(ReadFile(aside), original);

        EXPECT_FALSE(PreferenceStore::HasKey("k1"));
        PreferenceStore::SetInt("after", 3);
        PreferenceStore::Open(prefs.path());
        EXPECT_EQ(PreferenceStore::GetInt("after"), 3);
    }
}

TEST(PreferenceStore, AStoreThatCannotBeCreatedKeepsTheGameRunningInMemory) {
    TempPrefs prefs;
    const std::string blocked = prefs.dir() + "/file";
    std::ofstream(blocked) << "x";
    LogCapture cap;
    EXPECT_FALSE(PreferenceStore::Open(blocked + "/prefs.sqlite"));  // a file where a folder should be
    EXPECT_TRUE(cap.ContainsSubstring("could not be opened"));
    PreferenceStore::SetInt("a", 4);
    EXPECT_EQ(PreferenceStore::GetInt("a"), 4);
    EXPECT_EQ(PreferenceStore::path(), "");
}

TEST(PreferenceStore, ThePathComesFromTheFlagThenTheEnvironmentThenTheDataFolder) {
    {
        EnvVar prefs("DEMOLAB_PREFS", "/tmp/from-env.sqlite");
        EnvVar xdg("XDG_DATA_HOME", "/data");
        EXPECT_EQ(PreferenceStore::ResolvePath("/tmp/flag.sqlite"), "/tmp/flag.sqlite");
        EXPECT_EQ(PreferenceStore::ResolvePath(), "/tmp/from-env.sqlite");
    }
    EnvVar prefs("DEMOLAB_PREFS", nullptr);
    EnvVar home("HOME", "/home/player");
    {
        EnvVar xdg("XDG_DATA_HOME", "/data");
        EXPECT_EQ(PreferenceStore::ResolvePath(), "/data/demolab/prefs.sqlite");
    }
    {
        EnvVar xdg("XDG_DATA_HOME", "relative/dir");  // not absolute: ignored
        EXPECT_EQ(PreferenceStore::ResolvePath(), "/home/player/.local/share/demolab/prefs.sqlite");
    }
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(PreferenceStore::ResolvePath(), "/home/player/.local/share/demolab/prefs.sqlite");
}

TEST(PreferenceStore, TheFolderOfTheStoreIsCreated) {
    TempPrefs prefs;
    const std::string nested = prefs.dir() + "/a/b/demolab/prefs.sqlite";
    ASSERT_TRUE(PreferenceStore::Open(nested));
    PreferenceStore::SetInt("x", 1);
    EXPECT_TRUE(fs::exists(nested));
    EXPECT_EQ(PreferenceStore::directory(), prefs.dir() + "/a/b/demolab");
}

}  // namespace
