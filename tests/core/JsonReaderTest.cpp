/*
 * Tests the JSON reader by the exact messages it gives, then the Result and Status types that
 * carry them. A text is parsed into a document, values are reached from its root by key or index,
 * and each read returns a value or a fault with file, line, column and path. A wrong step does not
 * fail by itself: the fault shows only when the value at its end is read. The later tests use very
 * large inputs, a document that is moved, and real files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/JsonReader.h"

namespace demolab::test {
namespace {

// Four guns, one field per line, so every message names a line a reader can check by eye.
const char* const kGuns =
    "{\n"                                              // 1
    "  \"guns\": [\n"                                  // 2
    "    {\"name\": \"Rocket\", \"radius\": 4},\n"     // 3
    "    {\"name\": \"Sticky\",\n"                     // 4
    "     \"radius\": \"big\"},\n"                     // 5
    "    {\"name\": 7},\n"                             // 6
    "    {\"tags\": [1, 2, \"x\"], \"count\": 2.5}\n"  // 7
    "  ]\n"                                            // 8
    "}\n";

TEST(JsonReader, FieldFaultsNameFileLineColumnAndPath) {
    Result<JsonDocument> doc = JsonDocument::Parse(kGuns, "content/guns/guns.json");
    ASSERT_TRUE(doc) << doc.message();
    const JsonValue guns = doc->root()["guns"];
    ASSERT_EQ(guns.size(), 4u);
    // The arrays differ in length on purpose: tags has three elements, so reading three gets as
    // far as the bad element, while reading four already fails on the length of the list.
    float radius = 0.f, three[3], four[4];

    const struct {
        Status status;
        const char* message;
    } cases[] = {
        {guns[1].Read("radius", radius),
         "content/guns/guns.json:5:16: guns[1].radius: expected a number, not \"big\""},
        {guns[2]["name"].Text().status(),
         "content/guns/guns.json:6:14: guns[2].name: expected a text, not 7"},
        // A missing field is placed at the value that should hold it.
        {guns[3]["name"].Text().status(),
         "content/guns/guns.json:7:5: guns[3].name: missing; expected a text"},
        {guns[3]["count"].Integer(0, 10).status(),
         "content/guns/guns.json:7:36: guns[3].count: expected a whole number, not 2.5"},
        {guns[0]["radius"].Integer(5, 10).status(),
         "content/guns/guns.json:3:34: guns[0].radius: expected a whole number from 5 to 10, not 4"},
        {guns[0]["radius"].Number(0.5, 2).status(),
         "content/guns/guns.json:3:34: guns[0].radius: expected a number from 0.5 to 2, not 4"},
        {guns[3].ReadNumbers("tags", three, 3, 3),
         "content/guns/guns.json:7:21: guns[3].tags[2]: expected a number, not \"x\""},
        {guns[3].ReadNumbers("tags", four, 4, 4),
         "content/guns/guns.json:7:14: guns[3].tags: expected a list of 4 numbers, not [1,2,\"x\"]"},
        // An element past the end is placed at its list.
        {guns[9]["name"].Text().status(),
         "content/guns/guns.json:2:11: guns[9].name: missing; expected a text"},
        {doc->root()["guns"]["name"].Bool().status(),
         "content/guns/guns.json:2:11: guns.name: missing; expected true or false"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.status.ok()) << c.message;
        EXPECT_EQ(c.status.message(), c.message);
    }
}

// A missing field counts as success and leaves the variable alone, so the caller's starting value
// is the default.
TEST(JsonReader, OptionalReadsKeepTheDefaultAndGoodReadsGiveTheValue) {
    Result<JsonDocument> doc = JsonDocument::Parse(kGuns, "guns.json");
    ASSERT_TRUE(doc);
    const JsonValue rocket = doc->root()["guns"][0];
    float radius = 1.f, speed = 9.f;
    std::string name;
    int missing = 3;
    bool flag = true;
    EXPECT_TRUE(rocket.Read("radius", radius).ok());
    EXPECT_TRUE(rocket.Read("speed", speed).ok());
    EXPECT_TRUE(rocket.Read("name", name).ok());
    EXPECT_TRUE(rocket.Read("count", missing).ok());
    EXPECT_TRUE(rocket.Read("flag", flag).ok());
    EXPECT_EQ(radius, 4.f);
    EXPECT_EQ(speed, 9.f);
    EXPECT_EQ(name, "Rocket");
    EXPECT_EQ(missing, 3);
    EXPECT_TRUE(flag);
    // A bad value is reported and leaves the default in place.
    float sticky = 2.f;
    EXPECT_FALSE(doc->root()["guns"][1].Read("radius", sticky).ok());
    EXPECT_EQ(sticky, 2.f);
    int outOfRange = 1;
    // The radius is 4, outside 0 to 3, so the variable keeps its 1.
    EXPECT_FALSE(rocket.Read("radius", outOfRange, 0, 3).ok());
    EXPECT_EQ(outOfRange, 1);
}

TEST(JsonReader, SyntaxFaultsNameThePlaceAndTheValueBeingRead) {
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "f.json: empty, not JSON"},
        {"  \n ", "f.json: empty, not JSON"},
        {"[\n  {\"a\": 1},\n  {\"a\": }\n]",
         "f.json:3:9: [1].a: not valid JSON: syntax error while parsing value"},
        {"{\"a\": [1, 2,, 3]}", "f.json:1:13: a[2]: not valid JSON: syntax error while parsing value"},
        {"{\"a\": 1 \"b\": 2}", "f.json:1:11: a: not valid JSON: syntax error while parsing object"},
        {"[{\"at\": 1e400}]", "f.json:1:9: [0].at: the number 1e400 is larger than a number can be here"},
        {"[[[[[1]]]]]", "f.json:1:4: [0][0][0]: nested deeper than 3 levels"},
        {"{\"a\": \"\xff\"}",
         "f.json:1:8: a: not valid JSON: syntax error while parsing value - invalid string: ill-formed "
         "UTF-8"},
    };
    for (const auto& c : cases) {
        // The limit of 3 is there for the nested case: its fourth bracket, at column 4, is the one
        // refused.
        Result<JsonDocument> doc = JsonDocument::Parse(c.text, "f.json", {.maxDepth = 3});
        ASSERT_FALSE(doc) << c.text;
        // Only the start is compared, as the JSON library adds details of its own after it.
        EXPECT_EQ(doc.message().substr(0, std::string(c.message).size()), c.message) << doc.message();
        // Nothing of the file's bytes reaches a terminal unescaped.
        for (unsigned char ch : doc.message()) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << doc.message();
    }
}

// Files built to make finding a fault's place costly: deep nesting, a very long key over a wide
// list, millions of values. Each gives its message (these took gigabytes when every value's path
// was built); the figures are in docs/engine-core.md.
TEST(JsonReader, HugeFilesGiveTheirMessageWithoutBuildingEveryPath) {
    const std::string longKey(200000, 'k');
    // The first element holds the long key and its list of 20,000 numbers; the second, on a line
    // of its own, holds the bad value. A fault there must be placed without the cost of the key
    // being paid for each number before it.
    std::string wide = "[{\"at\": 0, \"do\": \"quit\", \"" + longKey + "\": [";
    for (int i = 0; i < 20000; ++i) wide += i ? ",1" : "1";
    // The syntax case below cuts the last three characters and adds a brace, which leaves the text
    // that starts with x unclosed.
    wide += "]},\n {\"at\": \"x\"}]";
    std::string numbers = "[[";
    // After two brackets the numbers stand at every second column from 3, so the one at index 1000
    // is at 3 + 2 * 1000 = 2003, the column expected when the limit is 1000 values.
    for (int i = 0; i < 900000; ++i) numbers += i ? ",7" : "7";
    numbers += "],\n {\"at\": true}]";
    const struct {
        const char* what;
        std::string text;
        int maxDepth;
        size_t maxValues;
        std::vector<const char*> path;  // the value whose Number() is read; empty: a parse fault
        std::string message;
    } cases[] = {
        {"100,000 nested lists",
         std::string(100000, '['),
         16,
         1000000,
         {},
         "s.json:1:17: [0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]: nested deeper than 16 levels"},
        {"50,000 nested objects",
         [] {
             std::string t;
             // Each level takes five characters, so the brace that opens level 65, one past the
             // limit of 64, is at column 64 * 5 + 1 = 321.
             for (int i = 0; i < 50000; ++i) t += "{\"a\":";
             return t;
         }(),
         64,
         1000000,
         {},
         "s.json:1:321: "
         "a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a."
         "a.a.a.a.a.a.a.a.a.a.a.a.a.a.a: nested deeper than 64 levels"},
        {"a long key over a wide list, then a bad step",
         wide,
         16,
         1000000,
         {"1", "at"},
         "s.json:2:9: [1].at: expected a number, not \"x\""},
        {"a syntax fault after the wide list",
         wide.substr(0, wide.size() - 3) + "}",
         16,
         1000000,
         {},
         "s.json:2:12: [1].at: not valid JSON: syntax error while parsing value - invalid string"},
        {"900,000 numbers, then a bad step",
         numbers,
         16,
         1000000,
         {"1", "at"},
         "s.json:2:9: [1].at: expected a number, not true"},
        {"more values than the file may hold",
         numbers,
         16,
         1000,
         {},
         "s.json:1:2003: [0][1000]: more than 1000 values: too large for a file of ours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Result<JsonDocument> doc =
            JsonDocument::Parse(c.text, "s.json", {.maxDepth = c.maxDepth, .maxValues = c.maxValues});
        std::string message;
        // With no path the parse itself must fail; otherwise the document must parse and the fault
        // come from reading one value.
        if (c.path.empty()) {
            ASSERT_FALSE(doc);
            message = doc.message();
        } else {
            ASSERT_TRUE(doc) << doc.message();
            JsonValue v = doc->root();
            // A step that starts with a digit is used as an index and any other as a key, so "1"
            // then "at" reaches [1].at.
            for (const char* part : c.path)
                v = std::isdigit(static_cast<unsigned char>(part[0]))
                        ? v[static_cast<size_t>(std::atoi(part))]
                        : v[part];
            message = v.Number().message();
        }
        // The failure text is cut to 400 characters, as a message gone wrong could be as long as
        // the input.
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message.substr(0, 400);
    }
    // A fault under the long key names it cut in the middle, so the message stays one line.
    Result<JsonDocument> doc = JsonDocument::Parse(wide, "s.json");
    ASSERT_TRUE(doc);
    const std::string m = doc->root()[0][longKey][5].Text().message();
    // The key alone has 200,000 characters, so this holds only if the path is shortened.
    EXPECT_LT(m.size(), 300u);
    // The wide list opens at column 200030 and its elements follow two columns apart from 200031,
    // so element 5 is at 200031 + 5 * 2 = 200041.
    EXPECT_EQ(m.substr(0, 16), "s.json:1:200041:");
    EXPECT_NE(m.find("kkk...kkk"), std::string::npos) << m;
    EXPECT_EQ(m.substr(m.size() - 27), "[5]: expected a text, not 1") << m;
}

// The value is taken from one document, which is then moved into another. It must still read its
// content and give its place, so values may not depend on the address of the document object.
TEST(JsonReader, ValuesStayValidWhenTheDocumentMoves) {
    Result<JsonDocument> parsed = JsonDocument::Parse("{\"a\": {\"b\": [true]}}", "m.json");
    ASSERT_TRUE(parsed);
    JsonDocument doc = std::move(parsed).value();
    const JsonValue b = doc.root()["a"]["b"][0];
    JsonDocument moved = std::move(doc);
    Result<bool> v = b.Bool();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v.value());
    EXPECT_EQ(b.Where(), "m.json:1:14: a.b[0]");
    EXPECT_EQ(moved.root()["a"]["b"].json().dump(), "[true]");
}

TEST(JsonReader, LoadNamesAFileThatCannotBeRead) {
    Result<JsonDocument> missing = JsonDocument::Load("/nonexistent/guns.json");
    EXPECT_EQ(missing.message(), "/nonexistent/guns.json: cannot be read");

    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    EXPECT_FALSE(JsonDocument::Load(dir.string()).ok());  // a folder is no file
    // The process id in the name keeps test runs at the same time from sharing a file.
    const std::filesystem::path file = dir / ("demolab_json_" + std::to_string(getpid()) + ".json");
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before Load reads it.
    std::ofstream(file) << "{\"a\":\n 1}";
    Result<JsonDocument> doc = JsonDocument::Load(file.string());
    // Removed before the checks, so a failed one leaves no file behind. Where() below must then
    // find the place without going back to the disk.
    std::filesystem::remove(file);
    ASSERT_TRUE(doc) << doc.message();
    EXPECT_EQ(doc->root()["a"].Where(), file.string() + ":2:2: a");
}

TEST(ResultType, CarriesAValueOrAMessageAndPassesFailuresOn) {
    auto half = [](int n) -> Result<int> {
        if (n % 2) return Fail(std::to_string(n) + " is odd");
        return n / 2;
    };
    auto quarter = [&](int n) -> Result<int> {
        Result<int> h = half(n);
        // A failed Result hands on its Status, which becomes a failed Result<int> with the same
        // message.
        if (!h) return h.status();
        return half(h.value());
    };
    EXPECT_EQ(quarter(8).value(), 2);
    // 6 halves to 3, and the second half refuses 3, so the message names 3 and not the number
    // passed in.
    EXPECT_EQ(quarter(6).message(), "3 is odd");
    EXPECT_EQ(quarter(6).valueOr(-1), -1);
    Status s = Fail("no");
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message(), "no");
    EXPECT_TRUE(Status::Ok());
}

}  // namespace
}  // namespace demolab::test
