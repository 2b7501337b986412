/*
 * Checks how the preference store keeps values, and what it does when its file is damaged, in use
 * or impossible to create, by running it on real files in a temporary folder. The store is reached
 * through static calls and shared by the whole process, so tests open it through TempPrefs and
 * call Open again to see what the file holds. Tests that need a second process close the store,
 * fork, and wait for one byte on a pipe, which tells the parent how far the child has got before
 * it is killed.
 */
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

#include <sqlite3.h>

#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "prefs/TempPrefs.h"

using namespace demolab;
using demolab::testing::TempPrefs;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, so a damaged file can be compared exactly with the one
// set aside.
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
        // Copied before the change, because setenv may invalidate the text getenv points to. An
        // empty old_ means the variable was not set, so the destructor removes it instead of
        // setting it to "".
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
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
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
    // A stored empty string is a value: if it were taken for a missing key, "none" would come back
    // here.
    EXPECT_EQ(PreferenceStore::GetString("GameV_0.2", "none"), "");
}

TEST(PreferenceStore, MissingKeysAndWrongTypesGiveTheDefault) {
    TempPrefs prefs;
    PreferenceStore::SetInt("i", 5);
    PreferenceStore::SetFloat("f", 2.5f);
    PreferenceStore::SetString("s", "12");
    // Each row is one key read through all three getters with the defaults -1, -1 and "d". Nothing
    // is converted: "s" holds the text "12", yet GetInt gives -1, and the int 5 read as a float
    // gives -1 too.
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
    // Pasted into SQL text, the quote would end the literal and the rest would run as a statement.
    // "keep" still reading 1 shows the table was neither dropped nor emptied, and the missing
    // "Nick" shows the key was not cut at the quote.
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
    // The child must not return into the test runner: it would run the rest of the test, and
    // TempPrefs would delete the folder the parent still needs. So it leaves through _exit, which
    // skips destructors and exit handlers, or waits to be killed.
    if (child == 0) {
        close(pipeFds[0]);
        PreferenceStore::Open(prefs.path());
        PreferenceStore::SetInt("TotalStars", 17);
        PreferenceStore::SetString("Nickname", "Wrecker");
        // Sent once both setters have returned, so the kill cannot come before the writes are
        // finished.
        const char done = 'w';
        if (write(pipeFds[1], &done, 1) != 1) _exit(3);
        for (;;) pause();  // killed here, with the connection still open
    }
    // With the parent's write end closed, a child that dies early makes read return 0 and the test
    // fail, instead of leaving it blocked for good.
    close(pipeFds[1]);
    char got = 0;
    ASSERT_EQ(read(pipeFds[0], &got, 1), 1);
    close(pipeFds[0]);
    ASSERT_EQ(got, 'w');
    // SIGKILL cannot be caught, so the child gets no chance to flush or close anything: what is
    // found below was already in the file when the setters returned.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Shows that the child was ended by the signal and did not leave by itself through _exit(3).
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(PreferenceStore::Open(prefs.path()));
    EXPECT_EQ(PreferenceStore::GetInt("TotalStars"), 17);
    EXPECT_EQ(PreferenceStore::GetString("Nickname"), "Wrecker");
}

// Overwrites bytes 4096 to 12287 in place; opening for both reading and writing keeps the rest of
// the file. The first 4096 bytes, with SQLite's header, stay intact, so the file still starts like
// a database.
void Damage(const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096);
    const std::string junk(8192, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// Gives the first entry whose name starts with the prefix, or "" when there is none. Names with
// "-wal" are passed over, since SQLite's log file would share the prefix.
std::string FileNamed(const std::string& dir, const std::string& prefix) {
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.find("-wal") == std::string::npos) return e.path().string();
    }
    return "";
}

// Files that are not a usable store: set aside, never overwritten; the last good copy (taken when
// the store last opened cleanly) comes back, or a fresh store starts when there is none.
TEST(PreferenceStore, AnUnusableFileIsSetAsideAndTheLastGoodCopyComesBack) {
    enum class Backup { Good, Missing, Damaged };
    struct Case {
        const char* what;
        bool damageAStore;  // else: a file of text
        Backup backup;
        const char* tail;  // how the error line ends
        int starsAfter;    // "TotalStars" once reopened
    } cases[] = {
        {"text file, good copy", false, Backup::Good, ")", 7},
        {"damaged store, good copy", true, Backup::Good, ")", 7},
        {"damaged store, no copy", true, Backup::Missing, " and started a fresh store", 0},
        {"damaged store, damaged copy", true, Backup::Damaged, " and started a fresh store", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempPrefs prefs;
        PreferenceStore::SetInt("TotalStars", 7);
        PreferenceStore::Open(prefs.path());  // a clean open keeps this as the last good copy
        const std::string backup = prefs.path() + ".backup";
        ASSERT_TRUE(fs::exists(backup));
        {
            // The values alone take 400 x 64 = 25,600 bytes, more than Damage reaches. They are
            // written after the backup was taken, so "k1" must be missing once the store has been
            // replaced.
            PreferenceStore::Transaction one;  // one commit instead of 400 synced ones
            for (int i = 0; i < 400; ++i) {
                std::string key = "k";
                key += std::to_string(i);
                PreferenceStore::SetString(key, std::string(64, 'x'));
            }
        }
        PreferenceStore::Close();
        if (c.damageAStore)
            Damage(prefs.path());
        else
            std::ofstream(prefs.path()) << "These are my notes, not a database. They must not be lost.\n";
        if (c.backup == Backup::Missing) fs::remove(backup);
        if (c.backup == Backup::Damaged) std::ofstream(backup) << "not a store either";
        // Read after the damage, as this is exactly what the file set aside must hold.
        const std::string original = ReadFile(prefs.path());

        LogCapture cap;
        EXPECT_TRUE(PreferenceStore::Open(prefs.path()));
        EXPECT_EQ(cap.Count(LogLevel::Error), 0);  // told on first use, where a run counts it
        EXPECT_EQ(PreferenceStore::GetInt("TotalStars"), c.starsAfter);
        // The GetInt above was the first use, and it brought the one error line.
        ASSERT_EQ(cap.Count(LogLevel::Error), 1);
        const std::string line = cap.lines().front().text;
        EXPECT_EQ(line.rfind("Preference store " + prefs.path() + " is not a usable database (", 0), 0u)
            << line;
        // Compares only the end of the line: with a good copy it must close with ")", so the words
        // about a fresh store cannot follow.
        EXPECT_EQ(line.substr(line.size() - std::string(c.tail).size()), c.tail) << line;
        // The player is told too, in their words (the game shows it on the message line).
        const std::string notice = PreferenceStore::playerNotice();
        if (c.backup == Backup::Good) {
            EXPECT_NE(line.find(" and restored the last good copy, taken 20"), std::string::npos) << line;
            EXPECT_EQ(notice.rfind("Your saved progress was damaged: restored the copy saved 20", 0), 0u)
                << notice;
        } else {
            EXPECT_EQ(notice, "Your saved progress was damaged and no good copy was found: starting afresh");
        }
        if (c.backup == Backup::Damaged) {
            EXPECT_NE(line.find("; the last good copy " + backup + " is damaged too ("), std::string::npos)
                << line;
        }

        const std::string aside = FileNamed(prefs.dir(), "prefs.sqlite.corrupt-");
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(line.find("moved it to " + aside), std::string::npos) << line;
        EXPECT_EQ(ReadFile(aside), original);

        EXPECT_FALSE(PreferenceStore::HasKey("k1"));
        // The replacement must be a working store: it keeps a new value over another open, and
        // that open adds no error to the one already counted and leaves no notice.
        PreferenceStore::SetInt("after", 3);
        PreferenceStore::Open(prefs.path());
        EXPECT_EQ(PreferenceStore::GetInt("after"), 3);
        EXPECT_EQ(cap.Count(LogLevel::Error), 1);
        EXPECT_EQ(PreferenceStore::playerNotice(), "");
    }
}

// A child writes part of a change and is killed before the change ends: none of it is kept.
TEST(PreferenceStore, AChangeCutShortByAKillKeepsNoneOfItsWrites) {
    TempPrefs prefs;
    PreferenceStore::SetInt("StarsBalance", 4);
    PreferenceStore::Close();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        PreferenceStore::Open(prefs.path());
        {
            PreferenceStore::Transaction whole;
            PreferenceStore::SetInt("0Level0Stars", 1);
            {
                PreferenceStore::Transaction inner;  // joins the outer one
                // The inner transaction ends while the outer one is still open. Had its end
                // committed, "TotalStars" would be found after the kill.
                PreferenceStore::SetInt("TotalStars", 1);
            }
            // Reads 4 and writes 5 inside the open transaction; the parent must still find 4.
            PreferenceStore::SetInt("StarsBalance", PreferenceStore::GetInt("StarsBalance") + 1);
            // Sent while the outer transaction is in scope. The loop below never ends, so its
            // destructor never runs in the child.
            const char done = 'w';
            if (write(pipeFds[1], &done, 1) != 1) _exit(3);
            for (;;) pause();  // killed before the change commits
        }
    }
    close(pipeFds[1]);
    char got = 0;
    ASSERT_EQ(read(pipeFds[0], &got, 1), 1);
    close(pipeFds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(PreferenceStore::Open(prefs.path()));
    EXPECT_FALSE(PreferenceStore::HasKey("0Level0Stars"));
    EXPECT_FALSE(PreferenceStore::HasKey("TotalStars"));
    EXPECT_EQ(PreferenceStore::GetInt("StarsBalance"), 4);
    {
        // The counterpart: a transaction that reaches the end of its scope is kept.
        PreferenceStore::Transaction whole;
        PreferenceStore::SetInt("TotalStars", 2);
    }
    PreferenceStore::Open(prefs.path());
    EXPECT_EQ(PreferenceStore::GetInt("TotalStars"), 2);
}

// One game per store: a second one waits, then plays on a copy and says why nothing is saved.
TEST(PreferenceStore, ASecondGameOnTheStoreWaitsThenPlaysOnACopy) {
    TempPrefs prefs;
    PreferenceStore::SetInt("MoneyBalance", 520);
    PreferenceStore::Close();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        PreferenceStore::Open(prefs.path());
        const char done = 'w';
        if (write(pipeFds[1], &done, 1) != 1) _exit(3);
        for (;;) pause();  // the first game, still playing
    }
    close(pipeFds[1]);
    char got = 0;
    ASSERT_EQ(read(pipeFds[0], &got, 1), 1);
    close(pipeFds[0]);

    // Sets how long Open waits for the other game; the same 0.3 appears in the message expected
    // below.
    EnvVar wait("DEMOLAB_PREFS_WAIT", "0.3");
    LogCapture cap;
    // False means the file itself is not in use by this process, though reads and writes go on
    // working on the copy.
    EXPECT_FALSE(PreferenceStore::Open(prefs.path()));
    const std::string pid = std::to_string(child);
    EXPECT_TRUE(cap.Contains("Preference store " + prefs.path() + " is in use by another Demolab (pid " +
                             pid +
                             "); waiting up to 0.3 s for it to close, so that neither game overwrites the "
                             "other's progress"));
    EXPECT_TRUE(cap.Contains("Preference store " + prefs.path() +
                             " is still in use by another Demolab (pid " + pid +
                             "): this game plays on a copy of it, and nothing it changes is saved. Close "
                             "the other game, or give this one a store of its own with --prefs"));
    EXPECT_EQ(PreferenceStore::playerNotice(),
              "Another Demolab is using your saved progress: nothing you do in this one is saved");
    EXPECT_EQ(PreferenceStore::GetInt("MoneyBalance"), 520);  // the progress as it stands
    // Changes the copy only: the last check finds 520 in the file, not 1.
    PreferenceStore::SetInt("MoneyBalance", 1);
    EXPECT_EQ(PreferenceStore::path(), "");

    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, since kill only sends the signal and the store could
    // still be held when Open runs.
    waitpid(child, &status, 0);
    // Drops the warnings of the first attempt, so the count below covers only the new one.
    cap.Clear();
    ASSERT_TRUE(PreferenceStore::Open(prefs.path()));  // free again once the first game is gone
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
    EXPECT_EQ(PreferenceStore::GetInt("MoneyBalance"), 520);
}

// Whole numbers written beyond an int (by another program) are not read as their low bits.
TEST(PreferenceStore, AnIntBeyondItsRangeReadsAsTheNearestOneWithAWarning) {
    TempPrefs prefs;
    PreferenceStore::Close();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(prefs.path().c_str(), &db), SQLITE_OK);
        // Written through SQLite directly, because SetInt takes no number this large. The table is
        // already there, since TempPrefs opened the store once.
        ASSERT_EQ(
            sqlite3_exec(db, "INSERT INTO prefs VALUES('big', 0, 1099511627776), ('low', 0, -1099511627776)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(PreferenceStore::Open(prefs.path()));
    LogCapture cap;
    EXPECT_EQ(PreferenceStore::GetInt64("big"), 1099511627776LL);
    // 1099511627776 is 2 to the 40th, whose low 32 bits are all zero: cutting it down would give
    // 0, while the nearest int is 2147483647.
    EXPECT_EQ(PreferenceStore::GetInt("big"), 2147483647);
    EXPECT_TRUE(
        cap.Contains("Preference store: \"big\" holds 1099511627776, beyond the whole numbers this value can "
                     "take; read as "
                     "2147483647"));
    // Written as a subtraction because 2147483648 does not fit an int, so its negative would be a
    // wider type.
    EXPECT_EQ(PreferenceStore::GetInt("low"), -2147483647 - 1);
}

TEST(PreferenceStore, AStoreThatCannotBeCreatedKeepsTheGameRunningInMemory) {
    TempPrefs prefs;
    const std::string blocked = prefs.dir() + "/file";
    std::ofstream(blocked) << "x";
    LogCapture cap;
    EXPECT_FALSE(PreferenceStore::Open(blocked + "/prefs.sqlite"));  // a file where a folder should be
    EXPECT_TRUE(cap.ContainsSubstring("could not be opened"));
    // After a failed open the store still takes and returns values, and the empty path shows that
    // no file is behind them.
    PreferenceStore::SetInt("a", 4);
    EXPECT_EQ(PreferenceStore::GetInt("a"), 4);
    EXPECT_EQ(PreferenceStore::path(), "");
}

TEST(PreferenceStore, ThePathComesFromTheFlagThenTheEnvironmentThenTheDataFolder) {
    {
        EnvVar prefs("DEMOLAB_PREFS", "/tmp/from-env.sqlite");
        EnvVar xdg("XDG_DATA_HOME", "/data");
        // ResolvePath only works out a name, so none of these paths has to exist.
        EXPECT_EQ(PreferenceStore::ResolvePath("/tmp/flag.sqlite"), "/tmp/flag.sqlite");
        EXPECT_EQ(PreferenceStore::ResolvePath(), "/tmp/from-env.sqlite");
    }
    // Unset from here on, so that the lookup falls through to the data folder even on a machine
    // where the variable is set.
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
    // Three levels, a, b and demolab, are missing before Open.
    const std::string nested = prefs.dir() + "/a/b/demolab/prefs.sqlite";
    ASSERT_TRUE(PreferenceStore::Open(nested));
    PreferenceStore::SetInt("x", 1);
    EXPECT_TRUE(fs::exists(nested));
    EXPECT_EQ(PreferenceStore::directory(), prefs.dir() + "/a/b/demolab");
}

// `--prefs p.db`: the store and the files kept beside it (analytics) are in the working folder.
TEST(PreferenceStore, AStoreNamedWithoutAFolderIsInTheWorkingFolder) {
    TempPrefs prefs;
    const fs::path was = fs::current_path();
    // The working folder belongs to the whole process, so it is put back below, before TempPrefs
    // deletes the folder it points to.
    fs::current_path(prefs.dir());
    ASSERT_TRUE(PreferenceStore::Open("p.db"));
    EXPECT_EQ(PreferenceStore::directory(), ".");
    PreferenceStore::Close();
    fs::current_path(was);
}

}  // namespace
