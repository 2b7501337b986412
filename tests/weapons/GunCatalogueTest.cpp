// Reading the gun catalogue: the shipped file loads whole, and each kind of broken entry is named by
// file, line, column and field while the good guns around it still load.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "weapons/GunCatalogue.h"

namespace demolab::test {
namespace {

// A gun entry with every required field; `extra` adds or overrides fields (later keys win).
std::string Entry(const std::string& name, const std::string& extra = "") {
    // The columns expected in the tests below rest on the exact length of this text: up to extra
    // it is 156 characters plus the name. For "Odd" that makes 159, the comma, key and spaces
    // before "Laser" take 10 more, and so the overriding value starts at column 170, as its
    // message says. Rewording, respacing or reordering the fields here moves those columns.
    return "{\"name\": \"" + name +
           "\", \"type\": \"Bomb\", \"radius\": [1, 2, 3, 4, 5, 6], \"force\": [1, 2, 3, 4, 5, 6], "
           "\"duration\": [1, 2, 3, 4, 5, 6], \"potentialForce\": [1, 2, 3, 4, 5, 6]" +
           extra + "}";
}

// The broken entry on line 3 between two good ones.
std::string Catalogue(const std::string& broken) {
    return "{\"guns\": [\n" + Entry("Good") + ",\n" + broken + ",\n" + Entry("Fine") + "\n]}";
}

TEST(GunCatalogue, TheShippedCatalogueLoadsWithoutAFault) {
    std::ifstream in(std::string(DEMOLAB_SOURCE_DIR) + "/content/guns/guns.json");
    std::stringstream text;
    text << in.rdbuf();
    LogCapture cap;
    // A failed parse, as from a file that could not be opened, becomes an empty list here. The
    // size check below is what catches it, since the loop over the guns passes when there are
    // none.
    const std::vector<GunPtr> guns = ParseGunCatalogue(text.str(), "guns.json", nullptr).valueOr({});
    EXPECT_GE(guns.size(), 8u);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    for (const GunPtr& g : guns) EXPECT_GT(g->stats[0].value[5], 0.f) << g->gunName;
}

// Each row holds one fault and the full text of the one log line it must give. Where a field is
// given twice, the column is that of the later value. Where a field is missing, it is the start of
// the object that lacks it: column 1 for a gun without a name, 172 for the icon shape without a
// color.
TEST(GunCatalogue, ABrokenEntryIsNamedAndTheOthersLoad) {
    const struct {
        std::string entry;
        const char* message;  // after "guns.json:"
    } cases[] = {
        {"7", "3:1: guns[1]: expected a gun object; gun 1 left out"},
        {"{\"type\": \"Bomb\"}", "3:1: guns[1].name: missing; expected a text; gun 1 left out"},
        {Entry("Odd", ", \"type\": \"Laser\""),
         "3:170: guns[1].type: expected Missile, Velcro, Bomb, Lightning or OnTerrain, not \"Laser\"; gun "
         "\"Odd\" left out"},
        {Entry("Short", ", \"radius\": [1, 2]"),
         "3:174: guns[1].radius: expected a list of 6 numbers, not [1,2]; gun \"Short\" left out"},
        {Entry("Huge", ", \"force\": [1, 2, 3, 4, 5, 1e9]"),
         "3:188: guns[1].force[5]: expected a number from -1000000 to 1000000, not 1000000000.0; gun "
         "\"Huge\" "
         "left out"},
        {Entry("Pricey", ", \"unlockPrice\": -1"),
         "3:180: guns[1].unlockPrice: expected a whole number from 0 to 100000, not -1; gun \"Pricey\" left "
         "out"},
        {Entry("Fast", ", \"flight\": {\"pattern\": \"Stright\", \"speed\": 100}"),
         "3:205: guns[1].flight.speed: expected a number from 0 to 28, not 100; gun \"Fast\" left out"},
        {Entry("Heavy", ", \"flight\": {\"gravity\": 1}"),
         "3:186: guns[1].flight.gravity: expected true or false, not 1; gun \"Heavy\" left out"},
        {Entry("Blob", ", \"icon\": [{\"shape\": \"blob\"}]"),
         "3:182: guns[1].icon[0].shape: expected rect, round, circle or ring, not \"blob\"; gun \"Blob\" "
         "left "
         "out"},
        {Entry("Flat", ", \"icon\": [{\"shape\": \"rect\", \"at\": [0, 0], \"size\": [1, 1]}]"),
         "3:172: guns[1].icon[0].color: missing; expected a list of 4 numbers; gun \"Flat\" left out"},
        // A field of the wrong type once threw out of the loader and took every weapon with it.
        {Entry("Typed", ", \"template\": 5"),
         "3:176: guns[1].template: expected a text, not 5; gun \"Typed\" left out"},
        {Entry("Good"), "3:10: guns[1].name: gun \"Good\" is listed twice; the second is left out"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each row keeps the lines of earlier rows out of the count.
        LogCapture cap;
        const std::vector<GunPtr> guns =
            ParseGunCatalogue(Catalogue(c.entry), "guns.json", nullptr).valueOr({});
        ASSERT_EQ(cap.lines().size(), 1u) << c.entry;
        EXPECT_EQ(cap.lines()[0].text, std::string("guns.json:") + c.message);
        // Asserted, not just expected, because the lines after it index the list. The duplicate
        // row ends with two guns as well: the first "Good" stays and "Fine" moves up to index 1.
        ASSERT_EQ(guns.size(), 2u) << c.entry;
        EXPECT_EQ(guns[0]->gunName, "Good");
        EXPECT_EQ(guns[1]->gunName, "Fine");
    }
}

// A fault in the document as a whole comes back in the Result and is not logged, whereas a fault
// in one gun is logged and the call still succeeds.
TEST(GunCatalogue, AFileThatIsNoCatalogueFailsAndSaysWhy) {
    // The first text is 10 characters long, so its unexpected end is reported at column 11.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"guns\": [",
         "f.json:1:11: guns[0]: not valid JSON: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"[]", "f.json:1:1: expected an object with a list \"guns\""},
        {"{\"guns\": {}}", "f.json:1:1: expected an object with a list \"guns\""},
    };
    for (const auto& c : cases) {
        LogCapture cap;
        const Result<std::vector<GunPtr>> guns = ParseGunCatalogue(c.text, "f.json", nullptr);
        ASSERT_FALSE(guns.ok()) << c.text;
        EXPECT_EQ(guns.message(), c.message);
        EXPECT_TRUE(cap.lines().empty()) << c.text;  // the caller says what happens instead
    }
    // The loader is given the content folder and adds /guns/guns.json itself, so the message shows
    // the full path it tried.
    const Result<std::vector<GunPtr>> missing = LoadGunCatalogue("/nonexistent", nullptr);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), "/nonexistent/guns/guns.json: cannot be read");
}

}  // namespace
}  // namespace demolab::test
