#pragma once
// The player's persistent key-value store: integers, floats and strings by key, on SQLite.
// Every write is committed (and synced) before the call returns, so a crash right after a write
// keeps it; writes made inside a Transaction are committed together when it ends, all or none.
// Values are typed: reading a key with another type than it was written gives the default.
//
// One game per store: the open store is locked (`<file>.lock`), and a second process waits for
// it and then plays on a copy that is never saved. Each clean open keeps the file as the last good
// copy (`<file>.backup`); a damaged store is set aside and that copy comes back.
//
// The store opens on first use at DefaultPath() unless Open() chose another file first.
#include <string>

namespace demolab {

class PreferenceStore {
  public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    // The stored whole number as it is, for values that may have outgrown an int.
    static long long GetInt64(const std::string& key, long long defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetInt64(const std::string& key, long long value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Every write made while one lives (on this thread's store) lands in one commit when the
    // outermost ends: a process killed in between keeps none of them. Reads inside see the writes.
    // A write that fails rolls the whole group back, with an error line.
    class Transaction {
      public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    };

    // Opens (creating it and its folder if needed) the store at `path`, closing the current one.
    // A file that is not a usable store is renamed aside to `<path>.corrupt-<time>` and the last
    // good copy is restored (or a fresh store started); that error is logged on the store's first
    // use after Open, so a run that starts counting its log lines after opening still counts it.
    // Returns false (and keeps an in-memory store, so the game still runs) when the file cannot
    // be opened or created at all, or when another game holds it past the wait (the copy then
    // holds its values, and nothing is saved).
    static bool Open(const std::string& path);
    // What the player should be told about the last Open, in a line of their words ("" when it
    // opened cleanly): progress restored from the last good copy, started afresh, or not saved
    // because another game holds the store.
    static std::string playerNotice();

    // A store that lives only as long as the process; tests that do not care about the file use it.
    static void OpenInMemory();
    static void Close();
    static bool isOpen();

    // The file in use ("" while closed or in memory) and the folder it is in.
    static std::string path();
    static std::string directory();

    // --prefs FILE wins, then $DEMOLAB_PREFS, then $XDG_DATA_HOME/demolab/prefs.sqlite, then
    // ~/.local/share/demolab/prefs.sqlite. Empty when no folder can be found.
    static std::string ResolvePath(const std::string& commandLinePath = "");
    static std::string DefaultPath();

    // Seconds a second game waits for the store to be free: $DEMOLAB_PREFS_WAIT, default 10.
    static double LockWaitSeconds();
};

}  // namespace demolab
