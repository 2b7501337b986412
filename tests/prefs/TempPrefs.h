/*
 * Makes a uniquely named folder and opens the process's store in it, then closes and deletes both
 * with the object.
 */
#pragma once
// A preference store in a fresh temporary folder for one test; removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/prefs/PreferenceStore.h"

namespace demolab::testing {

class TempPrefs {
  public:
    TempPrefs() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "demolab-test-XXXXXX").string();
        // mkdtemp writes the final name into tmpl itself.
        dir_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
        path_ = dir_ + "/prefs.sqlite";
        PreferenceStore::Open(path_);
    }
    ~TempPrefs() {
        // Closed first, so no connection is open on files being deleted.
        PreferenceStore::Close();
        // Keeps remove_all from throwing inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;

    const std::string& dir() const { return dir_; }
    const std::string& path() const { return path_; }

  private:
    std::string dir_;
    std::string path_;
};

}  // namespace demolab::testing
