#include "platform/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/core/Log.h"

namespace demolab {
namespace {

enum ValueType : int { kInt = 0, kFloat = 1, kString = 2 };

struct Store {
    sqlite3* db = nullptr;
    std::string path;  // "" for the in-memory store (and for the copy a second game plays on)
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    int lockFd = -1;      // `<path>.lock`, held while the file is ours
    int depth = 0;        // open transactions; only the outermost commits
    bool failed = false;  // a write inside the current transaction failed: roll it all back
    // Start-up errors, logged on the store's first use (see Open).
    std::vector<std::string> pending;
    std::string notice;  // for the player, about the last Open

    void CloseDb() {
        for (sqlite3_stmt** st : {&get, &set, &del, &delAll}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        path.clear();
        depth = 0;
        failed = false;
    }
    void Close() {
        CloseDb();
        // Closing the descriptor (never LOCK_UN) frees the lock only when no forked child still
        // shares it.
        if (lockFd >= 0) ::close(lockFd);
        lockFd = -1;
    }
    void FlushPending() {
        std::vector<std::string> lines;
        lines.swap(pending);
        for (const std::string& l : lines) Log::Error(l);
    }
    // No logging here: the log may be gone when statics are destroyed.
    ~Store() { Close(); }
};

Store& S() {
    static Store s;
    return s;
}

// Why an open failed: the file is not a store we can use (set it aside), or it cannot be reached.
enum class OpenResult { Ok, Unusable, Unreachable };

struct Attempt {
    OpenResult result = OpenResult::Ok;
    std::string reason;
};

bool IsCorruptionCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

Attempt Fail(Store& s, int rc, const std::string& what) {
    Attempt a;
    a.result = IsCorruptionCode(rc) ? OpenResult::Unusable : OpenResult::Unreachable;
    a.reason = what + ": " + (s.db ? sqlite3_errmsg(s.db) : sqlite3_errstr(rc));
    s.CloseDb();
    return a;
}

Attempt TryOpen(Store& s, const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &s.db, flags, nullptr);
    if (rc != SQLITE_OK) return Fail(s, rc, "open");
    sqlite3_busy_timeout(s.db, 3000);
    sqlite3_extended_result_codes(s.db, 1);
    if (!path.empty()) {
        // WAL with full sync: each write is on disk when the call returns, and a crash mid-write
        // leaves the previous state intact.
        rc = sqlite3_exec(s.db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Fail(s, rc, "journal mode");
        rc = sqlite3_exec(s.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Fail(s, rc, "sync mode");
    }
    rc = sqlite3_exec(
        s.db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(s, rc, "table");
    // A damaged page may only show when it is read.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return Fail(s, rc, "check");
    rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW && sqlite3_column_text(check, 0)
                              ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                              : "";
    sqlite3_finalize(check);
    if (verdict != "ok") {
        Attempt a;
        a.result =
            (rc == SQLITE_ROW || IsCorruptionCode(rc)) ? OpenResult::Unusable : OpenResult::Unreachable;
        if (verdict.empty()) verdict = sqlite3_errmsg(s.db);
        // One log line: the check lists every damaged page on its own line.
        if (size_t nl = verdict.find('\n'); nl != std::string::npos) {
            const size_t next = verdict.find('\n', nl + 1);
            verdict = verdict.substr(0, next) + (next == std::string::npos ? "" : " ...");
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        }
        a.reason = "integrity check: " + verdict;
        s.CloseDb();
        return a;
    }
    // A table of the same name but another shape (some other program's file) is not usable either.
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&s.get, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&s.set,
         "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&s.del, "DELETE FROM prefs WHERE key = ?1"},
        {&s.delAll, "DELETE FROM prefs"},
    };
    for (auto& st : statements) {
        rc = sqlite3_prepare_v3(s.db, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.stmt, nullptr);
        if (rc != SQLITE_OK) {
            Attempt a;
            a.result = OpenResult::Unusable;
            a.reason = std::string("layout: ") + sqlite3_errmsg(s.db);
            s.CloseDb();
            return a;
        }
    }
    s.path = path;
    return {};
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool Exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// Moves the unusable file (and its write-ahead log) aside; returns the new name or "".
std::string MoveAside(const std::string& path) {
    std::string aside = path + ".corrupt-" + TimeStamp();
    for (int n = 1; Exists(aside); ++n) aside = path + ".corrupt-" + TimeStamp() + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0) return "";
    if (Exists(path + "-wal")) std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    ::unlink((path + "-shm").c_str());  // shared-memory index only, rebuilt on open
    return aside;
}

void UseMemory(Store& s) {
    s.Close();
    TryOpen(s, "");
}

Store& Ready() {
    Store& s = S();
    if (!s.db) {
        const std::string path = PreferenceStore::ResolvePath();
        if (path.empty()) {
            Log::Error(
                "Preference store: no data folder found (HOME is not set); settings and progress are kept "
                "in memory for this run only");
            UseMemory(s);
        } else {
            PreferenceStore::Open(path);
        }
    }
    if (!s.pending.empty()) s.FlushPending();
    return s;
}

void ReportWriteFailure(Store& s, const std::string& key, int rc) {
    Log::Error("Preference store could not save \"" + key + "\": " + sqlite3_errstr(rc) + " (" +
               (s.db ? sqlite3_errmsg(s.db) : "") + ")");
    if (s.depth > 0) s.failed = true;
}

bool Exec(Store& s, const char* sql) {
    return s.db && sqlite3_exec(s.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

template <class Bind>
void Write(const std::string& key, ValueType type, Bind bindValue) {
    Store& s = Ready();
    if (!s.set) return;
    sqlite3_reset(s.set);
    sqlite3_bind_text(s.set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s.set, 2, type);
    bindValue(s.set, 3);
    const int rc = sqlite3_step(s.set);
    sqlite3_reset(s.set);
    sqlite3_clear_bindings(s.set);
    if (rc != SQLITE_DONE) ReportWriteFailure(s, key, rc);
}

// Runs the lookup; `read` is called with the statement positioned on the row when the type matches.
template <class Read>
void Lookup(const std::string& key, ValueType type, Read read) {
    Store& s = Ready();
    if (!s.get) return;
    sqlite3_reset(s.get);
    sqlite3_bind_text(s.get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s.get);
    if (rc == SQLITE_ROW && sqlite3_column_int(s.get, 0) == type)
        read(s.get);
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::Error("Preference store could not read \"" + key + "\": " + sqlite3_errmsg(s.db));
    sqlite3_reset(s.get);
    sqlite3_clear_bindings(s.get);
}

void MakeParentFolder(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

std::string LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string BackupPath(const std::string& path) {
    return path + ".backup";
}

// The store as it opened cleanly, kept as the copy to come back to. Written beside it and renamed
// over the old copy, so a kill here leaves the previous copy whole.
void KeepBackup(Store& s) {
    const std::string backup = BackupPath(s.path);
    const std::string tmp = backup + ".tmp";
    ::unlink(tmp.c_str());
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(s.db, "VACUUM INTO ?1", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, tmp.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if ((rc == SQLITE_DONE || rc == SQLITE_OK) && std::rename(tmp.c_str(), backup.c_str()) == 0) return;
    ::unlink(tmp.c_str());
    Log::Warning("Preference store " + s.path + ": could not keep a backup copy (" + sqlite3_errmsg(s.db) +
                 "); progress is still saved");
}

std::string SecondsText(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

// The pid written in a lock file by the game that holds it, or "".
std::string LockHolder(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string pid = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    return pid.find_first_not_of("0123456789") == std::string::npos ? pid : "";
}

// Takes `<path>.lock` for this process, waiting up to `waitSeconds` while another game holds it.
// Returns the descriptor, or -1 with `holder` set when the wait ran out (`holder` empty: the lock
// file itself cannot be used, and the store is opened unguarded, as before locks).
int TakeLock(const std::string& path, double waitSeconds, std::string& holder, bool& unusable) {
    unusable = false;
    const std::string lockPath = path + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        unusable = true;
        return -1;
    }
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double>(std::max(0.0, waitSeconds));
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            unusable = true;
            return -1;
        }
        holder = LockHolder(fd);
        if (!told) {
            Log::Warning("Preference store " + path + " is in use by another Demolab" +
                         (holder.empty() ? "" : " (pid " + holder + ")") + "; waiting up to " +
                         SecondsText(waitSeconds) +
                         " s for it to close, so that neither game overwrites the other's progress");
            told = true;
        }
        if (Clock::now() >= until) {
            ::close(fd);
            if (holder.empty()) holder = "?";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (told) Log::Info("Preference store " + path + " is free now; this game uses it");
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The pid only names the holder in the other game's message.
    }
    return fd;
}

// The second game's store: a copy of the file in memory, so it plays with the progress as it
// stands but never writes the file the first game is saving to.
void UseCopyOf(Store& s, const std::string& path) {
    UseMemory(s);
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(path.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(src, 3000);
        if (sqlite3_backup* b = sqlite3_backup_init(s.db, "main", src, "main")) {
            sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
        }
    }
    sqlite3_close_v2(src);
    Exec(s, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
}

}  // namespace

PreferenceStore::Transaction::Transaction() {
    Store& s = Ready();
    if (!s.db) return;
    if (s.depth++ > 0) return;
    s.failed = false;
    // IMMEDIATE takes the write lock now, so a read-change-write inside cannot interleave.
    if (!Exec(s, "BEGIN IMMEDIATE")) {
        Log::Error(std::string("Preference store could not start a change: ") + sqlite3_errmsg(s.db));
        s.failed = true;
    }
}

PreferenceStore::Transaction::~Transaction() {
    Store& s = S();
    if (!s.db || s.depth == 0) return;  // the store was closed or reopened meanwhile
    if (--s.depth > 0) return;
    if (!sqlite3_get_autocommit(s.db) && !s.failed && Exec(s, "COMMIT")) return;
    if (!sqlite3_get_autocommit(s.db)) {
        Log::Error("Preference store could not save a change (" + std::string(sqlite3_errmsg(s.db)) +
                   "); none of its values were saved");
        Exec(s, "ROLLBACK");
    }
    s.failed = false;
}

double PreferenceStore::LockWaitSeconds() {
    if (const char* w = std::getenv("DEMOLAB_PREFS_WAIT"); w && w[0]) {
        char* end = nullptr;
        const double v = std::strtod(w, &end);
        if (end && *end == '\0' && v >= 0.0 && v <= 3600.0) return v;
    }
    return 10.0;
}

std::string PreferenceStore::playerNotice() {
    return S().notice;
}

bool PreferenceStore::Open(const std::string& path) {
    Store& s = S();
    s.Close();
    s.notice.clear();
    if (path.empty()) {
        UseMemory(s);
        return true;
    }
    MakeParentFolder(path);
    std::string holder;
    bool lockUnusable = false;
    s.lockFd = TakeLock(path, LockWaitSeconds(), holder, lockUnusable);
    if (s.lockFd < 0 && !lockUnusable) {
        Log::Error("Preference store " + path + " is still in use by another Demolab" +
                   (holder == "?" ? "" : " (pid " + holder + ")") +
                   ": this game plays on a copy of it, and nothing it changes is saved. Close the other "
                   "game, or give this one a store of its own with --prefs");
        UseCopyOf(s, path);
        s.notice = "Another Demolab is using your saved progress: nothing you do in this one is saved";
        return false;
    }
    Attempt a = TryOpen(s, path);
    bool restored = false;
    if (a.result == OpenResult::Unusable) {
        const int lockFd = s.lockFd;
        const std::string aside = MoveAside(path);
        if (aside.empty()) {
            Log::Error("Preference store " + path + " is not a usable database (" + a.reason +
                       ") and could not be moved aside (" + std::strerror(errno) +
                       "); settings and progress are kept in memory for this run only");
            UseMemory(s);
            return false;
        }
        std::string message =
            "Preference store " + path + " is not a usable database (" + a.reason + "); moved it to " + aside;
        // The last good copy comes back when it is itself sound.
        const std::string backup = BackupPath(path);
        struct stat st {};
        std::error_code ec;
        if (::stat(backup.c_str(), &st) == 0 &&
            std::filesystem::copy_file(backup, path, std::filesystem::copy_options::overwrite_existing, ec)) {
            a = TryOpen(s, path);
            if (a.result == OpenResult::Ok) {
                message +=
                    " and restored the last good copy, taken " + LocalTime(st.st_mtime) + " (" + backup + ")";
                s.notice =
                    "Your saved progress was damaged: restored the copy saved " + LocalTime(st.st_mtime);
                restored = true;
            } else {
                for (const char* ext : {"", "-wal", "-shm"}) ::unlink((path + ext).c_str());
                message += "; the last good copy " + backup + " is damaged too (" + a.reason + ")";
            }
        }
        if (!restored) {
            message += " and started a fresh store";
            s.notice = "Your saved progress was damaged and no good copy was found: starting afresh";
            a = TryOpen(s, path);
        }
        s.lockFd = lockFd;
        // Logged on first use: the runner opens the store before it starts counting a run's errors.
        s.pending.push_back(message);
    }
    if (a.result != OpenResult::Ok) {
        s.FlushPending();
        Log::Error("Preference store " + path + " could not be opened (" + a.reason +
                   "); settings and progress are kept in memory for this run only");
        UseMemory(s);
        return false;
    }
    if (!restored && s.pending.empty()) KeepBackup(s);
    return true;
}

void PreferenceStore::OpenInMemory() {
    UseMemory(S());
}
void PreferenceStore::Close() {
    S().Close();
}
bool PreferenceStore::isOpen() {
    return S().db != nullptr;
}
std::string PreferenceStore::path() {
    return S().path;
}

std::string PreferenceStore::directory() {
    const std::string& p = S().path;
    if (p.empty()) return "";
    // A store named without a folder (--prefs p.db) lives in the working folder.
    const std::filesystem::path parent = std::filesystem::path(p).parent_path();
    return parent.empty() ? "." : parent.string();
}

std::string PreferenceStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored by the base-directory rules.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/demolab/prefs.sqlite";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/demolab/prefs.sqlite";
    return "";
}

std::string PreferenceStore::ResolvePath(const std::string& commandLinePath) {
    if (!commandLinePath.empty()) return commandLinePath;
    if (const char* env = std::getenv("DEMOLAB_PREFS"); env && env[0]) return env;
    return DefaultPath();
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) {
    const long long v = GetInt64(key, defaultValue);
    if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
    // Another program (or an older build) wrote more than an int holds: its low bits would be
    // a wrong number, so the nearest one that fits is used.
    const int clamped = v < 0 ? INT_MIN : INT_MAX;
    Log::Warning("Preference store: \"" + key + "\" holds " + std::to_string(v) +
                 ", beyond the whole numbers this value can take; read as " + std::to_string(clamped));
    return clamped;
}

long long PreferenceStore::GetInt64(const std::string& key, long long defaultValue) {
    long long v = defaultValue;
    Lookup(key, kInt, [&](sqlite3_stmt* st) { v = sqlite3_column_int64(st, 1); });
    return v;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) {
    float v = defaultValue;
    Lookup(key, kFloat, [&](sqlite3_stmt* st) { v = static_cast<float>(sqlite3_column_double(st, 1)); });
    return v;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) {
    std::string v = defaultValue;
    Lookup(key, kString, [&](sqlite3_stmt* st) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        v.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
    });
    return v;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    Write(key, kInt, [&](sqlite3_stmt* st, int i) { sqlite3_bind_int(st, i, value); });
}

void PreferenceStore::SetInt64(const std::string& key, long long value) {
    Write(key, kInt, [&](sqlite3_stmt* st, int i) { sqlite3_bind_int64(st, i, value); });
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
    Write(key, kFloat, [&](sqlite3_stmt* st, int i) { sqlite3_bind_double(st, i, value); });
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Write(key, kString, [&](sqlite3_stmt* st, int i) {
        sqlite3_bind_text(st, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool PreferenceStore::HasKey(const std::string& key) {
    Store& s = Ready();
    if (!s.get) return false;
    sqlite3_reset(s.get);
    sqlite3_bind_text(s.get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(s.get) == SQLITE_ROW;
    sqlite3_reset(s.get);
    sqlite3_clear_bindings(s.get);
    return found;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    Store& s = Ready();
    if (!s.del) return;
    sqlite3_reset(s.del);
    sqlite3_bind_text(s.del, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s.del);
    sqlite3_reset(s.del);
    sqlite3_clear_bindings(s.del);
    if (rc != SQLITE_DONE) ReportWriteFailure(s, key, rc);
}

void PreferenceStore::DeleteAll() {
    Store& s = Ready();
    if (!s.delAll) return;
    const int rc = sqlite3_step(s.delAll);
    sqlite3_reset(s.delAll);
    if (rc != SQLITE_DONE) ReportWriteFailure(s, "*", rc);
}

}  // namespace demolab
