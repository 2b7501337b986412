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

// A cut of the box: the solid keeps dot(normal, x) <= offset, and the cut's face is an outer face.
struct FracturePlane {
    Vector3 normal{0.f, 1.f, 0.f};  // unit length
    float offset = 0.f;
};

struct FractureSettings {
    int fragmentCount = 4;  // 1..kMaxFragmentCount; 1 yields the whole box
    uint32_t seed = 0;
    // Two slots: outer faces on slot 0, new inner (cut) faces on slot 1. Off: one slot for everything.
    bool innerFacesOnSecondSlot = true;
    Vector3 size{1, 1, 1};  // box centred on the origin
};

// The solid fractured: the box cut by these planes (none: the whole box). A cut that leaves
// nothing of the box, or is no plane, is left out.
using FractureCuts = std::vector<FracturePlane>;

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
std::string ValidateFractureSettings(const FractureSettings& settings, const FractureCuts& cuts = {});

// Exactly fragmentCount closed convex fragments (after clamping) that fill the solid (the box and
// its cuts). Flat-shaded:
// every face has its own vertices with the face normal, triangles counter-clockwise seen from
// outside. UVs are a box projection of box coordinates on the face's dominant axis, the same
// on both sides of a cut, so textures continue across fragments.
std::vector<Fragment> FractureCube(const FractureSettings& settings, const FractureCuts& cuts = {});

// The whole solid as one fragment (fragment count 1), with its mesh and hull points in box
// coordinates instead of relative to its centre: what a block of that shape shows and collides
// with. Outer faces only, on one slot.
Fragment SolidOf(const FractureSettings& settings, const FractureCuts& cuts);

}  // namespace demolab
