#pragma once
// Meshes for the standard tree prototypes, built once and shared.
#include "platform/core/Mesh.h"

namespace demolab {

MeshPtr MakeTreeTrunkMesh(float height, float radius, int sides = 7);
// A conifer crown of stacked cones, from y = base up to base + height.
MeshPtr MakeConiferCrownMesh(float base, float height, float radius, int tiers = 3, int sides = 9);
// A broadleaf crown: a lumpy sphere centred at y = centre.
MeshPtr MakeBroadleafCrownMesh(float centre, float radius, uint32_t seed);

}  // namespace demolab
