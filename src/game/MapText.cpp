// The builder's map text: records "x/y/z/material/shape" joined by "|".
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/Catalogue.h"
#include "game/CatalogueInternal.h"

namespace demolab {

namespace catalogue {

// Cuts a record to its first 48 bytes for use in an error message. A longer one ends in ...' so
// the cut shows, while one of exactly 48 bytes is still given whole.
std::string Quoted(std::string_view record) {
    constexpr size_t kMax = 48;
    std::string out(1, '\'');
    out.append(record.substr(0, kMax));
    out.append(record.size() <= kMax ? "'" : "...'");
    return out;
}

// The whole of `s` must be one decimal int: "-3" passes, while "", "+3", " 3", "3a" and a number
// beyond int fail. "3a" has already written 3 to `out` by then, so `out` means nothing after
// false.
bool ParseInt(std::string_view s, int& out) {
    if (s.empty() || s[0] == '+') return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Counts fields past the fifth too, so the message gives the real number, and a wrong count is
// reported before a bad integer. "1/2/3" gives "found 3"; "1//3/4/5" has five fields, the second
// one empty, and gives "not an integer".
Result<BlockRecord> ParseRecord(std::string_view text) {
    int fields[5] = {};
    size_t count = 0;
    size_t start = 0;
    bool bad = false;
    while (true) {
        const size_t slash = text.find('/', start);
        const std::string_view field =
            text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // The test on `count` comes first and keeps a sixth field from being written past the
        // array.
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

// The strict reader: one bad record makes the whole result a failure that names the record.
// Numbers are not checked against the level's ranges here, as ReadMapText does.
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
    // `error` doubles as the failure flag; a message starts with "record ", so it can't be empty
    // after a failure.
    if (!error.empty()) return Fail(std::move(error));
    return out;
}

namespace {
// Compared, not through std::abs: abs of the most negative int is undefined.
bool InBox(int v) {
    return v >= -catalogue::kLevelHalfExtent && v <= catalogue::kLevelHalfExtent;
}
}  // namespace

// The lenient reader: a text over a limit is refused whole, with the reason in `refused` and no
// blocks, while a bad record is only counted in `skipped`.
MapTextRead ReadMapText(const std::string& text, const MapTextLimits& limits) {
    MapTextRead out;
    if (text.size() > limits.maxBytes) {
        out.refused = "map text too long (" + std::to_string(text.size()) + " bytes, at most " +
                      std::to_string(limits.maxBytes) + ")";
        return out;
    }
    // Two records have one separator between them, hence the + 1. The count is checked before the
    // reserve below, so maxRecords also bounds the memory asked for.
    const size_t records =
        text.empty() ? 0 : static_cast<size_t>(std::count(text.begin(), text.end(), '|')) + 1;
    if (records > limits.maxRecords) {
        out.refused = "map text has " + std::to_string(records) + " records, at most " +
                      std::to_string(limits.maxRecords);
        return out;
    }
    out.blocks.reserve(records);
    catalogue::ForEachRecord(text, [&](int, std::string_view rec) {
        BlockRecord b;
        int* fields[5] = {&b.x, &b.y, &b.z, &b.material, &b.shape};
        size_t count = 0, start = 0;
        bool usable = true;
        while (true) {
            const size_t slash = rec.find('/', start);
            const std::string_view f =
                rec.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            // A failed parse may leave part of a number behind, so the field is set to 0. With
            // unparsableAsZero "1/x/3/0/0" is then read as 1/0/3/0/0; otherwise the record is
            // skipped.
            if (count < 5 && !catalogue::ParseInt(f, *fields[count])) {
                *fields[count] = 0;
                if (!limits.unparsableAsZero) usable = false;
            }
            ++count;
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        // Zeros put in for unreadable fields pass through these checks as well. The material and
        // shape counts are exclusive (a count of 4 allows 0 to 3), the position bounds inclusive.
        usable = usable && count == 5 && b.material >= 0 && b.material < limits.materialCount &&
                 b.shape >= 0 && b.shape < limits.shapeCount && b.y >= catalogue::kMinY &&
                 b.y <= catalogue::kMaxY && InBox(b.x) && InBox(b.z);
        if (usable)
            out.blocks.push_back(b);
        else
            ++out.skipped;
        return true;
    });
    return out;
}

// Blanks inside the text stay. Once a first character is found a last one exists too, so only the
// all-blank case needs its own return.
std::string TrimShareCode(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Writes the form ParseMapText reads. The separator goes before each block but the first, so no
// blocks give an empty text and no empty record at the end.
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
