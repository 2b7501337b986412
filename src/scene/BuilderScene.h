#pragma once
// The builder's part of the game scene: the Builder with the catalogue's shapes and materials, its
// tool panel (one of the on-screen controls' panels) and the BUILDER button on the level view.
namespace demolab {

class GameObject;
struct LevelContent;

// Returns the builder's root, created asleep; null without a catalogue.
GameObject* AddBuilderScene(const LevelContent* content, GameObject* interface, GameObject* levelView);

}  // namespace demolab
