#pragma once
// The player's persistent key-value store: integers, floats and strings by key, on SQLite.
// Every write is committed (and synced) before the call returns, so a crash right after a write
// keeps it. Values are typed: reading a key with another type than it was written gives the default.
//
// The store opens on first use at DefaultPath() unless Open() chose another file first.
#include <string>

namespace demolab {

class PreferenceStore {
  public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Opens (creating it and its folder if needed) the store at `path`, closing the current one.
    // A file that is not a usable store is renamed aside to `<path>.corrupt-<time>` and a fresh
    // store is started. Returns false (and keeps an in-memory store, so the game still runs) when
    // the file cannot be opened or created at all.
    static bool Open(const std::string& path);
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
};

}  // namespace demolab
