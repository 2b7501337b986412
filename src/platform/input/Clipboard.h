#pragma once
// The system clipboard's text. The windowed app puts SDL's clipboard behind it
// (InstallSdlClipboard); headless runs and tests get a clipboard of their own process, so a
// scripted run copies and pastes the same way a player does.
#include <functional>
#include <string>

namespace demolab {

class Clipboard {
  public:
    static bool SetText(const std::string& text);
    static std::string GetText();
    // Null functions put the process's own clipboard back.
    static void SetBackend(std::function<bool(const std::string&)> set, std::function<std::string()> get);
};

}  // namespace demolab
