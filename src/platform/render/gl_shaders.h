#pragma once
// GLSL ES 3.00 sources of the renderer's programs (the phone build uses the same).
// Internal to the GL renderer. The mesh programs come in variants set by defines,
// so a quality level pays only for what it draws:
//   LIT / SHIELD / neither (unlit)      the material's shading
//   SHADOWS_SINGLE or SHADOWS_SOFT      the sun's shadow: one filtered tap or four; neither, none
//   PIXEL_LIGHTS n                      point lights lit per pixel; the rest of the four per vertex
//   SPECULAR                            the sun's highlight

namespace rl::glsl {

inline constexpr const char* kHeader = R"(#version 300 es
precision highp float;
precision highp int;
)";

// Per-camera values shared by every program that draws the 3-D scene.
inline constexpr const char* kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uViewProj;
    mat4 uView;
    mat4 uShadowMatrix;
    vec4 uCameraPos;      // xyz, w = time in seconds
    vec4 uSunDir;         // towards the sun
    vec4 uSunColor;       // colour times intensity
    vec4 uAmbient;
    vec4 uFogColor;
    vec4 uFogParams;      // mode (0 off, 1 linear, 2 exp, 3 exp2), start, end, density
    vec4 uShadowParams;   // strength (0 off), mode (1 hard, 2 soft), texel size, depth bias
    vec4 uShadowExtra;    // world offset along the normal, view depth where shadows start to fade and where they end
    vec4 uPointPos[4];    // xyz, w = range
    vec4 uPointColor[4];  // colour times intensity, w = 1 when used
};
float FogFactor(float d) {
    int mode = int(uFogParams.x + 0.5);
    if (mode == 1) {
        float span = uFogParams.z - uFogParams.y;
        return span > 0.0 ? clamp((uFogParams.z - d) / span, 0.0, 1.0) : (d < uFogParams.y ? 1.0 : 0.0);
    }
    if (mode == 2) return clamp(exp(-uFogParams.w * d), 0.0, 1.0);
    if (mode == 3) { float x = uFogParams.w * d; return clamp(exp(-x * x), 0.0, 1.0); }
    return 1.0;
}
)";

inline constexpr const char* kMeshVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iParams;   // alpha, flash, receives shadows
uniform vec4 uMainTexST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vVertColor;
out vec4 vParams;
out vec4 vShadow;
out float vDepth;
#if defined(LIT) && PIXEL_LIGHTS < 4
out vec3 vVertLight;
#endif
void main() {
    mat4 M = mat4(iM0, iM1, iM2, iM3);
    vec4 wp = M * vec4(aPos, 1.0);
    // Inverse-transpose of a scale-rotation matrix without the inverse.
    mat3 m3 = mat3(M);
    vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    vec3 n = m3 * (aNormal / max(s2, vec3(1e-12)));
    float nl = length(n);
    n = nl > 1e-12 ? n / nl : vec3(0.0, 1.0, 0.0);
    vWorld = wp.xyz;
    vNormal = n;
    vUV = aUV * uMainTexST.xy + uMainTexST.zw;
    vColor = iColor;
    vVertColor = aColor;
    vParams = iParams;
#if defined(SHADOWS_SINGLE) || defined(SHADOWS_SOFT)
    vShadow = uShadowMatrix * vec4(wp.xyz + n * uShadowExtra.x, 1.0);
#else
    vShadow = vec4(0.0);
#endif
#if defined(LIT) && PIXEL_LIGHTS < 4
    // The lights past the per-pixel ones, diffuse only, at the corners.
    vec3 vl = vec3(0.0);
    for (int i = PIXEL_LIGHTS; i < 4; ++i) {
        if (uPointColor[i].w < 0.5) continue;
        vec3 L = uPointPos[i].xyz - wp.xyz;
        float d = length(L);
        float r = max(uPointPos[i].w, 1e-4);
        float a = clamp(1.0 - (d * d) / (r * r), 0.0, 1.0);
        vl += uPointColor[i].rgb * max(dot(n, L / max(d, 1e-4)), 0.0) * a * a;
    }
    vVertLight = vl;
#endif
    vDepth = -(uView * wp).z;
    gl_Position = uViewProj * wp;
}
)";

inline constexpr const char* kMeshFS = R"(
uniform sampler2D uMainTex;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uEmission;
uniform vec4 uMaterial;   // smoothness, vertex colours, has texture
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vVertColor;
in vec4 vParams;
in vec4 vShadow;
in float vDepth;
out vec4 fragColor;

#if defined(LIT) && PIXEL_LIGHTS < 4
in vec3 vVertLight;
#endif

float ShadowFactor() {
#if defined(SHADOWS_SINGLE) || defined(SHADOWS_SOFT)
    if (vParams.z < 0.5) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= uShadowParams.w;
#if defined(SHADOWS_SOFT)
    // Four filtered taps half a texel and more apart: each is a 2x2 comparison, so
    // together they cover a 4x4 patch with smooth weights.
    float t = uShadowParams.z * 1.25;
    // The map has one level: an explicit level spares the sampler the derivatives.
    float s = textureLod(uShadowMap, vec3(p.xy + vec2(-t, -t), p.z), 0.0) + textureLod(uShadowMap, vec3(p.xy + vec2(t, -t), p.z), 0.0) +
              textureLod(uShadowMap, vec3(p.xy + vec2(-t, t), p.z), 0.0) + textureLod(uShadowMap, vec3(p.xy + vec2(t, t), p.z), 0.0);
    s *= 0.25;
#else
    float s = textureLod(uShadowMap, p, 0.0);
#endif
    // Fade out with view depth before the map's reach ends, and towards the map's sides,
    // so its edge never shows as a straight line across the road.
    float edge = min(min(p.x, 1.0 - p.x), min(p.y, 1.0 - p.y));
    float fade = clamp(edge * 12.0, 0.0, 1.0) * clamp((uShadowExtra.z - vDepth) / max(uShadowExtra.z - uShadowExtra.y, 1e-3), 0.0, 1.0);
    return mix(1.0, s, uShadowParams.x * fade);
#else
    return 1.0;
#endif
}

void main() {
    vec4 base = vColor;
    if (uMaterial.z > 0.5) base *= texture(uMainTex, vUV);
    vec3 col;
    float alpha = base.a;
#if defined(SHIELD)
    vec3 N = normalize(vNormal);
    vec3 V = normalize(uCameraPos.xyz - vWorld);
    float fres = pow(1.0 - abs(dot(N, V)), 2.0);
    // Per-corner red, green and blue are barycentric coordinates: small means near an edge.
    float e = min(vVertColor.r, min(vVertColor.g, vVertColor.b));
    float w = fwidth(e) * 1.5 + 0.02;
    float edge = 1.0 - smoothstep(0.0, w, e);
    float shimmer = 0.7 + 0.3 * sin(uCameraPos.w * 3.0 + vUV.x * 6.2831 + vUV.y * 5.0);
    col = base.rgb * (0.4 + 0.9 * fres + 1.3 * edge * shimmer) + uEmission.rgb;
    alpha = base.a * clamp(0.12 + 0.5 * fres + 0.75 * edge * shimmer, 0.0, 1.0);
    float flash = clamp(vParams.y, 0.0, 1.0);
    col = mix(col, vec3(1.0), flash);
    alpha = clamp(alpha + flash * 0.5, 0.0, 1.0);
#else
    if (uMaterial.y > 0.5) { base *= vVertColor; alpha = base.a; }
#if defined(LIT)
    vec3 N = normalize(vNormal);
    if (!gl_FrontFacing) N = -N;
    float sh = ShadowFactor();
    float ndl = max(dot(N, uSunDir.xyz), 0.0);
    vec3 light = uAmbient.rgb + uSunColor.rgb * ndl * sh;
#if PIXEL_LIGHTS < 4
    light += vVertLight;
#endif
    for (int i = 0; i < PIXEL_LIGHTS; ++i) {
        if (uPointColor[i].w < 0.5) continue;
        vec3 L = uPointPos[i].xyz - vWorld;
        float d = length(L);
        float r = max(uPointPos[i].w, 1e-4);
        float a = clamp(1.0 - (d * d) / (r * r), 0.0, 1.0);
        light += uPointColor[i].rgb * max(dot(N, L / max(d, 1e-4)), 0.0) * a * a;
    }
#if defined(SPECULAR)
    vec3 V = normalize(uCameraPos.xyz - vWorld);
    float sm = clamp(uMaterial.x, 0.0, 1.0);
    vec3 H = normalize(uSunDir.xyz + V);
    float spec = ndl > 0.0 ? pow(max(dot(N, H), 0.0), mix(8.0, 256.0, sm)) * sm * sh : 0.0;
    col = base.rgb * light + uSunColor.rgb * spec + uEmission.rgb;
#else
    col = base.rgb * light + uEmission.rgb;
#endif
#else
    col = base.rgb + uEmission.rgb;
#endif
    col = mix(col, vec3(1.0), clamp(vParams.y, 0.0, 1.0));
#endif
    col = mix(uFogColor.rgb, col, FogFactor(vDepth));
    fragColor = vec4(col, clamp(alpha * vParams.x, 0.0, 1.0));
}
)";

inline constexpr const char* kShadowVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// Depth only: with no colour output the rasteriser can skip shading altogether.
inline constexpr const char* kShadowFS = R"(
void main() {}
)";

inline constexpr const char* kParticleVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
out float vDepth;
void main() {
    vUV = aUV;
    vColor = aColor;
    vDepth = -(uView * vec4(aPos, 1.0)).z;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kParticleFS = R"(
uniform sampler2D uMainTex;
uniform vec4 uTint;
uniform vec4 uMaterial;  // has texture, additive, alpha, flash
in vec2 vUV;
in vec4 vColor;
in float vDepth;
out vec4 fragColor;
void main() {
    vec4 c = vColor * uTint;
    if (uMaterial.x > 0.5) {
        c *= texture(uMainTex, vUV);
    } else {
        // No texture: a soft round dot.
        float r = length(vUV * 2.0 - 1.0);
        float a = 1.0 - smoothstep(0.0, 1.0, r);
        c.a *= a * a;
    }
    c.rgb = mix(c.rgb, vec3(1.0), clamp(uMaterial.w, 0.0, 1.0));
    c.a = clamp(c.a * uMaterial.z, 0.0, 1.0);
    float f = FogFactor(vDepth);
    if (uMaterial.y > 0.5) {
        // Additive light fades out in fog instead of turning fog-coloured.
        fragColor = vec4(c.rgb * c.a * f, 1.0);
    } else {
        fragColor = vec4(mix(uFogColor.rgb, c.rgb, f), c.a);
    }
}
)";

inline constexpr const char* kOverlayVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFS = R"(
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUV); }
)";

}  // namespace rl::glsl
