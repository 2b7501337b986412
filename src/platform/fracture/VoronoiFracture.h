#pragma once
// Voronoi fracturing of a box into convex fragments, reproducible per seed on every machine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Mesh.h"

namespace demolab {

inline constexpr int kMaxFragmentCount = 256;

struct FractureSettings {
    int fragmentCount = 4;  // 1..kMaxFragmentCount; 1 yields the whole box
    uint32_t seed = 0;
    // Two slots: outer faces on slot 0, new inner (cut) faces on slot 1. Off: one slot for everything.
    bool innerFacesOnSecondSlot = true;
    Vector3 size{1, 1, 1};  // box centred on the origin
};

struct Fragment {
    std::shared_ptr<Mesh> mesh;  // vertices relative to center
    Vector3 center{0.f};         // centre of mass, in box coordinates
    // Convex hull points relative to center, deduplicated, at most kMaxHullPoints (for colliders).
    std::vector<Vector3> hullPoints;
    float volume = 0.f;
};

inline constexpr size_t kMaxHullPoints = 24;

// Empty when the settings are usable as they are; otherwise the line to log, naming the fallback
// FractureCube applies (count clamped into range, a bad size replaced by 1).
std::string ValidateFractureSettings(const FractureSettings& settings);

// Exactly fragmentCount closed convex fragments (after clamping) that fill the box. Flat-shaded:
// every face has its own vertices with the face normal, triangles counter-clockwise seen from
// outside. UVs are a box projection of box coordinates on the face's dominant axis, the same
// on both sides of a cut, so textures continue across fragments.
std::vector<Fragment> FractureCube(const FractureSettings& settings);

}  // namespace demolab
