/*
 * Counts, stores and prints developer log lines. Info, Warning and Error all go through Write,
 * which raises the error or warning count, copies the line into each registered LogCapture and
 * then prints it to stderr if echo is on. A capture registers itself when built and leaves the
 * list when destroyed, so it receives just the lines written in between.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace demolab {
namespace {
std::vector<LogCapture*>& Captures() {
    // Built on first use, so a capture or log call during static initialisation finds a working
    // list.
    static std::vector<LogCapture*> c;
    return c;
}
int g_errors = 0;
int g_warnings = 0;
bool g_echo = true;
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) ++g_errors;
    if (level == LogLevel::Warning) ++g_warnings;
    for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(text)});
    if (g_echo) {
        const char* tag = level == LogLevel::Error     ? "error"
                          : level == LogLevel::Warning ? "warning"
                                                       : "info";
        // A string_view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
}
void Log::Info(std::string_view t) {
    Write(LogLevel::Info, t);
}
void Log::Warning(std::string_view t) {
    Write(LogLevel::Warning, t);
}
void Log::Error(std::string_view t) {
    Write(LogLevel::Error, t);
}
int Log::ErrorCount() {
    return g_errors;
}
int Log::WarningCount() {
    return g_warnings;
}
void Log::ResetCounts() {
    g_errors = g_warnings = 0;
}
void Log::SetEcho(bool echo) {
    g_echo = echo;
}

LogCapture::LogCapture() {
    Captures().push_back(this);
}
LogCapture::~LogCapture() {
    // Removes by address, so captures may end in any order.
    std::erase(Captures(), this);
}
bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}
bool LogCapture::ContainsSubstring(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}
int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace demolab
