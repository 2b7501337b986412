#pragma once
// Parses the "name(param=value,...);name2" lists used for composites, interactions and processors.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demolab {

struct NameAndParameters {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;

    // Null on a malformed list (unbalanced brackets, a parameter without '=').
    static std::optional<std::vector<NameAndParameters>> ParseList(std::string_view text);
    static std::optional<NameAndParameters> Parse(std::string_view text);
    // "1.5", "true"/"false"; null when the text is no number.
    static std::optional<float> ToFloat(std::string_view text);
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace demolab
