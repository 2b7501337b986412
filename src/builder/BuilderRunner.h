#pragma once
namespace demolab {

// Scenario actions builder, builder_pick, builder_place, builder_delete, builder_undo,
// builder_redo, builder_slot, builder_save, builder_paste, builder_play, builder_back and the
// report section "builder". Calling it again is harmless.
void RegisterBuilderRunnerHooks();

}  // namespace demolab
