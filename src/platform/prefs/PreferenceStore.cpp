#include "platform/prefs/PreferenceStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/core/Log.h"

namespace demolab {
namespace {

enum ValueType : int { kInt = 0, kFloat = 1, kString = 2 };

struct Store {
    sqlite3* db = nullptr;
    std::string path;  // "" for the in-memory store
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;

    void Close() {
        for (sqlite3_stmt** s : {&get, &set, &del, &delAll}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        path.clear();
    }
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
    s.Close();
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
        s.Close();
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
            s.Close();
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
    return s;
}

void ReportWriteFailure(Store& s, const std::string& key, int rc) {
    Log::Error("Preference store could not save \"" + key + "\": " + sqlite3_errstr(rc) + " (" +
               (s.db ? sqlite3_errmsg(s.db) : "") + ")");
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

}  // namespace

bool PreferenceStore::Open(const std::string& path) {
    Store& s = S();
    s.Close();
    if (path.empty()) {
        UseMemory(s);
        return true;
    }
    MakeParentFolder(path);
    Attempt a = TryOpen(s, path);
    if (a.result == OpenResult::Unusable) {
        const std::string aside = MoveAside(path);
        if (aside.empty()) {
            Log::Error("Preference store " + path + " is not a usable database (" + a.reason +
                       ") and could not be moved aside (" + std::strerror(errno) +
                       "); settings and progress are kept in memory for this run only");
            UseMemory(s);
            return false;
        }
        Log::Error("Preference store " + path + " is not a usable database (" + a.reason + "); moved it to " +
                   aside + " and started a fresh store");
        a = TryOpen(s, path);
    }
    if (a.result != OpenResult::Ok) {
        Log::Error("Preference store " + path + " could not be opened (" + a.reason +
                   "); settings and progress are kept in memory for this run only");
        UseMemory(s);
        return false;
    }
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
    return std::filesystem::path(p).parent_path().string();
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
    int v = defaultValue;
    Lookup(key, kInt, [&](sqlite3_stmt* st) { v = sqlite3_column_int(st, 1); });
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
