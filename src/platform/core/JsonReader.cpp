#include "platform/core/JsonReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

namespace demolab {

using Json = nlohmann::json;

namespace {

// The parser's own reason is kept to a few lines' worth: "last read" may quote a whole string.
constexpr size_t kMaxReasonChars = 240;

// Bytes that are not printable ASCII become \xNN, so a message never carries broken UTF-8 or
// control characters to the terminal.
std::string Printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string ChildPath(const std::string& parent, std::string_view key) {
    return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

std::string ElementPath(const std::string& parent, size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

// A path as a message shows it: printable, and cut in the middle when a key is very long.
constexpr size_t kMaxPathChars = 200;
std::string ShownPath(std::string_view path) {
    std::string p = Printable(path);
    if (p.size() <= kMaxPathChars) return p;
    return p.substr(0, 120) + "..." + p.substr(p.size() - 60);
}

// A key as the parser stores it: escapes decoded. `raw` is the key with its quotes.
std::string DecodedKey(std::string_view raw) {
    if (raw.find('\\') == std::string_view::npos) return std::string(raw.substr(1, raw.size() - 2));
    try {
        return Json::parse(raw).get<std::string>();
    } catch (const Json::exception&) {
        return std::string(raw.substr(1, raw.size() - 2));
    }
}

// Walks the text and calls `visit(node, begin, end)` where each value starts (`end` is the end of
// a bare token such as a number, else `begin`); `node` is the parsed value it became (from `root`
// down, null when there is none, e.g. before parsing or for a key given twice). nlohmann keeps no
// positions, so this light scan finds them, only for a message. It stops at byte `stop` and
// returns the path of the value being read there, which names the place of a syntax error too.
// Time and memory are linear in the text: only the keys of the enclosing objects are kept, and
// the path is built once, at the end.
template <typename Visit>
std::string Scan(std::string_view t, size_t stop, const Json* root, Visit&& visit) {
    struct Frame {
        bool isArray;
        size_t index;
        std::string key;  // decoded, as the parser keys its objects
        bool expectingKey;
        const Json* node;  // the parsed container, or null
    };
    std::vector<Frame> stack;
    // The parsed value due at this point of the text.
    auto childNode = [&]() -> const Json* {
        if (stack.empty()) return root;
        const Frame& f = stack.back();
        if (!f.node) return nullptr;
        if (f.isArray) return f.node->is_array() && f.index < f.node->size() ? &(*f.node)[f.index] : nullptr;
        if (!f.node->is_object()) return nullptr;
        const auto it = f.node->find(f.key);
        return it != f.node->end() ? &*it : nullptr;
    };
    size_t i = 0;
    stop = std::min(stop, t.size());
    while (i < stop) {
        const char c = t[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '{' || c == '[') {
            const Json* node = childNode();
            visit(node, i, i);
            // A key given twice: the parser kept the last value, which may be of another kind.
            if (node && (c == '[' ? !node->is_array() : !node->is_object())) node = nullptr;
            stack.push_back({c == '[', 0, {}, c == '{', node});
            ++i;
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) stack.pop_back();
            ++i;
        } else if (c == ',') {
            if (!stack.empty()) {
                Frame& f = stack.back();
                if (f.isArray)
                    ++f.index;
                else
                    f.expectingKey = true;
            }
            ++i;
        } else if (c == ':') {
            if (!stack.empty()) stack.back().expectingKey = false;
            ++i;
        } else if (c == '"') {
            const bool isKey = !stack.empty() && !stack.back().isArray && stack.back().expectingKey;
            const size_t begin = i;
            ++i;
            while (i < t.size() && t[i] != '"') i += t[i] == '\\' && i + 1 < t.size() ? 2 : 1;
            ++i;
            if (isKey)
                stack.back().key = DecodedKey(t.substr(begin, std::min(i, t.size()) - begin));
            else
                visit(childNode(), begin, begin);
        } else {
            const size_t begin = i;
            while (i < t.size() && std::string_view(",}]: \t\r\n\"").find(t[i]) == std::string_view::npos)
                ++i;
            visit(childNode(), begin, i);
        }
    }
    // Where a fault at `stop` lies: in a list, in the element due there; in an object, in a
    // field's value once its key is read, else in the object itself.
    std::string path;
    for (size_t k = 0; k < stack.size(); ++k) {
        const Frame& f = stack[k];
        if (k + 1 == stack.size() && !f.isArray && f.expectingKey) break;
        path = f.isArray ? ElementPath(path, f.index) : ChildPath(path, f.key);
    }
    return path;
}

// Nesting deeper than `maxDepth` as the byte where it goes deeper, or npos.
size_t TooDeepAt(std::string_view t, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// The parser's reason without its "[json.exception.parse_error.101] parse error at line 1,
// column 9: " head: the place is named in front of the message already.
std::string Reason(const Json::exception& e) {
    std::string m = e.what();
    if (m.rfind("[json.exception.", 0) == 0)
        if (size_t close = m.find("] "); close != std::string::npos) m = m.substr(close + 2);
    if (m.rfind("parse error at ", 0) == 0)
        if (size_t colon = m.find(": "); colon != std::string::npos) m = m.substr(colon + 2);
    if (m.size() > kMaxReasonChars) m = m.substr(0, kMaxReasonChars) + "...";
    return Printable(m);
}

}  // namespace

struct JsonDocument::Impl {
    std::string source;
    std::string text;
    Json value;
    // Found on the first message that needs them.
    mutable std::vector<size_t> lineStarts;
    mutable std::unordered_map<const Json*, size_t> offsets;
    mutable int scans = 0;
    mutable bool mapped = false;

    size_t LineOf(size_t offset) const {
        if (lineStarts.empty()) {
            lineStarts.push_back(0);
            for (size_t i = 0; i < text.size(); ++i)
                if (text[i] == '\n') lineStarts.push_back(i + 1);
        }
        const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        return static_cast<size_t>(it - lineStarts.begin());
    }

    // "<source>:<line>:<column>" of a byte.
    std::string Place(size_t offset) const {
        const size_t line = LineOf(offset);
        const size_t column = offset - lineStarts[line - 1] + 1;
        return source + ":" + std::to_string(line) + ":" + std::to_string(column);
    }

    // The byte where the parsed value `node` starts. A few messages scan for their value alone;
    // a reader that reports many maps every value once, so a file costs a few scans at most.
    size_t OffsetOf(const Json* node) const {
        if (!node) return 0;
        if (auto it = offsets.find(node); it != offsets.end()) return it->second;
        if (mapped) return 0;
        // A key given twice keeps its last value, as the parser does; so does its place.
        if (++scans > kScansBeforeMap) {
            Scan(text, text.size(), &value, [&](const Json* n, size_t begin, size_t) {
                if (n) offsets[n] = begin;
            });
            mapped = true;
            const auto it = offsets.find(node);
            return it != offsets.end() ? it->second : 0;
        }
        size_t at = 0;
        Scan(text, text.size(), &value, [&](const Json* n, size_t begin, size_t) {
            if (n == node) at = begin;
        });
        offsets[node] = at;
        return at;
    }
    static constexpr int kScansBeforeMap = 8;
};

JsonDocument::JsonDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

Result<JsonDocument> JsonDocument::Parse(std::string text, std::string source, Limits limits) {
    auto impl = std::make_unique<Impl>();
    impl->source = std::move(source);
    impl->text = std::move(text);
    const Impl& d = *impl;
    auto failAt = [&](size_t offset, const std::string& what) {
        const std::string path = Scan(d.text, offset, nullptr, [](const Json*, size_t, size_t) {});
        return Fail(d.Place(offset) + ": " + (path.empty() ? "" : ShownPath(path) + ": ") + what);
    };
    if (d.text.find_first_not_of(" \t\r\n") == std::string::npos) return Fail(d.source + ": empty, not JSON");
    if (const size_t deep = TooDeepAt(d.text, limits.maxDepth); deep != std::string_view::npos)
        return failAt(deep, "nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    struct TooManyValues {};
    size_t values = 0;
    const size_t maxValues = limits.maxValues;
    try {
        impl->value = Json::parse(d.text, [&](int, Json::parse_event_t event, Json&) {
            if (event == Json::parse_event_t::value && ++values > maxValues) throw TooManyValues{};
            return true;
        });
    } catch (const TooManyValues&) {
        size_t at = 0, seen = 0;
        Scan(d.text, d.text.size(), nullptr, [&](const Json*, size_t begin, size_t end) {
            if (end > begin && ++seen == maxValues + 1) at = begin;
        });
        return failAt(at, "more than " + std::to_string(maxValues) + " values: too large for a file of ours");
    } catch (const Json::parse_error& e) {
        // `byte` counts from 1 and points at the character the parser stopped on.
        return failAt(e.byte > 0 ? e.byte - 1 : 0, "not valid JSON: " + Reason(e));
    } catch (const Json::out_of_range& e) {
        // The parser's only range error: a number beyond a double ("1e400").
        std::string m = e.what();
        const size_t a = m.find('\''), b = m.rfind('\'');
        const std::string number = a != std::string::npos && b > a ? m.substr(a + 1, b - a - 1) : "";
        size_t at = 0;
        bool found = false;
        Scan(d.text, d.text.size(), nullptr, [&](const Json*, size_t begin, size_t end) {
            if (!found && end > begin && std::string_view(d.text).substr(begin, end - begin) == number) {
                at = begin;
                found = true;
            }
        });
        if (!number.empty())
            return failAt(at, "the number " + Printable(number).substr(0, 60) +
                                  " is larger than a number can be here (about 1.8e308)");
        return failAt(0, "not valid JSON: " + Reason(e));
    } catch (const Json::exception& e) {
        return failAt(0, "not valid JSON: " + Reason(e));
    }
    return JsonDocument(std::move(impl));
}

Result<JsonDocument> JsonDocument::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path + ": cannot be read");
    // Read straight into the text the document keeps: one copy of the file in memory.
    std::string text;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) text.append(buf, static_cast<size_t>(in.gcount()));
    if (in.bad()) return Fail(path + ": cannot be read");
    return Parse(std::move(text), path);
}

JsonValue JsonDocument::root() const {
    return JsonValue(impl_.get(), &impl_->value, "", &impl_->value);
}

const std::string& JsonDocument::source() const {
    return impl_->source;
}

// ---------------------------------------------------------------------------------------------

bool JsonValue::isNull() const {
    return value_ && value_->is_null();
}
bool JsonValue::isObject() const {
    return value_ && value_->is_object();
}
bool JsonValue::isArray() const {
    return value_ && value_->is_array();
}
bool JsonValue::isString() const {
    return value_ && value_->is_string();
}
bool JsonValue::isNumber() const {
    return value_ && value_->is_number();
}
bool JsonValue::isInteger() const {
    return value_ && value_->is_number_integer();
}
bool JsonValue::isBool() const {
    return value_ && value_->is_boolean();
}

JsonValue JsonValue::operator[](std::string_view key) const {
    const Json* child = nullptr;
    if (value_ && value_->is_object())
        if (auto it = value_->find(key); it != value_->end()) child = &*it;
    return JsonValue(doc_, child, ChildPath(path_, key), child ? child : anchor_);
}

JsonValue JsonValue::operator[](size_t index) const {
    const Json* child = value_ && value_->is_array() && index < value_->size() ? &(*value_)[index] : nullptr;
    return JsonValue(doc_, child, ElementPath(path_, index), child ? child : anchor_);
}

size_t JsonValue::size() const {
    return value_ && (value_->is_array() || value_->is_object()) ? value_->size() : 0;
}

std::string JsonValue::Place() const {
    return doc_ ? doc_->Place(doc_->OffsetOf(anchor_)) : "";
}

std::string JsonValue::Where() const {
    const std::string place = Place();
    // Keys are the file's own bytes: a message stays printable whatever they hold.
    return path_.empty() ? place : place + ": " + ShownPath(path_);
}

int JsonValue::line() const {
    return doc_ ? static_cast<int>(doc_->LineOf(doc_->OffsetOf(anchor_))) : 0;
}

std::string JsonValue::Error(std::string_view what) const {
    return Where() + ": " + std::string(what);
}

Status JsonValue::TypeError(const char* expected) const {
    if (!exists()) return Fail(Error(std::string("missing; expected ") + expected));
    return Fail(Error(std::string("expected ") + expected + ", not " + Quoted()));
}

Result<double> JsonValue::Number() const {
    if (!isNumber()) return TypeError("a number");
    return value_->get<double>();
}

Result<double> JsonValue::Number(double min, double max) const {
    Result<double> v = Number();
    if (v && !(v.value() >= min && v.value() <= max)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "expected a number from %.10g to %.10g, not ", min, max);
        return Fail(Error(buf + Quoted()));
    }
    return v;
}

Result<long long> JsonValue::Integer(long long min, long long max) const {
    if (!isInteger()) return TypeError("a whole number");
    // Unsigned values above the signed range read as out of range, not wrapped.
    const bool big =
        value_->is_number_unsigned() && value_->get<unsigned long long>() > 9223372036854775807ULL;
    const long long v = big ? max : value_->get<long long>();
    if (big || v < min || v > max)
        return Fail(Error("expected a whole number from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", not " + Quoted()));
    return v;
}

Result<bool> JsonValue::Bool() const {
    if (!isBool()) return TypeError("true or false");
    return value_->get<bool>();
}

Result<std::string> JsonValue::Text() const {
    if (!isString()) return TypeError("a text");
    return value_->get<std::string>();
}

namespace {
template <typename T, typename R>
Status Assign(R&& r, T& out) {
    if (!r) return r.status();
    out = static_cast<T>(r.value());
    return Status();
}
}  // namespace

Status JsonValue::Read(std::string_view key, float& out) const {
    const JsonValue v = (*this)[key];
    if (!v.exists() || v.isNull()) return Status();
    return Assign(v.Number(), out);
}

Status JsonValue::Read(std::string_view key, float& out, float min, float max) const {
    const JsonValue v = (*this)[key];
    if (!v.exists() || v.isNull()) return Status();
    return Assign(v.Number(min, max), out);
}

Status JsonValue::Read(std::string_view key, int& out, int min, int max) const {
    const JsonValue v = (*this)[key];
    if (!v.exists() || v.isNull()) return Status();
    return Assign(v.Integer(min, max), out);
}

Status JsonValue::Read(std::string_view key, bool& out) const {
    const JsonValue v = (*this)[key];
    if (!v.exists() || v.isNull()) return Status();
    return Assign(v.Bool(), out);
}

Status JsonValue::Read(std::string_view key, std::string& out) const {
    const JsonValue v = (*this)[key];
    if (!v.exists() || v.isNull()) return Status();
    Result<std::string> r = v.Text();
    if (!r) return r.status();
    out = std::move(r).value();
    return Status();
}

Status JsonValue::ReadNumbers(std::string_view key, float* out, size_t minCount, size_t maxCount) const {
    const JsonValue v = (*this)[key];
    if (!v.exists() || v.isNull()) return Status();
    const std::string expected = minCount == maxCount ? "a list of " + std::to_string(minCount) + " numbers"
                                                      : "a list of " + std::to_string(minCount) + " to " +
                                                            std::to_string(maxCount) + " numbers";
    if (!v.isArray() || v.size() < minCount || v.size() > maxCount) return v.TypeError(expected.c_str());
    for (size_t k = 0; k < v.size(); ++k)
        if (!v[k].isNumber()) return v[k].TypeError("a number");
    for (size_t k = 0; k < v.size(); ++k) out[k] = v.value_->at(k).get<float>();
    return Status();
}

const nlohmann::json& JsonValue::json() const {
    DEMOLAB_ASSERT(value_, "json() of a field that is not there");
    return *value_;
}

std::string JsonValue::Quoted(size_t maxChars) const {
    if (!value_) return "nothing";
    std::string q = value_->dump(-1, ' ', true, Json::error_handler_t::replace);
    if (q.size() > maxChars) q = q.substr(0, maxChars > 4 ? maxChars - 4 : 0) + "...";
    return q;
}

}  // namespace demolab
