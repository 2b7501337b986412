/*
 * Input tests derive from this fixture to drive the built-in controls. SetUp resets the clock and
 * the static input state, then loads the asset and enables its Player map; tests look actions up
 * with Action and log their callbacks with Record.
 */
#pragma once
// Shared set-up for the input tests: a clean input state and the game's control asset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"

namespace demolab {

struct InputFixture : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        InputSystem::Reset();
        asset = InputActionAsset::FromJson(InputActionAsset::BuiltInControlsJson(), "DemolabControls.json");
        player = asset->FindActionMap("Player");
        ASSERT_NE(player, nullptr);
        player->Enable();
    }
    void TearDown() override { InputSystem::Reset(); }

    InputAction* Action(const char* name) const {
        // A wrong name is reported, but null is still returned, since ASSERT cannot be used in a
        // function that returns a value.
        InputAction* a = player->FindAction(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // Records the phases of an action's callbacks as "started", "performed", "canceled".
    std::vector<std::string>& Record(InputAction* a) {
        // The listeners keep a raw pointer to this vector, so it lives on the heap, where its
        // address holds when logs grows.
        auto log = std::make_unique<std::vector<std::string>>();
        auto* raw = log.get();
        a->started.AddListener([raw](const InputAction::CallbackContext&) { raw->push_back("started"); });
        a->performed.AddListener([raw](const InputAction::CallbackContext&) { raw->push_back("performed"); });
        a->canceled.AddListener([raw](const InputAction::CallbackContext&) { raw->push_back("canceled"); });
        logs.push_back(std::move(log));
        return *raw;
    }

    std::unique_ptr<InputActionAsset> asset;
    InputActionMap* player = nullptr;
    std::vector<std::unique_ptr<std::vector<std::string>>> logs;
};

using Phases = std::vector<std::string>;

}  // namespace demolab
