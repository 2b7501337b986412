/*
 * Holds the GLSL text of four vertex and fragment pairs: lit surfaces, depth only, sky and
 * particles. Within a pair, each value the vertex stage hands on must keep the same name and type
 * on both sides; a mismatch shows only when the program links at run time, since the C++ compiler
 * sees plain strings. The lit and depth vertex stages share attribute locations for position and
 * instance matrix, so one mesh layout and one instance buffer can feed both. Lit surfaces and
 * particles fade with distance by the same fog curve, so its exponent has to change in both.
 */
#include "platform/render/RenderShaders.h"

namespace demolab::shaders {

// Instance data: model matrix (locations 3..6) and a tint (7).
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iTint;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vLight;
out vec4 vTint;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    mat3 m = mat3(iModel);
    // Exact for rotation times scale: the inverse transpose is M * S^-2.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = normalize(m * (aNormal / max(s2, vec3(1e-8))));
    vUV = aUV;
    vTint = iTint;
    vLight = uLightVP * w;
    gl_Position = uViewProj * w;
}
)";

// Fog comes after exposure, so uFogColor reaches the screen unexposed. uPointCount may not exceed
// 8, the size of both light arrays. uShadowMap needs a texture unit no sampler2D here uses, even
// with shadows off, as GL rejects draws that mix sampler types on one unit. Points outside the
// shadow map count as lit; inside, nine lookups are averaged with a bias from 1.5 texels facing
// the sun to 16.5 edge-on. With uFireSpread 2, the fire band peaks at distance 1.9 from
// uFireOrigin, and at distance 1 behind is 0.5. A spread of 0 burns the whole surface evenly,
// without a band.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vLight;
in vec4 vTint;
uniform sampler2D uAlbedo;
uniform sampler2D uDetail;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uCharTex;
uniform sampler2D uRockTex;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uShininess;
uniform float uBump;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmb;
uniform vec3 uGroundAmb;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec4 uPointCol[8];
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uShadows;
uniform float uShadowTexel;
uniform int uReceiveShadows;
uniform int uTerrain;
uniform int uTransparent;
uniform float uFireBright;
uniform float uCharred;
uniform float uFireSpread;
uniform float uVoronoiMove;
uniform float uFireMax;
uniform vec4 uFireOrigin;
uniform vec3 uFireColor;
uniform float uTime;
uniform float uExposure;
out vec4 fragColor;

vec3 hash3(vec3 p) {
    p = vec3(dot(p, vec3(127.1, 311.7, 74.7)), dot(p, vec3(269.5, 183.3, 246.1)), dot(p, vec3(113.5, 271.9, 124.6)));
    return fract(sin(p) * 43758.5453);
}
// Distance to the cell border of a 3D Voronoi pattern: glowing cracks.
float voronoiEdge(vec3 x) {
    vec3 p = floor(x), f = fract(x);
    float d1 = 8.0, d2 = 8.0;
    for (int k = -1; k <= 1; k++)
        for (int j = -1; j <= 1; j++)
            for (int i = -1; i <= 1; i++) {
                vec3 b = vec3(i, j, k);
                vec3 r = b + hash3(p + b) - f;
                float d = dot(r, r);
                if (d < d1) { d2 = d1; d1 = d; } else if (d < d2) { d2 = d; }
            }
    return sqrt(d2) - sqrt(d1);
}

float shadowFactor(vec3 n) {
    if (uShadows == 0 || uReceiveShadows == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float ndl = max(dot(n, uSunDir), 0.0);
    // Clamped: a light exactly along the normal must not take the root of a negative number.
    float bias = uShadowTexel * (1.5 + 3.0 * sqrt(max(1.0 - ndl * ndl, 0.0)) / max(ndl, 0.2));
    float sum = 0.0;
    for (int y = -1; y <= 1; y++)
        for (int x = -1; x <= 1; x++)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.2, p.z - bias));
    return sum / 9.0;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing && uTerrain == 0) n = -n;
    vec4 albedo;
    vec4 detail;
    if (uTerrain == 1) {
        // Grass on the flat, rock on slopes, in world-scale tiling.
        vec4 g = texture(uAlbedo, vUV);
        vec4 r = texture(uRockTex, vWorld.xz * 0.09 + vWorld.y * 0.05);
        float slope = smoothstep(0.8, 0.6, n.y);
        albedo = mix(g, r, slope);
        // Large-scale tone variation breaks up the tiling.
        float big = texture(uDetail, vWorld.xz * 0.011).r;
        albedo.rgb *= 0.85 + 0.3 * big;
        detail = vec4(0.5, 0.05, 0.0, 1.0);
    } else {
        albedo = texture(uAlbedo, vUV);
        detail = texture(uDetail, vUV);
        // Bump from the height channel along screen derivatives: surfaces read as relief.
        vec3 dpdx = dFdx(vWorld), dpdy = dFdy(vWorld);
        float h = detail.r * uBump * 0.02;
        float dhdx = dFdx(h), dhdy = dFdy(h);
        vec3 r1 = cross(dpdy, n), r2 = cross(n, dpdx);
        float det = dot(dpdx, r1);
        if (abs(det) > 1e-9) {
            vec3 grad = sign(det) * (dhdx * r1 + dhdy * r2);
            n = normalize(abs(det) * n - grad);
        }
    }
    vec3 base = albedo.rgb * uColor.rgb * vTint.rgb;
    float alpha = albedo.a * uColor.a * vTint.a;

    // Burning: behind the fire front the wood chars toward the charcoal texture and glows in
    // its cracks; along the front itself a bright band of fire eats into the surface.
    vec3 emission = uEmission;
    float fdist = distance(vWorld, uFireOrigin.xyz);
    float reached = uFireSpread > 0.0 ? smoothstep(uFireSpread + 0.05, uFireSpread - 0.3, fdist) : 1.0;
    float behind = uFireSpread > 0.0 ? clamp((uFireSpread - fdist) / max(uFireSpread, 0.3), 0.0, 1.0) : 1.0;
    if (uCharred > 0.0) {
        float charAmount = clamp(uCharred * reached * (0.55 + 0.9 * behind), 0.0, 1.0);
        base = mix(base, texture(uCharTex, vUV).rgb, charAmount);
    }
    if (uFireBright > 0.0) {
        float band = uFireSpread > 0.0 ? exp(-pow((fdist - uFireSpread + 0.1) / 0.28, 2.0)) : 0.0;
        float edge = voronoiEdge(vWorld * 4.5 + vec3(0.0, uTime * uVoronoiMove * 0.2, 0.0));
        float cracks = smoothstep(0.22, 0.0, edge);
        float glow = uFireBright * (reached * (0.12 + 1.1 * cracks) + 1.8 * band) * max(uFireMax, 1.0);
        emission += uFireColor * glow;
        base *= 1.0 - 0.45 * reached * uFireBright;
    }
    emission += uFireColor * detail.b * (uFireBright > 0.0 ? reached : 0.0);

    vec3 v = normalize(uCamPos - vWorld);
    float specular = detail.g;
    float shin = uShininess;
    // Hemisphere ambient: sky from above, ground bounce from below.
    vec3 ambient = mix(uGroundAmb, uSkyAmb, n.y * 0.5 + 0.5);
    vec3 color = base * ambient;
    float sh = shadowFactor(n);
    float ndl = max(dot(n, uSunDir), 0.0);
    vec3 hv = normalize(uSunDir + v);
    float specTerm = pow(max(dot(n, hv), 0.0), shin) * specular * (shin + 8.0) / 25.0;
    color += (base * ndl + specTerm * vec3(1.0)) * uSunColor * sh;
    for (int i = 0; i < uPointCount; i++) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float range = uPointPos[i].w;
        if (dist >= range) continue;
        vec3 l = d / max(dist, 1e-4);
        float att = clamp(1.0 - dist / range, 0.0, 1.0);
        att *= att;
        float pd = max(dot(n, l), 0.0);
        float ps = pow(max(dot(n, normalize(l + v)), 0.0), shin) * specular;
        color += (base * pd + ps) * uPointCol[i].rgb * att;
    }
    if (uTransparent == 1) {
        // Glass and ice grow opaque and bright at grazing angles.
        float fres = pow(1.0 - max(dot(n, v), 0.0), 4.0);
        alpha = clamp(alpha + fres * 0.5, 0.0, 1.0);
        color += fres * 0.35 * uSkyAmb;
    }
    color += emission;
    color *= uExposure;
    float dist = length(uCamPos - vWorld);
    float fog = 1.0 - exp(-pow(dist * uFogDensity, 1.4));
    color = mix(color, uFogColor, clamp(fog, 0.0, 1.0));
    fragColor = vec4(color, uTransparent == 1 ? alpha : 1.0);
}
)";

// Whatever matrix goes into uViewProj here must equal the lit program's uLightVP, or shadows land
// away from their casters. The mat4 at location 3 takes up locations 3 to 6, one per column.
// Normals, UVs and tint are left out because depth needs none of them.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * iModel * vec4(aPos, 1.0); }
)";

// Empty on purpose: the rasteriser writes the depth by itself and there is no colour output. Since
// nothing is sampled or discarded, a caster with a see-through texture still shadows with its full
// geometry.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Builds one oversized triangle from gl_VertexID alone: (-1,-1), (3,-1) and (-1,3) cover the whole
// view without a vertex buffer, though a core profile still wants a vertex array bound. Its
// winding is counter-clockwise while the frame treats clockwise as front, so it would vanish with
// back-face culling on. Depth 0.9999 lies just inside the cleared 1.0 and passes the GL_LEQUAL
// test.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    float up = dir.y;
    vec3 sky = up >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.55))
                         : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    float s = max(dot(dir, uSunDir), 0.0);
    sky += uSunColor * (pow(s, 900.0) * 4.0 + pow(s, 12.0) * 0.18);
    fragColor = vec4(sky, 1.0);
}
)";

// Corners arrive already in world space and facing the camera, so there is no instance matrix. Two
// distances go on: vDist is the straight line to the camera, for fog, while vEye is the depth
// along the view, the only one comparable with the depth buffer.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
out float vDist;
out float vEye;
uniform vec3 uCamPos;
void main() {
    vUV = aUV;
    vColor = aColor;
    vDist = length(aPos - uCamPos);
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vEye = gl_Position.w;  // distance along the view
}
)";

// Only the texture's alpha is used; colour comes from the vertices. For soft particles the stored
// depth is turned back into view distance with two projection matrix terms: with uProj22 -2 and
// uProj32 -3, ndc -1 gives 1 and ndc 1 gives 3. A particle 0.25 in front of a surface with
// uSoftRange 0.5 keeps half its alpha, and one behind it gets none. The fetch goes by pixel, so
// the depth copy must match the scene target's size, and uSoftRange must not be 0. Additive
// particles fade toward black, which adds nothing; the others fade through alpha.
const char* kParticleFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in float vDist;
in float vEye;
uniform sampler2D uTex;
uniform sampler2D uSceneDepth;
uniform int uAdditive;
uniform int uSoft;
uniform float uProj22;
uniform float uProj32;
uniform float uSoftRange;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    float a = texture(uTex, vUV).a * vColor.a;
    if (uSoft == 1) {
        float ndc = texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r * 2.0 - 1.0;
        float sceneEye = uProj32 / (ndc + uProj22);
        a *= clamp((sceneEye - vEye) / uSoftRange, 0.0, 1.0);
    }
    float fog = exp(-pow(vDist * uFogDensity, 1.4));
    if (uAdditive == 1) fragColor = vec4(vColor.rgb * a * fog, 1.0);
    else fragColor = vec4(vColor.rgb, a * fog);
}
)";

}  // namespace demolab::shaders
