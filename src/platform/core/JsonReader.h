#pragma once
// Reads JSON content files so that every fault names where it is: the file, the line and column,
// and the field path ("content/guns/guns.json:12:7: guns[3].radius: expected a number").
//
//   Result<JsonDocument> doc = JsonDocument::Load(path);
//   if (!doc) { Log::Error(doc.message() + ", using the built-in set"); return Defaults(); }
//   const JsonValue guns = doc->root()["guns"];
//   for (size_t i = 0; i < guns.size(); ++i)
//       if (Status s = guns[i].Read("radius", gun.radius); !s) Log::Error(s.message());
//
// A missing field reads as a JsonValue that does not exist(); optional reads (Read) keep the
// caller's default for it, required reads (Number, Text, ...) report it. Positions are found on
// the first message (or line()) that needs one, so reading good content costs little beyond the
// parse, and a message costs time and memory linear in the text, however deep or wide it is.
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace demolab {

class JsonValue;

class JsonDocument {
  public:
    struct Limits {
        // Deeper nesting is refused: content is a few levels deep, and copying or printing a value
        // recurses once per level.
        int maxDepth = 64;
        // More values are refused: our files hold a few thousand, and every parsed value takes
        // 16 bytes or more whatever its text, so this bounds what a file can cost.
        size_t maxValues = 1000000;
    };

    // Parses `text`; `source` names it in messages (a file path, or "built-in controls").
    // A syntax error reads "<source>:<line>:<column>: <path>: not valid JSON: <reason>".
    static Result<JsonDocument> Parse(std::string text, std::string source, Limits limits);
    static Result<JsonDocument> Parse(std::string text, std::string source) {
        return Parse(std::move(text), std::move(source), Limits{});
    }
    // Reads and parses a file; "<path>: cannot be read" when it cannot.
    static Result<JsonDocument> Load(const std::string& path);

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    JsonValue root() const;
    const std::string& source() const;

    struct Impl;  // the parsed value, the text and the positions found so far

  private:
    explicit JsonDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;  // on the heap, so values read from it survive a move
};

// One value of a document, or a field that is not there. Cheap to copy; valid while its document is.
class JsonValue {
  public:
    bool exists() const { return value_ != nullptr; }
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;
    bool isInteger() const;  // a number written without fraction or exponent
    bool isBool() const;

    // A field of an object, or an element of an array; one that does not exist otherwise.
    JsonValue operator[](std::string_view key) const;
    JsonValue operator[](size_t index) const;
    bool has(std::string_view key) const { return (*this)[key].exists(); }
    size_t size() const;  // elements of an array, fields of an object, else 0

    // The field path from the root, "guns[3].radius" ("" for the root itself).
    const std::string& path() const { return path_; }
    // "<source>:<line>:<column>" where this value (or the closest enclosing one) starts.
    std::string Place() const;
    // Place() + ": " + path(): where a fault in this value is.
    std::string Where() const;
    // Where() + ": " + what: the message for a fault in this value.
    std::string Error(std::string_view what) const;
    // The line this value (or the closest enclosing one) starts on, from 1.
    int line() const;

    // Required reads: the value, or a message naming this value.
    Result<double> Number() const;
    Result<double> Number(double min, double max) const;
    Result<long long> Integer(long long min, long long max) const;
    Result<bool> Bool() const;
    Result<std::string> Text() const;

    // Optional field reads: a missing (or null) field keeps `out`; one of the wrong type or out
    // of range is reported and leaves `out` as it was.
    Status Read(std::string_view key, float& out) const;
    Status Read(std::string_view key, float& out, float min, float max) const;
    Status Read(std::string_view key, int& out, int min = -1000000000, int max = 1000000000) const;
    Status Read(std::string_view key, bool& out) const;
    Status Read(std::string_view key, std::string& out) const;
    // A list of minCount..maxCount numbers into out[0..]; the rest of `out` is left as it was.
    Status ReadNumbers(std::string_view key, float* out, size_t minCount, size_t maxCount) const;

    // The library's own value, for code that hands it on (a scenario step). Only when exists().
    const nlohmann::json& json() const;
    // The value as compact JSON text cut to `maxChars`, for quoting in a message.
    std::string Quoted(size_t maxChars = 60) const;

  private:
    friend class JsonDocument;
    JsonValue(const JsonDocument::Impl* doc, const nlohmann::json* value, std::string path,
              const nlohmann::json* anchor)
        : doc_(doc), value_(value), path_(std::move(path)), anchor_(anchor) {}
    Status TypeError(const char* expected) const;

    const JsonDocument::Impl* doc_ = nullptr;
    const nlohmann::json* value_ = nullptr;
    std::string path_;
    const nlohmann::json* anchor_ = nullptr;  // this value, or the closest enclosing one that exists
};

}  // namespace demolab
