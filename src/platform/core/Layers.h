#pragma once
// Every layer a game object can be on (GameObject::set_layer), in one place. Rays and the
// collision matrix select by these numbers, so a layer typed by hand elsewhere is a ray that
// silently misses.
namespace demolab::layers {

inline constexpr int kCount = 32;  // layers are bits of an int mask

// Blocks of structures and their fragments; also where a new object starts. The connector's
// neighbour rays look only here, so a block joints to blocks and nothing else.
inline constexpr int kBlock = 0;
// Dissolving objects and the level's invisible walls: the default rays skip it, so a fragment
// fading out or a map end never takes a hit meant for what lies behind it.
inline constexpr int kIgnoreRaycast = 2;
// The terrain and the level's ground plane. A block whose downward ray meets this layer is jointed
// to the world; an explosion never moves it.
inline constexpr int kGround = 4;
// Interface objects (canvases, widgets, weapon icons): world rays skip them.
inline constexpr int kUi = 5;
// The player's body and camera: the aim ray, the lightning ray and the player's ground ray skip
// it, so the player never shoots or stands on itself.
inline constexpr int kPlayer = 8;

}  // namespace demolab::layers
