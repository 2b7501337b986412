#pragma once
// Developer log: info, warning and error lines. Tests capture lines to check exact texts.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace demolab {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    static int ErrorCount();
    static int WarningCount();
    static void ResetCounts();
    // Lines also go to stderr unless muted (headless reports keep stdout clean either way).
    static void SetEcho(bool echo);
};

// Collects every line written while it lives (nested captures all receive lines).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(std::string_view text) const;  // exact match of a whole line
    bool ContainsSubstring(std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

  private:
    friend class Log;
    std::vector<LogLine> lines_;
};

}  // namespace demolab
