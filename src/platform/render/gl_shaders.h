/*
 * Holds shader text in pieces to be joined before compiling: kHeader first, then a variant's
 * defines, then kFrameBlock for the bodies that use it, then a vertex or fragment body. The mesh
 * and particle bodies take camera and fog values from that block, and the mesh bodies also its
 * sun, lights and shadow settings; the shadow, overlay and upscale bodies do without it. Values
 * pass from stage to stage by matching names and types, so both halves of a mesh program need the
 * same defines. The shadow program fills the depth map that the mesh fragments compare against, so
 * it has to run before them.
 */
#pragma once
// GLSL ES 3.00 sources of the renderer's programs (the phone build uses the same).
// Internal to the GL renderer. The mesh programs come in variants set by defines,
// so a quality level pays only for what it draws:
//   LIT / SHIELD / neither (unlit)      the material's shading
//   SHADOWS_SINGLE or SHADOWS_SOFT      the sun's shadow: one hard tap or four filtered; neither, none
//   PIXEL_LIGHTS n                      point lights lit per pixel; the rest of the four per vertex
//   SPECULAR                            the sun's highlight
//   VERTEX_SUN                          the sun's light per vertex (flat faces look the same)

namespace rl::glsl {

// The #version line must be the very start of the source, which is why the text opens right after
// the parenthesis while the other pieces begin with a line break. Fragment shaders have no default
// float precision in GLSL ES, and uniforms declared in both stages, such as uMaterial and the
// Frame block, must agree in precision; one shared header settles both.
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

// Dividing the normal by the squared column lengths before applying m3 leaves rotation times
// inverse scale: with scale (2,1,1), direction (1,1,0) becomes (0.5,1,0), still square to the
// stretched surface. This holds without shear only. LIT needs PIXEL_LIGHTS from 0 to 4: this stage
// adds lights from that index up, the fragments those below, so none counts twice. Under
// VERTEX_SUN the fragments have no light loop, so it must be 0. The shadow position is not divided
// by w, so uShadowMatrix must be affine and map into 0..1. With a fade from 40 to 50, depth 45
// halves the shadow's strength.
inline constexpr const char* kMeshVS = R"(
#if defined(SHIELD) || (defined(LIT) && !defined(VERTEX_SUN))
#define PIXEL_NORMAL
#endif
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
uniform vec4 uMaterial;   // smoothness, vertex colours
// A software rasteriser pays for every value handed to the fragments, per triangle and
// per pixel: everything that varies slowly (colour, alpha, fog, the shadow's strength,
// the lights past the per-pixel ones) is worked out here, once per corner.
out vec4 vColor;          // material colour times vertex colour, alpha times the instance's
out vec2 vUV;
out vec4 vLight;          // rgb: light that no shadow touches (ambient, vertex lights); a: flash
out float vFog;
#if defined(SHADOWS_SINGLE) || defined(SHADOWS_SOFT)
out vec4 vShadow;         // xyz: position in the map; w: how strongly the shadow shows here
#endif
#if defined(LIT) && defined(VERTEX_SUN)
out vec3 vSun;            // the sun's diffuse light, before the shadow
#endif
#if defined(PIXEL_NORMAL)
out vec3 vWorld;
out vec3 vNormal;
#endif
#if defined(SHIELD)
out vec4 vVertColor;
#endif

vec3 PointLight(int i, vec3 p, vec3 n) {
    vec3 L = uPointPos[i].xyz - p;
    float d = length(L);
    float r = max(uPointPos[i].w, 1e-4);
    float a = clamp(1.0 - (d * d) / (r * r), 0.0, 1.0);
    return uPointColor[i].rgb * max(dot(n, L / max(d, 1e-4)), 0.0) * a * a;
}

void main() {
    mat4 M = mat4(iM0, iM1, iM2, iM3);
    vec4 wp = M * vec4(aPos, 1.0);
    // Inverse-transpose of a scale-rotation matrix without the inverse.
    mat3 m3 = mat3(M);
    vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    vec3 n = m3 * (aNormal / max(s2, vec3(1e-12)));
    float nl = length(n);
    n = nl > 1e-12 ? n / nl : vec3(0.0, 1.0, 0.0);
    vUV = aUV * uMainTexST.xy + uMainTexST.zw;
#if defined(SHIELD)
    vColor = iColor;
    vVertColor = aColor;
#else
    vColor = iColor * (uMaterial.y > 0.5 ? aColor : vec4(1.0));
#endif
    vColor.a *= iParams.x;
    float depth = -(uView * wp).z;
    vFog = FogFactor(depth);
    vec3 light = vec3(0.0);
#if defined(LIT)
    light = uAmbient.rgb;
    for (int i = PIXEL_LIGHTS; i < 4; ++i)
        if (uPointColor[i].w > 0.5) light += PointLight(i, wp.xyz, n);
#endif
    vLight = vec4(light, clamp(iParams.y, 0.0, 1.0));
#if defined(SHADOWS_SINGLE) || defined(SHADOWS_SOFT)
    vShadow.xyz = (uShadowMatrix * vec4(wp.xyz + n * uShadowExtra.x, 1.0)).xyz;
    vShadow.z -= uShadowParams.w;
    // Fade out with view depth before the light's box ends, so its end never shows as a
    // straight line across the road. Its sides need no fade: the map reaches past every
    // caster's outline, so what lies beyond them reads as lit.
    float fade = clamp((uShadowExtra.z - depth) / max(uShadowExtra.z - uShadowExtra.y, 1e-3), 0.0, 1.0);
    vShadow.w = iParams.z > 0.5 ? uShadowParams.x * fade : 0.0;
#endif
#if defined(LIT) && defined(VERTEX_SUN)
    vSun = uSunColor.rgb * max(dot(n, uSunDir.xyz), 0.0);
#endif
#if defined(PIXEL_NORMAL)
    vWorld = wp.xyz;
    vNormal = n;
#endif
    gl_Position = uViewProj * wp;
}
)";

// ShadowFactor gives 1 for full sun: with half the soft taps lit and strength 0.8 it returns 0.6,
// and at strength 0 the map has no effect. It dims sun and highlight, never vLight.rgb. The
// highlight's exponent runs from 8 to 256 and its brightness scales with smoothness, so smoothness
// 0 shows none; the ndl test keeps it off faces turned from the sun. A shield seen face on, away
// from edges, has alpha factor 0.12, and 0.62 at its outline; fwidth keeps its edge lines from
// thinning out with distance. Flash is mixed in before fog, so distant flashes still fade.
inline constexpr const char* kMeshFS = R"(
#if defined(SHIELD) || (defined(LIT) && !defined(VERTEX_SUN))
#define PIXEL_NORMAL
#endif
uniform sampler2D uMainTex;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uEmission;
uniform vec4 uMaterial;   // smoothness, vertex colours
in vec4 vColor;
in vec2 vUV;
in vec4 vLight;
in float vFog;
#if defined(SHADOWS_SINGLE) || defined(SHADOWS_SOFT)
in vec4 vShadow;
#endif
#if defined(LIT) && defined(VERTEX_SUN)
in vec3 vSun;
#endif
#if defined(PIXEL_NORMAL)
in vec3 vWorld;
in vec3 vNormal;
#endif
#if defined(SHIELD)
in vec4 vVertColor;
#endif
out vec4 fragColor;

float ShadowFactor() {
#if defined(SHADOWS_SOFT)
    // Four filtered taps half a texel and more apart: each is a 2x2 comparison, so
    // together they cover a 4x4 patch with smooth weights. The map has one level: an
    // explicit level spares the sampler the derivatives.
    float t = uShadowParams.z * 1.25;
    vec3 p = vShadow.xyz;
    float s = textureLod(uShadowMap, vec3(p.xy + vec2(-t, -t), p.z), 0.0) + textureLod(uShadowMap, vec3(p.xy + vec2(t, -t), p.z), 0.0) +
              textureLod(uShadowMap, vec3(p.xy + vec2(-t, t), p.z), 0.0) + textureLod(uShadowMap, vec3(p.xy + vec2(t, t), p.z), 0.0);
    return mix(1.0, s * 0.25, vShadow.w);
#elif defined(SHADOWS_SINGLE)
    // Hard: the map is sampled at its nearest texel.
    return mix(1.0, textureLod(uShadowMap, vShadow.xyz, 0.0), vShadow.w);
#else
    return 1.0;
#endif
}

void main() {
    // Materials without a texture sample a white texel: cheaper than a branch per pixel.
    vec4 base = vColor * texture(uMainTex, vUV);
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
    col = mix(col, vec3(1.0), vLight.a);
    alpha = clamp(alpha + vLight.a * 0.5, 0.0, 1.0);
#else
#if defined(LIT)
    float sh = ShadowFactor();
#if defined(VERTEX_SUN)
    vec3 light = vLight.rgb + vSun * sh;
#else
    vec3 N = normalize(vNormal);
    if (!gl_FrontFacing) N = -N;
    float ndl = max(dot(N, uSunDir.xyz), 0.0);
    vec3 light = vLight.rgb + uSunColor.rgb * ndl * sh;
    for (int i = 0; i < PIXEL_LIGHTS; ++i) {
        if (uPointColor[i].w < 0.5) continue;
        vec3 L = uPointPos[i].xyz - vWorld;
        float d = length(L);
        float r = max(uPointPos[i].w, 1e-4);
        float a = clamp(1.0 - (d * d) / (r * r), 0.0, 1.0);
        light += uPointColor[i].rgb * max(dot(N, L / max(d, 1e-4)), 0.0) * a * a;
    }
#endif
#if defined(SPECULAR) && !defined(VERTEX_SUN)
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
    col = mix(col, vec3(1.0), vLight.a);
#endif
    col = mix(uFogColor.rgb, col, vFog);
    fragColor = vec4(col, clamp(alpha, 0.0, 1.0));
}
)";

// Attribute locations match those of kMeshVS, so one vertex and instance layout can feed both
// passes; change them together. uLightViewProj must describe the same light view as uShadowMatrix,
// which additionally maps to 0..1 for the lookup. The normal offset and depth bias are applied at
// that lookup, so the depths written here are unshifted. No texture is read, so see-through parts
// of a texture still cast a solid shadow.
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

// Positions arrive in world space, with no instance matrix, so the corners must be placed before
// upload. The view looks down negative z, hence the minus sign that makes vDepth positive in front
// of the camera. Fog is left to the fragments, unlike in the mesh program.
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

// uMaterial has other meanings here than in the mesh program. The untextured dot expects vUV from
// 0 to 1: halfway to the rim the falloff is 0.5, squared to 0.25, and from radius 1 outwards it is
// 0, so the quad's corners vanish. The additive branch multiplies alpha into the colour itself and
// outputs alpha 1, so blending by source alpha would not scale it twice: colour 0.8, alpha 0.5 and
// fog factor 0.5 add 0.2.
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

// Maps positions in uScreen's units to clip space with the origin at the bottom left and y
// upwards: on a 540 by 960 screen, (270, 720) becomes (0, 0.5). Neither component of uScreen may
// be zero, since both are divisors. All vertices get depth 0, so depth cannot order overlapping
// elements.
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

// The texture is sampled for every element, so a plain coloured rectangle needs a white texel
// bound. Colour is not multiplied by alpha here; that is left to the blend state.
inline constexpr const char* kOverlayFS = R"(
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUV); }
)";

// The scaled-down 3-D view stretched over the screen: two triangles from their vertex
// numbers, no buffers. A draw of our own rather than a blit: a software rasteriser runs a
// plain textured rectangle faster, and its shaders come from the shader cache like the rest.
inline constexpr const char* kUpscaleVS = R"(
out vec2 vUV;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
    vUV = corners[gl_VertexID];
    gl_Position = vec4(vUV * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Fog and lighting are already in the image, so the texel passes through unchanged, alpha
// included; blending has to be off for a plain copy. Smooth or blocky scaling depends on the
// texture's filter. The vertex stage expects a draw of exactly six vertices starting at 0, because
// gl_VertexID indexes its corner table, and its (0,0) corner lands at the bottom left, matching
// GL's row order.
inline constexpr const char* kUpscaleFS = R"(
uniform sampler2D uTex;
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV); }
)";

}  // namespace rl::glsl
