/*
 * Lets scenario steps drive the map editor and reports its state. Each step looks up the live
 * Builder through Get, or through Editing when it changes the map, and a failed lookup comes back
 * as the step's Status. The builder itself holds all state; nothing is kept here between steps.
 * Registration pairs the actions that take arguments with a check of the step alone, while limits
 * that depend on the live builder are tested when the step runs.
 */
#include "builder/BuilderRunner.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "builder/Builder.h"
#include "common/RunnerHooks.h"
#include "game/Catalogue.h"
#include "platform/prefs/PreferenceStore.h"

namespace demolab {

namespace {

using nlohmann::json;

// On failure it returns null and leaves the reason in s, so a caller can return s as it stands. On
// success s is not touched.
Builder* Get(Status& s) {
    if (!Builder::instance) s = Fail("there is no builder in this scene");
    return Builder::instance;
}

// An edit needs the builder open and not playing its map.
Builder* Editing(Status& s) {
    Builder* b = Get(s);
    // A null b skips this test and falls through, which keeps the message Get has already put in
    // s.
    if (b && !b->isBuilding()) {
        s = Fail("the builder is not open for editing");
        return nullptr;
    }
    return b;
}

using Op = void (Builder::*)();
// Wraps a parameterless Builder method as a step. The methods return nothing, so the status tells
// only whether the builder was open for editing, not whether the edit changed anything.
ScenarioFn EditAction(Op op) {
    return [op](const ScenarioStep&) {
        Status s;
        if (Builder* b = Editing(s)) (b->*op)();
        return s;
    };
}

Status RunOpen(const ScenarioStep& step) {
    bool open = false;
    if (Status s = step.ReadBool("open", open); !s) return s;
    Status s;
    Builder* b = Get(s);
    if (!b) return s;
    // Closing a builder that is not in use does nothing and still succeeds.
    if (open)
        b->StartBuilder();
    else if (b->inUse)
        b->StopBuilder();
    return s;
}

// Tests only the fixed range 0 to 1000, since the catalogue sizes come from a live builder;
// RunPick compares against those.
Status CheckPick(const ScenarioStep& step) {
    if (Status s = step.CheckInt("shape", 0, 1000); !s) return s;
    return step.CheckInt("material", 0, 1000);
}

Status RunPick(const ScenarioStep& step) {
    int shape = 0, material = 0;
    if (Status s = step.ReadInt("shape", 0, 1000, shape); !s) return s;
    if (Status s = step.ReadInt("material", 0, 1000, material); !s) return s;
    Status s;
    Builder* b = Editing(s);
    if (!b) return s;
    // Both indices are zero-based, so with 5 shapes the highest accepted is 4. Both are tested
    // before SelectPicker, so a bad material does not leave the shape changed.
    if (shape >= static_cast<int>(b->buildObjects.size()))
        return Fail("shape " + std::to_string(shape) + " is not in the catalogue of " +
                    std::to_string(b->buildObjects.size()));
    if (material >= static_cast<int>(b->materialTypes.size()))
        return Fail("material " + std::to_string(material) + " is not in the catalogue of " +
                    std::to_string(b->materialTypes.size()));
    b->SelectPicker(shape, material);
    return s;
}

Status RunSlot(const ScenarioStep& step) {
    int slot = 0;
    if (Status s = step.ReadInt("slot", 1, Builder::kSlotCount, slot); !s) return s;
    Status s;
    // Steps number slots from 1 to 10, the builder from 0 to 9.
    if (Builder* b = Editing(s)) b->SelectSlot(slot - 1);
    return s;
}

Status RunPaste(const ScenarioStep& step) {
    std::string text;
    if (Status s = step.ReadText("text", text); !s) return s;
    Status s;
    if (Builder* b = Editing(s)) b->PasteMap(text);
    return s;
}

Status RunPlay(const ScenarioStep&) {
    Status s;
    Builder* b = Editing(s);
    if (!b) return s;
    // Loading runs as a routine, so a play step soon after a slot or paste step can be refused
    // here.
    if (b->loading()) return Fail("the slot is still loading");
    b->StartPlaying();
    return s;
}

Status RunBack(const ScenarioStep&) {
    Status s;
    // Get rather than Editing, which would refuse while the map plays.
    Builder* b = Get(s);
    if (!b) return s;
    if (!b->playMode) return Fail("no built map is playing");
    b->StartBuilder();
    return s;
}

// Step times of the last play: the ten seconds from the first break (the collapse), and the last
// ten seconds of play (settled, when the run went on long enough).
json PlayStepsSection(const Builder& b) {
    constexpr double kWindow = 10.0;
    std::vector<float> collapse, settled;
    const double end = b.playSteps.empty() ? 0.0 : b.playSteps.back().seconds;
    for (const Builder::PlayStep& s : b.playSteps) {
        // The first test matters: with the "none yet" value of -1, the window would otherwise take
        // in steps from 0 up to 9 seconds.
        if (b.firstBreakSeconds >= 0.0 && s.seconds >= b.firstBreakSeconds &&
            s.seconds < b.firstBreakSeconds + kWindow)
            collapse.push_back(s.ms);
        // When play lasted under ten seconds, the threshold is negative and every step counts as
        // settled too.
        if (s.seconds >= end - kWindow) settled.push_back(s.ms);
    }
    // Nearest-rank quantile, 0 for no samples; it sorts v in place. With 10 samples, 0.95 gives
    // 0.95 * 9 + 0.5 = 9.05, so index 9, the largest.
    auto at = [](std::vector<float>& v, double q) -> double {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
    };
    json j;
    j["steps"] = b.playSteps.size();
    j["seconds"] = end;
    j["first_break_s"] = b.firstBreakSeconds;
    j["collapse_ms_median"] = at(collapse, 0.5);
    j["collapse_ms_p95"] = at(collapse, 0.95);
    j["settled_ms_median"] = at(settled, 0.5);
    j["settled_ms_p95"] = at(settled, 0.95);
    return j;
}

json BuilderSection() {
    json j = json::object();
    Builder* b = Builder::instance;
    // Without a builder the section is an empty object, not an error.
    if (!b) return j;
    j["open"] = b->inUse;
    j["playing"] = b->playMode;
    j["slot"] = b->curSaveSlot + 1;
    j["blocks"] = b->built.size();
    j["undo"] = b->changes.size();
    j["redo"] = b->forwardchanges.size();
    j["loaded"] = b->lastLoaded;
    j["skipped"] = b->lastSkipped;
    j["loading"] = b->loading();
    // The edited blocks, written as a save would, against the selected slot's text.
    j["matches_slot"] = b->GetMapString() == PreferenceStore::GetString(Builder::SlotKey(b->curSaveSlot));
    j["load_ms"] = b->lastLoadMs;
    j["convert_ms"] = b->lastConvertMs;
    j["credited_runs"] = b->creditedRuns;
    j["last_credit"] = b->lastCredit;
    json slots = json::array();
    for (int i = 0; i < Builder::kSlotCount; ++i) {
        const std::string text = PreferenceStore::GetString(Builder::SlotKey(i));
        // Records are separated by '|', so two separators mean three blocks; empty text has to be
        // singled out or it would count as one.
        slots.push_back(text.empty() ? 0 : std::count(text.begin(), text.end(), '|') + 1);
    }
    j["slots"] = slots;
    json loads = json::array();
    for (const Builder::LoadLog& l : b->loads)
        loads.push_back({{"slot", l.slot + 1},
                         {"pasted", l.pasted},
                         {"loaded", l.loaded},
                         {"skipped", l.skipped},
                         {"matches_slot", l.matchesSlot}});
    j["loads"] = loads;
    j["play_steps"] = PlayStepsSection(*b);
    return j;
}

}  // namespace

void RegisterBuilderRunnerHooks() {
    RegisterScenarioAction("builder", {"open"}, RunOpen,
                           [](const ScenarioStep& step) { return step.CheckBool("open"); });
    RegisterScenarioAction("builder_pick", {"shape", "material"}, RunPick, CheckPick);
    RegisterScenarioAction("builder_place", {}, EditAction(&Builder::PlaceObject));
    RegisterScenarioAction("builder_delete", {}, EditAction(&Builder::DeleteObject));
    RegisterScenarioAction("builder_undo", {}, EditAction(&Builder::BackLastChange));
    RegisterScenarioAction("builder_redo", {}, EditAction(&Builder::ForwardChange));
    RegisterScenarioAction("builder_slot", {"slot"}, RunSlot, [](const ScenarioStep& step) {
        return step.CheckInt("slot", 1, Builder::kSlotCount);
    });
    RegisterScenarioAction("builder_save", {}, EditAction(&Builder::SaveMap));
    RegisterScenarioAction("builder_paste", {"text"}, RunPaste,
                           [](const ScenarioStep& step) { return step.CheckText("text"); });
    RegisterScenarioAction("builder_play", {}, RunPlay);
    RegisterScenarioAction("builder_back", {}, RunBack);
    RegisterReportSection("builder", BuilderSection);
}

}  // namespace demolab
