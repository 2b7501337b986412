// The builder's map text: records "x/y/z/material/shape" joined by "|".
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "game/Catalogue.h"
#include "game/CatalogueInternal.h"

namespace demolab {

namespace catalogue {

std::string Quoted(std::string_view record) {
    constexpr size_t kMax = 48;
    std::string out(1, '\'');
    out.append(record.substr(0, kMax));
    out.append(record.size() <= kMax ? "'" : "...'");
    return out;
}

bool ParseInt(std::string_view s, int& out) {
    if (s.empty() || s[0] == '+') return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

Result<BlockRecord> ParseRecord(std::string_view text) {
    int fields[5] = {};
    size_t count = 0;
    size_t start = 0;
    bool bad = false;
    while (true) {
        const size_t slash = text.find('/', start);
        const std::string_view field =
            text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (count < 5 && !ParseInt(field, fields[count])) bad = true;
        ++count;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (count != 5) return Fail("expected 5 fields, found " + std::to_string(count));
    if (bad) return Fail("not an integer");
    return BlockRecord{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

}  // namespace catalogue

Result<std::vector<BlockRecord>> ParseMapText(const std::string& text) {
    std::vector<BlockRecord> out;
    std::string error;
    catalogue::ForEachRecord(text, [&](int index, std::string_view rec) {
        Result<BlockRecord> b = catalogue::ParseRecord(rec);
        if (!b) {
            error = "record " + std::to_string(index) + " " + catalogue::Quoted(rec) + ": " + b.message();
            return false;
        }
        out.push_back(b.value());
        return true;
    });
    if (!error.empty()) return Fail(std::move(error));
    return out;
}

std::string WriteMapText(const std::vector<BlockRecord>& blocks) {
    std::string s;
    s.reserve(blocks.size() * 12);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const BlockRecord& b = blocks[i];
        if (i) s += '|';
        s += std::to_string(b.x) + '/' + std::to_string(b.y) + '/' + std::to_string(b.z) + '/' +
             std::to_string(b.material) + '/' + std::to_string(b.shape);
    }
    return s;
}

}  // namespace demolab
