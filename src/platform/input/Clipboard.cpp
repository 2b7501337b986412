/*
 * Routes clipboard text through an installed pair of functions, or keeps it in a string held by
 * the process when there is none.
 */
#include "platform/input/Clipboard.h"

#include <utility>

namespace demolab {

namespace {
struct Backend {
    std::string own;
    std::function<bool(const std::string&)> set;
    std::function<std::string()> get;
};
Backend& State() {
    static Backend b;
    return b;
}
}  // namespace

bool Clipboard::SetText(const std::string& text) {
    Backend& b = State();
    if (b.set) return b.set(text);
    b.own = text;
    return true;
}

std::string Clipboard::GetText() {
    Backend& b = State();
    return b.get ? b.get() : b.own;
}

void Clipboard::SetBackend(std::function<bool(const std::string&)> set, std::function<std::string()> get) {
    Backend& b = State();
    // Set and get fall back separately, so install or remove both together.
    b.set = std::move(set);
    b.get = std::move(get);
}

}  // namespace demolab
