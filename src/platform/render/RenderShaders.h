#pragma once
// GLSL sources of the renderer's programs.

namespace demolab::shaders {

extern const char* kLitVertex;
extern const char* kLitFragment;
extern const char* kDepthVertex;
extern const char* kDepthFragment;
extern const char* kSkyVertex;
extern const char* kSkyFragment;
extern const char* kParticleVertex;
extern const char* kParticleFragment;

}  // namespace demolab::shaders
