/*
 * Turns "name(param=value)" text into names with string parameters. ParseList cuts the text at
 * semicolons outside brackets and gives each piece to Parse; one bad piece fails the whole list.
 * Values stay text until ToFloat converts them.
 */
#include "platform/input/NameAndParameters.h"

#include <cctype>
#include <charconv>

namespace demolab {
namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<NameAndParameters> NameAndParameters::Parse(std::string_view text) {
    text = Trim(text);
    NameAndParameters out;
    const size_t open = text.find('(');
    if (open == std::string_view::npos) {
        // A bare name is valid, but a lone closing bracket or blank text is not.
        if (text.find(')') != std::string_view::npos || text.empty()) return std::nullopt;
        out.name = std::string(text);
        return out;
    }
    if (text.back() != ')') return std::nullopt;
    out.name = std::string(Trim(text.substr(0, open)));
    if (out.name.empty()) return std::nullopt;
    // The last character is ')', so the length cannot underflow: "a(b=1)" has size 6 and open 1,
    // giving 3 characters, "b=1".
    std::string_view inner = text.substr(open + 1, text.size() - open - 2);
    if (inner.find_first_of("()") != std::string_view::npos) return std::nullopt;
    // A trailing comma leaves nothing and ends the loop quietly; an empty item before another one
    // fails for lack of '='.
    while (!Trim(inner).empty()) {
        const size_t comma = inner.find(',');
        std::string_view item = Trim(inner.substr(0, comma));
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        std::string_view key = Trim(item.substr(0, eq)), value = Trim(item.substr(eq + 1));
        if (key.empty() || value.empty()) return std::nullopt;
        out.parameters.emplace_back(std::string(key), std::string(value));
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    return out;
}

std::optional<std::vector<NameAndParameters>> NameAndParameters::ParseList(std::string_view text) {
    std::vector<NameAndParameters> out;
    int depth = 0;
    size_t start = 0;
    // Runs one step past the end with a made-up ';' so the last item is flushed like the others.
    // Empty items are skipped, so "a;;b" gives two entries and empty text an empty list.
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ';';
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return std::nullopt;
        if (c == ';' && depth == 0) {
            std::string_view item = Trim(text.substr(start, i - start));
            if (!item.empty()) {
                auto p = Parse(item);
                if (!p) return std::nullopt;
                out.push_back(std::move(*p));
            }
            start = i + 1;
        }
    }
    if (depth != 0) return std::nullopt;
    return out;
}

std::optional<float> NameAndParameters::ToFloat(std::string_view text) {
    text = Trim(text);
    if (EqualsIgnoreCase(text, "true")) return 1.f;
    if (EqualsIgnoreCase(text, "false")) return 0.f;
    float v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Requires the whole text to be consumed, so "1.5x" is rejected.
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace demolab
