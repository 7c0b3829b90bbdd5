/*
 * Turns a fixed-function key into GLSL ES source by streaming pieces of text in declaration order
 * and replacing the caller's string at the end. The vertex generator writes transform, lighting,
 * texture coordinates and fog factors; the fragment generator chains the texture combiners,
 * applies fog and discards on the alpha test. Both derive stage count, cube stages and fog from
 * the same key, because the varyings they declare must match in name and type.
 * WriteCombinerStatement writes one assignment and takes its operands from WriteCombinerSource. No
 * state survives a call.
 */
#include "Runtime/GraphicsDevice/GLES/GlslFixedFunctionGenerator.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunctionKey.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace
{
const char* const kMatrixMVP = "glstate_matrix_mvp";
const char* const kMatrixModelView = "glstate_matrix_modelview0";

// Caps the count at 4, so both generators index combiner words and cube bits with 0 to 3 only.
int StageCount(const FixedFunctionKeyGLES& key)
{
    return std::min<int>(key.stageCount, 4);
}

// Bit n stands for stage n: a mask of 5 (binary 101) makes stages 0 and 2 cube maps and stage 1 a
// 2D texture.
bool IsCubeStage(const FixedFunctionKeyGLES& key, int stage)
{
    return (key.cubeMask >> stage) & 1u;
}

// Functions 0 and 8 reject no fragment, so neither the reference uniform nor a comparison is
// written for them.
bool AlphaTestWritten(const FixedFunctionKeyGLES& key)
{
    return key.alphaFunc != 0 && key.alphaFunc != 8;
}

// Members of a uniform block are written without a uniform keyword of their own, hence the two
// forms.
void WriteMatrix(std::ostream& s, const char* name, bool inBlock)
{
    s << "    " << (inBlock ? " " : "uniform ") << "highp mat4 " << name << ";\n";
}

// The diffuse argument is a GLSL expression pasted in as text, either a material uniform or
// vertexColor; that is why every light function passes a vertexColor parameter down to
// computeLighting. The light struct and the uniforms must already be in the stream, since GLSL
// needs a declaration before its use.
void WriteLightingFunctions(std::ostream& s, const char* diffuse, bool specular)
{
    // Cross-multiplying by w avoids a divide: from (1,2,3,1) to (4,6,3,1) gives (3,4,0), and a
    // target with w 0 gives its own xyz when from.w is 1.
    s << "\nvec3 direction(vec4 from, vec4 to)\n"
         "{\n"
         "    return (to.xyz * from.w - from.xyz * to.w);\n"
         "}\n";
    s << "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
         "{\n"
         "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
         "    vec3 color = NdotL * "
      << diffuse << ".rgb * light.diffuse.rgb;\n";
    // The half vector takes (0,0,1) as the direction to the viewer for every vertex instead of
    // computing it from the eye position. The NdotL test keeps highlights off surfaces turned away
    // from the light.
    if (specular)
        s << "    if (NdotL > 0.0)\n"
             "    {\n"
             "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
             "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
             "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
             "light.diffuse.rgb;\n"
             "    }\n";
    s << "    return color;\n"
         "}\n";
    s << "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
         "{\n"
         "    vec3 dirToLight = light.position.xyz;\n"
         "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
         "}\n";
    // Shared by point and spot lights. The squared distance must be taken before the vector is
    // normalised: (3,4,0) gives 25, an atten.z of 0.04 then makes att 1 / (1 + 1) = 0.5, and the
    // last line leaves (0.6,0.8,0).
    const char* const attenuation = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                    "    float distSqr = dot(dirToLight, dirToLight);\n"
                                    "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                    "    dirToLight *= inversesqrt(distSqr);\n";
    s << "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
         "{\n"
      << attenuation
      << "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
         "}\n";
    // The cone edge is a linear ramp over the cosine rho, starting at atten.x with slope atten.y.
    // With 0.5 and 4, a rho of 0.625 gives half the light, 0.75 and above all of it, 0.5 and below
    // none.
    s << "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
         "{\n"
      << attenuation
      << "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
         "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
         "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
         "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
         "}\n";
}
} // namespace

// A declaration is left out when the key does not need it, so the condition around each
// declaration has to agree with the one around its use in main; otherwise the text for some keys
// will not compile.
void GenerateFixedFunctionVertexShader(std::string& out, const FixedFunctionKeyGLES& key, int featureLevel)
{
    std::ostringstream s;
    const bool glsl3 = featureLevel >= 300;
    const char* const A = glsl3 ? "in " : "attribute ";
    const char* const V = glsl3 ? "out " : "varying ";
    const bool lighting = (key.flags & kFFKeyLighting) != 0;
    const bool specular = (key.flags & kFFKeySpecular) != 0;
    const bool noVertexColor = (key.flags & kFFKeyNoVertexColor) != 0;
    const int lightCount = lighting ? int(key.lightCount) : 0;
    // Only spot and point lights read eyePosition. A key flagged as all directional must therefore
    // hold nothing but type 1 in its used light types, or main would name a variable that was
    // never declared.
    const bool eyePosition = lighting && lightCount > 0 && !(key.flags & kFFKeyAllLightsDirectional);
    const int stages = StageCount(key);
    const bool fog = key.fogMode != 0;

    // GLSL ES 3 accepts #version only on the very first line, so nothing may be streamed before
    // this.
    if (glsl3)
        s << "#version " << featureLevel << " es\n";

    // The block has no instance name, so main refers to the matrices by the same names in both
    // forms.
    const bool blocks = gGraphicsCaps.gles.useGeneratedUniformBlocks;
    if (blocks)
        s << "uniform " << FastPropertyName("_ffTransform").GetName() << " {\n";
    WriteMatrix(s, kMatrixMVP, blocks);
    if (eyePosition)
        WriteMatrix(s, kMatrixModelView, blocks);
    if (blocks)
        s << "};\n";

    s << A << "highp vec4 _glesVertex;\n" << A << "mediump vec3 _glesNormal;\n";
    // Without a colour stream a uniform supplies the colour. Main copies whichever exists into
    // vertexColor, and the later text uses only that.
    if (noVertexColor)
        s << "uniform lowp vec4 _glesFFColor;\n";
    else
        s << A << "lowp vec4 _glesColor;\n";
    s << V << "lowp vec4 v_color;\n";

    if (fog)
        s << "uniform highp vec4 _glesFogParams;\n"
          << "uniform lowp vec4 _glesFogColor;\n"
          << V << "lowp vec4 _glesFogColorPreMul;\n"
          << V << "lowp vec4 _glesFogVar;\n";

    for (int i = 0; i < stages; ++i)
    {
        s << A << "mediump vec4 _glesMultiTexCoord" << i << ";\n";
        s << "uniform highp vec4 _glesTextureST" << i << ";\n";
        if (IsCubeStage(key, i))
            s << V << "highp vec3 v_texCoord" << i << ";\n";
        else
            s << V << "mediump vec2 v_texCoord" << i << ";\n";
    }

    // These are pieces of GLSL text, not values. Vertex colour replaces ambient and diffuse
    // together under one flag, and emission under its own.
    const char* const emission = (key.flags & kFFKeyColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission";
    const bool ambientDiffuseFromColor = (key.flags & kFFKeyColorMaterialAmbientDiffuse) != 0;
    const char* const diffuse = ambientDiffuseFromColor ? "vertexColor" : "_glesFrontMaterial.diffuse";
    const char* const ambient = ambientDiffuseFromColor ? "vertexColor" : "_glesFrontMaterial.ambient";

    if (lighting)
    {
        s << "struct LightModelParameters {\n"
             "    vec4 ambient;\n"
             "};\n";
        s << "struct MaterialParameters {\n"
             "    vec4 emission;\n"
             "    vec4 ambient;\n"
             "    vec4 diffuse;\n"
             "    vec4 specular;\n"
             "    float shininess;\n"
             "};\n";
        s << "uniform LightModelParameters _glesLightModel;\n"
             "uniform MaterialParameters _glesFrontMaterial;\n";
        if (lightCount != 0)
        {
            s << "struct LightSourceParameters {\n"
                 "    vec4 diffuse;\n"
                 "    vec4 position;\n"
                 "    vec3 spotDirection;\n"
                 "    vec4 atten;\n"
                 "};\n";
            s << "uniform vec4 "
              << "glstate_lightmodel_ambient"
              << ";\n";
            // All eight slots are declared for any non-zero light count; main reads only those of
            // the lights it adds, with the same limit of 8.
            for (int i = 0; i < 8; ++i)
            {
                s << "uniform vec4 _glesLightColor" << i << ";\n";
                s << "uniform vec4 orvex_LightPosition" << i << ";\n";
                s << "uniform vec4 orvex_SpotDirection" << i << ";\n";
                s << "uniform vec4 orvex_LightAtten" << i << ";\n";
            }
            s << "uniform mat3 _glesNormalMatrix;\n";
            WriteLightingFunctions(s, diffuse, specular);
        }
    }

    // gl_PointSize is undefined for points if the shader does not write it, so it is fixed at 1.
    s << "\nvoid main()\n"
         "{\n"
         "    gl_Position = "
      << kMatrixMVP << " * _glesVertex;\n"
      << "    gl_PointSize = 1.0;\n";
    s << (noVertexColor ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n");
    if (eyePosition)
        s << "    highp vec4 eyePosition  = " << kMatrixModelView << " * _glesVertex;\n";

    // Scale is in ST.xy and offset in ST.zw: a coordinate (0.5,0.25) with ST (2,2,0.1,0) becomes
    // (1.1,0.5). Cube stages pass their direction through unscaled.
    for (int i = 0; i < stages; ++i)
    {
        if (IsCubeStage(key, i))
            s << "    v_texCoord" << i << " = _glesMultiTexCoord" << i << ".xyz;\n";
        else
            s << "    v_texCoord" << i << " = _glesMultiTexCoord" << i << ".xy * _glesTextureST" << i
              << ".xy + _glesTextureST" << i << ".zw;\n";
    }

    // _glesFogVar is the share of surface colour that remains. Its alpha is forced to 1, so the
    // fog colour's alpha is multiplied by 0 and the fragment's alpha comes through unchanged.
    const char* const exponential =
        "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    bool fogWritten = true;
    // Mode 1 is linear in depth, 2 exponential and 3 exponential squared; each reads its own
    // components of _glesFogParams.
    switch (key.fogMode)
    {
    case 3:
        s << "    float _patchFog = _glesFogParams.x * gl_Position.z;\n"
             "    _patchFog = _patchFog * _patchFog;\n"
          << exponential;
        break;
    case 2:
        s << "    float _patchFog = _glesFogParams.y * gl_Position.z;\n" << exponential;
        break;
    case 1:
        s << "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
             "_glesFogVar.a = 1.0;\n";
        break;
    default:
        fogWritten = false;
        break;
    }
    // With a factor of 0.25 and a fog red of 0.8 this gives 0.6; a surface red of 0.4 then ends as
    // 0.4 * 0.25 + 0.6 = 0.7 in the fragment shader.
    if (fogWritten)
        s << "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";

    if (lighting)
    {
        s << "    vec3 color        = " << emission << ".rgb + " << ambient << ".rgb * _glesLightModel.ambient.rgb;\n";
        if (lightCount != 0)
        {
            s << "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            // The limit matches the declared uniforms and keeps the shift below at 28 bits or
            // less.
            const int lights = std::min(lightCount, 8);
            for (int i = 0; i < lights; ++i)
            {
                s << "    LightSourceParameters light" << i << ";\n";
                s << "    light" << i << ".diffuse = _glesLightColor" << i << ";\n";
                s << "    light" << i << ".position = orvex_LightPosition" << i << ";\n";
                s << "    light" << i << ".spotDirection = orvex_SpotDirection" << i << ".xyz;\n";
                s << "    light" << i << ".atten = orvex_LightAtten" << i << ";\n";
                // Four bits per light, lowest first: 0x21 makes light 0 directional (1) and light
                // 1 a point light (2). Type 0 is a spot light, and values other than 0 and 1 count
                // as point lights.
                const uint32_t type = (key.lightTypes >> (4 * i)) & 0xFu;
                if (type == 0)
                    s << "    color += computeSpotLight(light" << i << ", eyePosition, eyeNormal, vertexColor);\n";
                else if (type == 1)
                    s << "    color += computeDirLight(light" << i << ", eyeNormal, vertexColor);\n";
                else
                    s << "    color += computePointLight(light" << i << ", eyePosition, eyeNormal, vertexColor);\n";
            }
        }
        // Lights add to rgb only; alpha is taken straight from the diffuse source.
        s << "    float alpha = " << diffuse << ".a;\n";
        s << "    v_color = vec4(color, alpha);\n";
    }
    else
    {
        s << "    v_color = vertexColor;\n";
    }
    s << "}\n";
    out = s.str();
}

// Writes one operand as a bracketed vec4 with a swizzle: operand 3, source 1 and target 1 give
// (vec4(1.0) - texture).aaa. Operands 2 and 3 are the complements of 0 and 1. The names prev and
// texture are locals of the stage block written by the fragment generator, so the text compiles
// only inside it.
void WriteCombinerSource(std::ostream& out, int stage, int target, int operand, int source)
{
    out << "(";
    if (operand == 2 || operand == 3)
        out << "vec4(1.0) - ";
    switch (source)
    {
    case 0:
        out << "prev";
        break;
    case 1:
        out << "texture";
        break;
    case 2:
        out << "_glesTextureEnvColor" << stage;
        break;
    case 3:
        out << "v_color";
        break;
    default:
        PrintConsole("Error: Unsupported combiner source %d\n", source);
        out << "vec4(1.0)";
        break;
    }
    out << ")";
    // The swizzle width follows the target, so both sides of the assignment have the same type.
    static const char* const kAlpha[3] = {".aaaa", ".aaa", ".a"};
    static const char* const kColor[3] = {".rgba", ".rgb", ".a"};
    if (target < 0 || target > 2)
        return;
    if (operand == 1 || operand == 3)
        out << kAlpha[target];
    else if (operand == 0 || operand == 2)
        out << kColor[target];
}

void WriteCombinerStatement(std::ostream& out, int stage, unsigned combinerWord, int target)
{
    static const char* const kTargets[3] = {"", ".rgb", ".a"};
    static const char* const kWhite[3] = {"vec4", "vec3", "float"};
    // The target indexes the tables here, so it is clamped first.
    const int t = std::clamp(target, 0, 2);
    const DecodedTextureCombiner c = DecodeTextureCombiner(combinerWord);
    out << "        color" << kTargets[t] << " = ";
    auto source = [&](int i, int swizzleTarget) {
        WriteCombinerSource(out, stage, swizzleTarget, c.operands[i], c.sources[i]);
    };
    switch (c.operation)
    {
    case kCombinerReplace:
        source(0, t);
        break;
    case kCombinerModulate:
        source(0, t);
        out << " * ";
        source(1, t);
        break;
    // The brackets matter because a scale may follow: (a + b) * float(2.0) must scale the whole
    // sum. Modulate needs none, being a pure product.
    case kCombinerAdd:
        out << "(";
        source(0, t);
        out << " + ";
        source(1, t);
        out << ")";
        break;
    case kCombinerSubtract:
        out << "(";
        source(0, t);
        out << " - ";
        source(1, t);
        out << ")";
        break;
    // mix(a, b, f) returns a at f = 0, so source 1 goes first to give source0 * f + source1 * (1 -
    // f).
    case kCombinerLerp:
        out << "mix(";
        source(1, t);
        out << ", ";
        source(0, t);
        out << ", ";
        // the blend factor is a scalar: always the alpha swizzle
        source(2, 2);
        out << ")";
        break;
    case kCombinerMultiplyAdd:
        out << "(";
        source(0, t);
        out << " * ";
        source(2, t);
        out << " + ";
        source(1, t);
        out << ")";
        break;
    default:
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Error: Unknown combiner operation %d\n", c.operation);
        LogMessage(message, 0, "", 0, kLogError, 0);
        out << kWhite[t] << "(1.0)";
        break;
    }
    }
    if (c.scale != 1)
        out << " * float(" << c.scale << ".0)";
    out << ";\n";
}

void GenerateFixedFunctionFragmentShader(std::string& out, const FixedFunctionKeyGLES& key, int featureLevel)
{
    std::ostringstream s;
    const bool glsl3 = featureLevel >= 300;
    const char* const V = glsl3 ? "in " : "varying ";
    const int stages = StageCount(key);
    const bool fog = key.fogMode != 0;
    const bool alphaTest = AlphaTestWritten(key);

    if (glsl3)
        s << "#version " << featureLevel << " es\n";
    s << V << "lowp vec4 v_color;\n";
    if (alphaTest)
        s << "uniform lowp float _glesAlphaTestReference;\n";
    if (fog)
        s << V << "lowp vec4 _glesFogColorPreMul;\n" << V << "lowp vec4 _glesFogVar;\n";
    for (int i = 0; i < stages; ++i)
    {
        if (IsCubeStage(key, i))
            s << V << "highp vec3 v_texCoord" << i << ";\n"
              << "uniform samplerCube u_sampler" << i << ";\n";
        else
            s << V << "mediump vec2 v_texCoord" << i << ";\n"
              << "uniform sampler2D u_sampler" << i << ";\n";
        s << "uniform lowp vec4 _glesTextureEnvColor" << i << ";\n";
    }
    if (glsl3)
        s << "out lowp vec4 _glesFragColor;\n";

    s << "\nvoid main()\n"
         "{\n"
         "    lowp vec4 color = v_color;\n";
    // Each stage has its own braces because texture and prev are declared anew each time. In ES 3
    // the local also hides the texture() function, which the next stage must be able to call; the
    // initialiser still reaches it, as the local's scope starts only after it.
    for (int i = 0; i < stages; ++i)
    {
        const char* sampler = glsl3 ? "texture" : (IsCubeStage(key, i) ? "textureCube" : "texture2D");
        s << "    {\n        /* Combiner " << i << " */\n";
        s << "        lowp vec4 texture = " << sampler << "(u_sampler" << i << ", v_texCoord" << i << ");\n";
        // A copy taken before color is written: with separate colour and alpha words, the alpha
        // statement must still see the previous stage's result, not the rgb just stored.
        s << "        lowp vec4 prev = " << (i == 0 ? "v_color" : "color") << ";\n";
        // Equal words give one assignment to the whole vector in place of two partial ones.
        if (key.combinerColor[i] == key.combinerAlpha[i])
        {
            WriteCombinerStatement(s, i, key.combinerColor[i], 0);
        }
        else
        {
            WriteCombinerStatement(s, i, key.combinerColor[i], 1);
            WriteCombinerStatement(s, i, key.combinerAlpha[i], 2);
        }
        s << "    }\n";
    }

    const char* const output = glsl3 ? "_glesFragColor" : "gl_FragColor";
    if (fog)
        s << "    " << output << " = color * _glesFogVar + _glesFogColorPreMul;\n";
    else
        s << "    " << output << " = color;\n";

    // The test reads color.a, and discard drops the fragment even though the output has already
    // been written.
    if (alphaTest)
    {
        if (key.alphaFunc == 1)
        {
            s << "        discard;\n";
        }
        else
        {
            // the comparison that fails the test
            static const char* const kFails[8] = {"", "", ">=", "!=", ">", "<=", "==", "<"};
            // The table holds the inverse of each function: function 5 writes <=, so an alpha of
            // 0.3 against a reference of 0.5 is discarded and 0.6 is kept.
            if (key.alphaFunc < 8)
                s << "    if (color.a " << kFails[key.alphaFunc] << "_glesAlphaTestReference)\n"
                  << "        discard;\n";
        }
    }
    s << "}\n";
    out = s.str();
}
