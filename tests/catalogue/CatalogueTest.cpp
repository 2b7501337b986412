// The shipped catalogue and the loader's handling of broken content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <unistd.h>

#include "game/Catalogue.h"
#include "platform/core/Log.h"

namespace demolab {
namespace {

namespace fs = std::filesystem;
using Cell = std::tuple<int, int, int>;

// Both the limit a run is judged by and the point where the sideways searches give up.
constexpr int kMaxSpan = 4;

// The designers' support rule (tools/levelgen): a block rests on the ground or on a supported
// block; one that does not may hang in a straight run of at most four such blocks, along x when it
// has a block beside it on x and along z otherwise, with resting blocks just past both ends.
std::vector<Cell> UnsupportedCells(const std::vector<BlockRecord>& blocks) {
    // Holds every cell of the level, so the checks can look sideways at blocks they have not
    // judged yet.
    std::set<Cell> cells;
    // An ordered map, so layers are handled from the lowest up. The test for a block below relies
    // on the layer under it being finished.
    std::map<int, std::vector<Cell>> byY;
    for (const BlockRecord& b : blocks) {
        cells.insert({b.x, b.y, b.z});
        byY[b.y].push_back({b.x, b.y, b.z});
    }
    // Resting cells have support directly beneath them; supported cells also include accepted
    // hanging ones. A block on top of a bridge therefore rests, but a hanging block cannot serve
    // as the end of another run.
    std::set<Cell> resting, supported;
    std::vector<Cell> bad;
    for (const auto& [y, layer] : byY) {
        // The whole layer's resting cells are found before any hanging block is judged. In a
        // single pass the result would depend on the order of the records, because a pier listed
        // later would not be known yet.
        for (const Cell& c : layer) {
            const auto [x, cy, z] = c;
            if (y == 1 || supported.count({x, y - 1, z})) {
                resting.insert(c);
                supported.insert(c);
            }
        }
        for (const Cell& c : layer) {
            if (resting.count(c)) continue;
            const auto [x, cy, z] = c;
            // Any neighbour on x, resting or hanging, fixes the direction. Such a block is not
            // tried along z, even if it has resting blocks at both ends there.
            const bool alongX = cells.count({x + 1, y, z}) || cells.count({x - 1, y, z});
            const int dx = alongX ? 1 : 0, dz = alongX ? 0 : 1;
            auto hanging = [&](const Cell& k) { return cells.count(k) && !resting.count(k); };
            // The run starts at 1 for the block itself. The cells lo and hi move outwards over
            // hanging blocks and stop on the first cell past each end.
            int run = 1;
            Cell lo{x - dx, y, z - dz}, hi{x + dx, y, z + dz};
            // The bound lets the count reach 5 and no further, which is enough to know the run is
            // too long.
            while (hanging(lo) && run <= kMaxSpan) {
                ++run;
                lo = {std::get<0>(lo) - dx, y, std::get<2>(lo) - dz};
            }
            while (hanging(hi) && run <= kMaxSpan) {
                ++run;
                hi = {std::get<0>(hi) + dx, y, std::get<2>(hi) + dz};
            }
            // For x = 2 in a span of four, lo passes 1 and stops at 0, hi passes 3 and 4 and stops
            // at 5. The run is 4 and both piers rest, so the block holds. An empty cell at either
            // end fails the test.
            if (run <= kMaxSpan && resting.count(lo) && resting.count(hi))
                supported.insert(c);
            else
                bad.push_back(c);
        }
    }
    // Lowest layer first. A block standing on a bad one is not resting either, so one gap can put
    // several cells in the list.
    return bad;
}

TEST(SupportRule, SpansOfFourHoldAndFiveDoNot) {
    // Two piers three blocks high, at x = 0 and x = span + 1, with a deck of hanging blocks
    // joining their tops at height 3.
    auto bridge = [](int span) {
        std::vector<BlockRecord> b;
        for (int y = 1; y <= 3; ++y) {
            b.push_back({0, y, 0, 4, 0});
            b.push_back({span + 1, y, 0, 4, 0});
        }
        for (int x = 1; x <= span; ++x) b.push_back({x, 3, 0, 9, 0});
        return b;
    };
    EXPECT_TRUE(UnsupportedCells(bridge(4)).empty());
    // Every block of the deck counts the full run of five from its own place, so all five are
    // reported and not just the one beyond the limit.
    EXPECT_EQ(UnsupportedCells(bridge(5)).size(), 5u);
    // With no neighbour on x it is tried along z, where both end cells are empty.
    EXPECT_EQ(UnsupportedCells({{0, 2, 0, 0, 0}}).size(), 1u);  // floating block
}

// ---------------------------------------------------------------------------------------------

class ShippedCatalogue : public ::testing::Test {
  protected:
    // The catalogue is loaded once and shared by the suite's tests, which only read it. The
    // capture has to exist before the load to see its messages, and the count is kept in a static
    // because the capture ends with this function.
    static void SetUpTestSuite() {
        LogCapture cap;
        data_ = new CatalogueData(LoadCatalogue(FindContentDir()));
        errors_ = cap.Count(LogLevel::Error) + cap.Count(LogLevel::Warning);
        for (const LogLine& l : cap.lines())
            if (l.level != LogLevel::Info) firstProblem_ = l.text;
    }
    // The suite owns the data through a raw pointer, so references returned by Mat end here too.
    static void TearDownTestSuite() { delete data_; }
    // Finds a material by name. An unknown name records a failure and returns the first entry, so
    // the caller still has a valid reference to go on with; this needs a list that is not empty.
    static const MaterialDef& Mat(const char* name) {
        for (const MaterialDef& m : data_->materials)
            if (m.name == name) return m;
        ADD_FAILURE() << "no material " << name;
        return data_->materials[0];
    }
    static CatalogueData* data_;
    static int errors_;
    static std::string firstProblem_;
};
CatalogueData* ShippedCatalogue::data_ = nullptr;
int ShippedCatalogue::errors_ = 0;
std::string ShippedCatalogue::firstProblem_;

TEST_F(ShippedCatalogue, LoadsCleanlyWithThreePacksOfEightLevelsFromTinyToHuge) {
    EXPECT_EQ(errors_, 0) << firstProblem_;
    // An ASSERT, because the checks at the end index the first and last pack.
    ASSERT_GE(data_->packs.size(), 3u);
    // Starting from the opposite extremes lets the first level set both values.
    size_t smallest = SIZE_MAX, largest = 0;
    for (const PackDef& p : data_->packs) {
        EXPECT_GE(p.levels.size(), 8u) << p.packName;
        // The two lists run in parallel: entry i is the number of stars that opens level i.
        EXPECT_EQ(p.starsRequired.size(), p.levels.size()) << p.packName;
        for (const LevelDef& l : p.levels) {
            smallest = std::min(smallest, l.blocks.size());
            largest = std::max(largest, l.blocks.size());
        }
    }
    EXPECT_LE(smallest, 10u);
    EXPECT_GT(largest, 1000u);
    EXPECT_EQ(data_->packs[0].levels[0].blocks.size(), 10u);  // the first lesson is a small wall
    EXPECT_GT(data_->packs.back().levels.back().blocks.size(), 1000u);
}

TEST_F(ShippedCatalogue, EveryLevelHasDistinctSupportedCellsInsideThePlayArea) {
    for (const PackDef& p : data_->packs) {
        for (const LevelDef& l : p.levels) {
            std::set<Cell> cells;
            for (const BlockRecord& b : l.blocks) {
                // The insert reports false when the cell is already taken, so a repeated cell
                // fails at its second record.
                EXPECT_TRUE(cells.insert({b.x, b.y, b.z}).second) << l.name << " repeats a cell";
                EXPECT_TRUE(std::abs(b.x) <= 30 && std::abs(b.z) <= 30)
                    << l.name << " leaves the camera no room";
            }
            const std::vector<Cell> bad = UnsupportedCells(l.blocks);
            // The message is built only when the check fails, so bad[0] is read only when the list
            // has an entry.
            EXPECT_TRUE(bad.empty()) << l.name << ": " << bad.size() << " unsupported, first at "
                                     << std::get<0>(bad[0]) << "/" << std::get<1>(bad[0]) << "/"
                                     << std::get<2>(bad[0]);
        }
    }
}

TEST_F(ShippedCatalogue, StarsAndUnlocksCanBeReached) {
    int starsBefore = 0;  // stars available in all earlier packs
    for (const PackDef& p : data_->packs) {
        // Nothing comes before the first pack, so it must ask for 0 stars. After a first pack of
        // eight levels the second may ask for at most 32.
        EXPECT_LE(p.starsRequiredForPack, starsBefore) << p.packName;
        ASSERT_FALSE(p.starsRequired.empty());
        EXPECT_EQ(p.starsRequired[0], 0) << p.packName;
        for (size_t i = 0; i < p.levels.size(); ++i) {
            // A level can ask only for stars that earlier levels of its pack can give, four each:
            // level 2 may need up to 8. Indexing by i relies on both lists having the same length.
            EXPECT_LE(p.starsRequired[i], static_cast<int>(4 * i)) << p.packName << " level " << i;
            const LevelCampaignDef& c = p.levels[i].campaign;
            // Strictly rising thresholds keep each star a separate goal. The last may be 100 but
            // no more, since progress cannot pass that.
            EXPECT_TRUE(0 < c.star1Precentage && c.star1Precentage < c.star2Precentage &&
                        c.star2Precentage < c.star3Precentage && c.star3Precentage < c.star4Precentage &&
                        c.star4Precentage <= 100)
                << p.levels[i].name;
            EXPECT_GT(c.maxFirePower, 0) << p.levels[i].name;
        }
        // Added after the pack's own checks, so a pack cannot count its own stars towards opening
        // itself.
        starsBefore += 4 * static_cast<int>(p.levels.size());
    }
}

TEST_F(ShippedCatalogue, MaterialsComeInMapOrderAndPlayDifferently) {
    const std::vector<std::string> order = {"HeavyMetal", "LightMetal", "DenseRock", "PorousRock", "Concrete",
                                            "Brick",      "Glass",      "Rubber",    "Ice",        "Wood"};
    // Map records name a material by number, so a moved or inserted entry would change what stored
    // maps are built of.
    ASSERT_EQ(data_->materials.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(data_->materials[i].name, order[i]);

    // These compare pairs and not values, so the numbers may be tuned as long as the ranking
    // between materials holds.
    EXPECT_LT(Mat("Glass").health, Mat("Concrete").health);
    EXPECT_LT(Mat("Concrete").health, Mat("HeavyMetal").health);
    EXPECT_LT(Mat("Ice").health, Mat("Brick").health);
    EXPECT_GT(Mat("Rubber").health, Mat("Concrete").health);
    EXPECT_GT(Mat("HeavyMetal").massMultiplier, Mat("Concrete").massMultiplier);
    EXPECT_GT(Mat("DenseRock").massMultiplier, Mat("Glass").massMultiplier);
    EXPECT_GT(Mat("DenseRock").connectionMultiplier, Mat("PorousRock").connectionMultiplier);
    EXPECT_LT(Mat("Ice").connectionMultiplier, Mat("Brick").connectionMultiplier);
    for (const MaterialDef& m : data_->materials) {
        // Comparing with the name test checks both directions: Wood must burn and no other
        // material may.
        EXPECT_EQ(m.burnable, m.name == "Wood") << m.name;
        const bool clear = m.name == "Glass" || m.name == "Ice";
        EXPECT_EQ(m.transparent, clear) << m.name;
        // The transparent flag and an alpha below 1 have to go together, so neither can be changed
        // alone.
        EXPECT_EQ(m.color.a < 1.f, clear) << m.name;
    }
    EXPECT_TRUE(Mat("Glass").singleMaterial && Mat("Ice").singleMaterial && Mat("Rubber").singleMaterial);
    EXPECT_FALSE(Mat("Wood").singleMaterial || Mat("Concrete").singleMaterial);
    EXPECT_GT(Mat("Rubber").bounciness, Mat("Concrete").bounciness);
}

TEST_F(ShippedCatalogue, TheUnitBlockAndMapEndsAroundTheLevelBox) {
    // The cube stays shape 0; the others append.
    ASSERT_EQ(data_->shapes.size(), 4u);
    // Maps store the shape as a number too, so names are checked position by position.
    EXPECT_EQ(data_->shapes[0].name, "Block");
    EXPECT_TRUE(data_->shapes[0].cuts.empty());
    EXPECT_EQ(data_->shapes[1].name, "Slab");
    EXPECT_EQ(data_->shapes[2].name, "Ramp");
    EXPECT_EQ(data_->shapes[3].name, "Column");
    EXPECT_EQ(data_->shapes[0].colliderSize, Vector3(1.f));
    EXPECT_GT(data_->shapes[0].mass, 0.f);
    // This is the underside of a unit cube centred at height 1, the lowest layer a map may use.
    EXPECT_FLOAT_EQ(data_->groundY, 0.5f);

    // True when at least one map-end box holds the point. The content gives full sizes while
    // Bounds takes half sizes, hence the 0.5.
    auto inEnd = [&](Vector3 p) {
        for (const MapEndDef& e : data_->mapEnds) {
            Bounds b;
            b.center = e.center;
            b.extents = e.size * 0.5f;
            if (b.Contains(p)) return true;
        }
        return false;
    };
    // Points just beyond 80 on each of the four sides, and points below the ground. The last one
    // lies far outside the sides, so the lower box has to reach out there as well.
    for (Vector3 p : {Vector3(83, 5, 0), Vector3(-83, 60, 40), Vector3(0, 5, 83), Vector3(-50, 5, -83),
                      Vector3(0, -20, 0), Vector3(150, -20, -150)})
        EXPECT_TRUE(inEnd(p)) << p.x << "," << p.y << "," << p.z;
    // The matching points just inside, up to height 100 and slightly below the ground, where
    // nothing may count as a map end yet.
    for (Vector3 p : {Vector3(79, 1, 79), Vector3(-79, 100, -79), Vector3(0, -5, 0), Vector3(0, 1, 0)})
        EXPECT_FALSE(inEnd(p)) << p.x << "," << p.y << "," << p.z;
}

TEST_F(ShippedCatalogue, MapTextRoundTripsForEveryLevel) {
    for (const PackDef& p : data_->packs) {
        for (const LevelDef& l : p.levels) {
            Result<std::vector<BlockRecord>> back = ParseMapText(WriteMapText(l.blocks));
            // Stops before value() is read from a failed result.
            ASSERT_TRUE(back) << back.message();
            // The comparison includes the order of the records, not just the set of blocks.
            EXPECT_EQ(back.value(), l.blocks) << l.name;
        }
    }
}

// ---------------------------------------------------------------------------------------------

TEST(MapText, WritesAndReadsTheBuildersRecords) {
    const std::vector<BlockRecord> blocks = {{3, 1, -4, 2, 0}, {3, 2, -4, 2, 0}};
    EXPECT_EQ(WriteMapText(blocks), "3/1/-4/2/0|3/2/-4/2/0");
    EXPECT_EQ(WriteMapText({}), "");
    EXPECT_EQ(ParseMapText("3/1/-4/2/0|3/2/-4/2/0").value(), blocks);
    // Empty text is a valid map without blocks. It is not read as one empty record, unlike the
    // empty piece after a trailing bar, which is an error.
    Result<std::vector<BlockRecord>> empty = ParseMapText("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.value().empty());
}

TEST(MapText, RejectsAnythingButFiveDecimalIntegers) {
    // Records count from 0. The number of fields is checked before their contents: the empty
    // record after a trailing bar is reported as one field, not as a bad integer. A plus sign, a
    // leading space and a value too large for an int are all refused, not skipped or clamped.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1/1/1/0/0|3/x/4/2/0", "record 1 '3/x/4/2/0': not an integer"},
        {"1/1/1/0", "record 0 '1/1/1/0': expected 5 fields, found 4"},
        {"1/1/1/0/0/0", "record 0 '1/1/1/0/0/0': expected 5 fields, found 6"},
        {"+1/1/1/0/0", "record 0 '+1/1/1/0/0': not an integer"},
        {" 1/1/1/0/0", "record 0 ' 1/1/1/0/0': not an integer"},
        {"1/1/1/0/0|", "record 1 '': expected 5 fields, found 1"},
        {"1//1/0/0", "record 0 '1//1/0/0': not an integer"},
        {"1.5/1/1/0/0", "record 0 '1.5/1/1/0/0': not an integer"},
        {"99999999999/1/1/0/0", "record 0 '99999999999/1/1/0/0': not an integer"},
    };
    for (const auto& c : cases) {
        Result<std::vector<BlockRecord>> out = ParseMapText(c.text);
        EXPECT_FALSE(out) << c.text;
        EXPECT_EQ(out.message(), c.error);
    }
}

// ---------------------------------------------------------------------------------------------
// Broken content in a temporary folder: the shipped materials, blocks and scene, and packs written
// by the test.

class TempContent {
  public:
    // Starts from the shipped files with an empty packs folder, so a test sees no packs but its
    // own, and the one file it overwrites is the one at fault.
    TempContent() {
        // The process id separates test programs running at the same time, and the counter
        // separates folders within one program.
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("demolab_catalogue_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
        fs::create_directories(dir_ / "packs");
        const fs::path shipped = FindContentDir();
        for (const char* f : {"materials.json", "blocks.json", "scene.json"})
            fs::copy_file(shipped / f, dir_ / f);
    }
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    ~TempContent() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before the catalogue is loaded. An existing file is replaced.
    void Write(const std::string& rel, const std::string& text) const { std::ofstream(dir_ / rel) << text; }
    // Normalised because the tests compare this text with the path at the start of the loader's
    // messages.
    std::string Path(const std::string& rel) const { return (dir_ / rel).lexically_normal().string(); }
    std::string dir() const { return dir_.string(); }

  private:
    fs::path dir_;
};

// A pack of three levels, one per line from line 5; the middle one carries `badMap`.
std::string ThreeLevelPack(const std::string& badMap) {
    // The layout is part of the tests: the broken map must stay on the sixth line with its opening
    // quote in column 31, and Good Two on the seventh. The map is pasted in unescaped, so it must
    // not contain quotes.
    return "{\n"
           "  \"packName\": \"Test Pack\",\n"
           "  \"starsRequired\": [0, 3, 5],\n"
           "  \"levels\": [\n"
           "    {\"name\": \"Good One\", \"map\": \"0/1/0/4/0|0/2/0/6/0\"},\n"
           "    {\"name\": \"Broken\", \"map\": \"" +
           badMap +
           "\"},\n"
           "    {\"name\": \"Good Two\", \"instance\": {\"connectionForceMult\": 1.5}, \"map\": "
           "\"5/1/5/9/0\"}\n"
           "  ]\n"
           "}\n";
}

TEST(CatalogueErrors, ABadRecordSkipsOnlyItsLevelAndNamesFileLineAndRecord) {
    // Where record 1 is at fault, record 0 before it is valid, so a message that merely named the
    // first record would fail.
    const struct {
        const char* map;
        const char* why;
    } cases[] = {
        {"1/1/1/0/0|3/x/4/2/0", "record 1 '3/x/4/2/0': not an integer"},
        {"1/1/1/0/0|1/2/1/0", "record 1 '1/2/1/0': expected 5 fields, found 4"},
        {"1/1/1/0/0|1/2/1/12/0", "record 1 '1/2/1/12/0': unknown material 12"},
        {"1/1/1/0/0|1/2/1/0/4", "record 1 '1/2/1/0/4': unknown shape 4"},
        {"1/1/1/0/0|1/1/1/5/0", "record 1 '1/1/1/5/0': cell already used by record 0"},
        {"1/0/1/0/0", "record 0 '1/0/1/0/0': height outside 1..200"},
        {"81/1/1/0/0", "record 0 '81/1/1/0/0': outside the level box"},
    };
    for (const auto& c : cases) {
        TempContent content;
        content.Write("packs/pack0.json", ThreeLevelPack(c.map));
        LogCapture cap;
        const CatalogueData data = LoadCatalogue(content.dir());
        const std::string expected =
            content.Path("packs/pack0.json") + ":6:31: levels[1].map: " + c.why + "; level 'Broken' left out";
        EXPECT_TRUE(cap.Contains(expected)) << expected;
        // One fault gives one error, with no follow-up messages from the level that was dropped.
        EXPECT_EQ(cap.Count(LogLevel::Error), 1) << c.map;
        ASSERT_EQ(data.packs.size(), 1u);
        const PackDef& pack = data.packs[0];
        ASSERT_EQ(pack.levels.size(), 2u);
        EXPECT_EQ(pack.levels[0].name, "Good One");
        EXPECT_EQ(pack.levels[1].name, "Good Two");
        // The dropped level takes its threshold of 3 with it. If the list stayed as 0, 3, 5, Good
        // Two would open at 3 stars instead of 5.
        EXPECT_EQ(pack.starsRequired, (std::vector<int>{0, 5}));  // kept in step with the levels
        // The position in the file, which the missing level before it does not shift.
        EXPECT_EQ(pack.levels[1].sourceLine, 7);
        EXPECT_FLOAT_EQ(pack.levels[1].instance.connectionForceMult, 1.5f);
        EXPECT_FLOAT_EQ(pack.levels[1].instance.objectHealth, 1.f);  // a missing field keeps its default
        // The level has no campaign object at all, so this is the default.
        EXPECT_EQ(pack.levels[1].campaign.maxFirePower, 50);
    }
}

TEST(CatalogueErrors, ABrokenPackFileIsSkippedAndTheNextPackStillLoads) {
    TempContent content;
    content.Write("packs/pack0.json",
                  "{\n  \"packName\": \"Half\",\n  \"levels\": [\n    {\"name\": \"A\",\n");
    content.Write("packs/pack1.json", ThreeLevelPack("2/1/2/1/0"));
    LogCapture cap;
    const CatalogueData data = LoadCatalogue(content.dir());
    EXPECT_TRUE(
        cap.Contains(content.Path("packs/pack0.json") +
                     ":5:1: levels[0]: not valid JSON: syntax error while parsing object key - unexpected "
                     "end of input; expected string literal, pack skipped"))
        << (cap.lines().empty() ? "" : cap.lines()[0].text);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    // The skipped file leaves no empty slot: the pack from pack1.json becomes packs[0].
    ASSERT_EQ(data.packs.size(), 1u);
    EXPECT_EQ(data.packs[0].packName, "Test Pack");
    EXPECT_EQ(data.packs[0].levels.size(), 3u);
}

TEST(CatalogueErrors, ALevelFieldOfTheWrongTypeSkipsTheLevel) {
    TempContent content;
    // Column 49 of the second line is the opening quote of "lots": the message points at the value
    // and not at its key.
    content.Write(
        "packs/pack0.json",
        "{\"packName\": \"P\", \"levels\": [\n"
        "  {\"name\": \"Soft\", \"instance\": {\"objectHealth\": \"lots\"}, \"map\": \"0/1/0/0/0\"},\n"
        "  {\"name\": \"Hard\", \"map\": \"0/1/0/0/0\"}\n"
        "]}\n");
    LogCapture cap;
    const CatalogueData data = LoadCatalogue(content.dir());
    EXPECT_TRUE(cap.Contains(content.Path("packs/pack0.json") +
                             ":2:49: levels[0].instance.objectHealth: expected a number, not \"lots\"; level "
                             "'Soft' left out"));
    ASSERT_EQ(data.packs.size(), 1u);
    ASSERT_EQ(data.packs[0].levels.size(), 1u);
    EXPECT_EQ(data.packs[0].levels[0].name, "Hard");
    // The file gives no starsRequired, yet the list still has one entry for the one level left,
    // and 0 keeps that level open.
    EXPECT_EQ(data.packs[0].starsRequired, (std::vector<int>{0}));
}

TEST(CatalogueErrors, BrokenMaterialsFallBackToTheBuiltInSet) {
    TempContent content;
    content.Write("materials.json", "[\n  {\"name\": \"HeavyMetal\",\n  \"health\": }\n]\n");
    // The middle level uses material 8, which can resolve only if a full material list is in place
    // when packs are read.
    content.Write("packs/pack0.json", ThreeLevelPack("2/1/2/8/0"));
    LogCapture cap;
    const CatalogueData data = LoadCatalogue(content.dir());
    EXPECT_TRUE(
        cap.Contains(content.Path("materials.json") +
                     ":3:13: [0].health: not valid JSON: syntax error while parsing value - unexpected '}'; "
                     "expected '[', '{', or a literal, using the built-in materials"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    const std::vector<MaterialDef> builtIn = DefaultMaterials();
    ASSERT_EQ(data.materials.size(), builtIn.size());
    // Names and order are enough here; the values are compared with the shipped ones in a test of
    // their own.
    for (size_t i = 0; i < builtIn.size(); ++i) EXPECT_EQ(data.materials[i].name, builtIn[i].name);
    ASSERT_EQ(data.packs.size(), 1u);
    EXPECT_EQ(data.packs[0].levels.size(), 3u);  // the game still has its levels
}

// A materials list of nine good entries and `last`.
std::string NineMaterialsThen(const std::string& last) {
    // The nine entries carry just a name and rely on defaults for the rest, which puts the entry
    // under test at index 9. Each adds its own comma, so the argument must be a single JSON value.
    std::string out = "[";
    for (int i = 0; i < 9; ++i) out += "{\"name\": \"M\"},";
    out += last;
    out += "]";
    return out;
}

// Each content file with one fault: the message names file, line, column and field, and says what
// the game does instead; the rest of the catalogue still loads.
TEST(CatalogueErrors, EachFileNamesItsFaultAndTheGameKeepsWhatLoaded) {
    // The position is that of the wrong value, such as column 41 for the two-number size. When a
    // field is missing or an entry is wrong as a whole, it is the opening brace of the enclosing
    // object: column 13 for the level without a map.
    const struct {
        const char* file;
        std::string text;
        const char* message;  // after the file's path
    } cases[] = {
        {"materials.json", "{\"name\": \"HeavyMetal\"}",
         ":1:1: expected a list of 10 materials, using the built-in materials"},
        {"materials.json", NineMaterialsThen("\n  {\"name\": \"X\", \"health\": \"x\"}"),
         ":2:27: [9].health: expected a number, not \"x\", using the built-in materials"},
        {"materials.json", "[{\"name\": \"A\", \"color\": [1, 0]},{},{},{},{},{},{},{},{},{}]",
         ":1:25: [0].color: expected a list of 3 to 4 numbers, not [1,0], using the built-in materials"},
        {"materials.json", "[{\"name\": \"A\"},\n {\"name\": \"B\", \"health\": -4},{},{},{},{},{},{},{},{}]",
         ":2:2: [1]: needs a positive health and mass multiplier, using the built-in materials"},
        {"blocks.json", "[{\"name\": \"Block\", \"collider\": {\"size\": [1, 1]}}]",
         ":1:41: [0].collider.size: expected a list of 3 numbers, not [1,1], using the built-in block"},
        {"blocks.json", "[{\"name\": \"Block\",\n  \"mass\": true}]",
         ":2:11: [0].mass: expected a number, not true, using the built-in block"},
        {"scene.json", "{\"groundY\": 0.5}",
         ":1:1: mapEnd: needs a list of boxes, using the built-in map ends"},
        {"scene.json", "{\"mapEnd\": [{\"center\": [0, 0, 0],\n  \"size\": [1, 0, 1]}]}",
         ":2:11: mapEnd[0].size: needs a positive size, using the built-in map ends"},
        {"scene.json", "{\"mapEnd\": [{\"center\": [0, 0, 0], \"size\": [1, 1, 1]}], \"levelBox\": 3}",
         ":1:68: levelBox: expected an object, using the built-in map ends"},
        {"packs/pack1.json", "[]", ":1:1: a pack needs a \"levels\" list, pack skipped"},
        {"packs/pack1.json", "{\"packName\": 3, \"levels\": []}",
         ":1:14: packName: expected a text, not 3, pack skipped"},
        {"packs/pack1.json",
         "{\"levels\": [{\"name\": \"L\",\n  \"map\": \"1/1/1/0/0\", \"barrels\": [[1, 1, 1]]}]}",
         ":2:35: levels[0].barrels[0]: outside the level box or on a block's cell; level 'L' left out"},
        {"packs/pack1.json",
         "{\"levels\": [{\"name\": \"L\", \"map\": \"1/1/1/0/0\", \"campaign\": {\"maxFirePower\": 1.5}}]}",
         ":1:76: levels[0].campaign.maxFirePower: expected a whole number, not 1.5; level 'L' left out"},
        {"packs/pack1.json", "{\"levels\": [{\"name\": \"L\"}]}",
         ":1:13: levels[0].map: missing; expected a text; level 'L' left out"},
    };
    for (const auto& c : cases) {
        TempContent content;
        // Written first and never overwritten, since the rows touch either a shared file or
        // pack1.json. One good pack is therefore expected in every row.
        content.Write("packs/pack0.json", ThreeLevelPack("2/1/2/1/0"));
        content.Write(c.file, c.text);
        LogCapture cap;
        const CatalogueData data = LoadCatalogue(content.dir());
        const std::string expected = content.Path(c.file) + c.message;
        EXPECT_TRUE(cap.Contains(expected))
            << expected << "\n got: " << (cap.lines().empty() ? "" : cap.lines()[0].text);
        EXPECT_GE(data.packs.size(), 1u) << c.file;
        // Ten in every row, whether they come from the file or from the built-in set.
        EXPECT_EQ(data.materials.size(), 10u);
        EXPECT_FALSE(data.shapes.empty());
        EXPECT_FALSE(data.mapEnds.empty());
    }
}

TEST(CatalogueErrors, TheBuiltInMaterialsMatchTheShippedOnes) {
    // The fallback must play like the real thing, or a broken file changes the game silently.
    LogCapture cap;
    const CatalogueData data = LoadCatalogue(FindContentDir());
    const std::vector<MaterialDef> builtIn = DefaultMaterials();
    ASSERT_EQ(data.materials.size(), builtIn.size());
    for (size_t i = 0; i < builtIn.size(); ++i) {
        const MaterialDef &a = data.materials[i], &b = builtIn[i];
        // Texts and flags are compared in one go; the floats follow separately because they need a
        // tolerance.
        EXPECT_EQ(std::tie(a.name, a.displayName, a.texture, a.singleMaterial, a.burnable, a.transparent),
                  std::tie(b.name, b.displayName, b.texture, b.singleMaterial, b.burnable, b.transparent));
        EXPECT_FLOAT_EQ(a.health, b.health) << a.name;
        EXPECT_FLOAT_EQ(a.connectionMultiplier, b.connectionMultiplier) << a.name;
        EXPECT_FLOAT_EQ(a.massMultiplier, b.massMultiplier) << a.name;
        EXPECT_EQ(a.color, b.color) << a.name;
    }
}

TEST(CatalogueErrors, AMissingContentFolderStillGivesMaterialsAndABlock) {
    LogCapture cap;
    const CatalogueData data = LoadCatalogue("/nonexistent/demolab/content");
    EXPECT_TRUE(cap.Contains(
        "/nonexistent/demolab/content/materials.json: cannot be read, using the built-in materials"));
    EXPECT_EQ(data.materials.size(), 10u);
    // The built-in shapes are the shipped ones in the same order: stored maps keep their meaning.
    const CatalogueData shipped = LoadCatalogue(FindContentDir());
    // The loop below uses one index for both lists, so a difference in length has to stop the
    // test.
    ASSERT_EQ(data.shapes.size(), shipped.shapes.size());
    for (size_t i = 0; i < data.shapes.size(); ++i) {
        const ShapeDef &a = data.shapes[i], &b = shipped.shapes[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.mesh, b.mesh) << a.name;
        EXPECT_FLOAT_EQ(a.mass, b.mass) << a.name;
        EXPECT_EQ(a.colliderSize, b.colliderSize) << a.name;
        EXPECT_EQ(a.colliderCenter, b.colliderCenter) << a.name;
        EXPECT_EQ(a.hullCollider, b.hullCollider) << a.name;
        ASSERT_EQ(a.cuts.size(), b.cuts.size()) << a.name;
        for (size_t k = 0; k < a.cuts.size(); ++k) {
            EXPECT_EQ(a.cuts[k].normal, b.cuts[k].normal) << a.name;
            // Offsets may differ by rounding, while the normals must match exactly.
            EXPECT_NEAR(a.cuts[k].offset, b.cuts[k].offset, 1e-6f) << a.name;
        }
    }
    EXPECT_FALSE(data.mapEnds.empty());
    EXPECT_TRUE(data.packs.empty());
}

TEST(ContentDir, TheEnvironmentVariableComesFirst) {
    TempContent content;
    const char* old = std::getenv("DEMOLAB_CONTENT");
    // Copied because setenv may invalidate the text that getenv returned. After that, old only
    // tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("DEMOLAB_CONTENT", content.dir().c_str(), 1);
    EXPECT_EQ(FindContentDir(), fs::path(content.dir()).lexically_normal().string());
    // Other tests in this process also look up the content folder, so the earlier state must come
    // back. A variable that was unset is removed again, not left as an empty text.
    if (old)
        setenv("DEMOLAB_CONTENT", saved.c_str(), 1);
    else
        unsetenv("DEMOLAB_CONTENT");
}

TEST(StartStructure, ShippedOneShowsEveryMaterialAndABrokenOneIsLeftOut) {
    const CatalogueData shipped = LoadCatalogue(FindContentDir());
    std::set<int> materials;
    for (const BlockRecord& b : shipped.startStructure.blocks) materials.insert(b.material);
    // Counts distinct material numbers: with ten materials in the list, ten different ones mean
    // that none is left out.
    EXPECT_EQ(materials.size(), 10u);

    TempContent content;
    // The ground and map ends are valid here, so the short record in the structure's map is the
    // one fault. Its opening quote is in column 44 of the fourth line.
    content.Write(
        "scene.json",
        "{\n  \"groundY\": 0.5,\n  \"mapEnd\": [{\"center\": [0, -20, 0], \"size\": [400, 4, 400]}],\n"
        "  \"startStructure\": {\"name\": \"Bad\", \"map\": \"1/1/1/0\"}\n}\n");
    content.Write("packs/pack0.json", ThreeLevelPack("2/1/2/8/0"));
    LogCapture cap;
    const CatalogueData data = LoadCatalogue(content.dir());
    EXPECT_TRUE(data.startStructure.blocks.empty());
    EXPECT_TRUE(
        cap.Contains(content.Path("scene.json") +
                     ":4:44: startStructure.map: record 0 '1/1/1/0': expected 5 fields, found 4; the first "
                     "level stands at start instead"));
    // A faulty start structure costs neither the packs nor the rest of the load.
    EXPECT_EQ(data.packs.size(), 1u);
}

}  // namespace
}  // namespace demolab
