/*
 * Turns a fixed-function key into Metal source text for a vertex program, a fragment program or
 * both. The vertex text transforms position and texture coordinates, lights the vertex and works
 * out fog; the fragment text runs the combiners over the passed-on colour, then applies fog and
 * the alpha test. The two parts meet in the key and in the names and types of the passed-on
 * members, so both ask the same helpers which units are used and how wide their coordinates are.
 * An unsupported combiner operation or source is logged and written as ones, which keeps the text
 * well formed.
 */
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunctionGenerator.h"

#include "Runtime/GraphicsDevice/Metal/MetalFixedFunction.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>

namespace
{
const char* const kMetalHeader = "#include <metal_stdlib>\n"
                                 "using namespace metal;\n";

// The key's count is a byte and could exceed the four combiner words a key holds; loops over units
// take their bound from here so they stay inside those arrays.
int UnitCountOf(const MetalFixedFunctionKey& key)
{
    return std::min<int>(key.unitCount, kMetalFFMaxUnits);
}

bool IsCubeUnit(const MetalFixedFunctionKey& key, int unit)
{
    return (key.cubeMask >> unit) & 1u;
}

// Vertex input, vertex output and fragment input all take a unit's type from here, since a
// coordinate passed between the stages must have one type on both sides.
const char* CoordType(const MetalFixedFunctionKey& key, int unit)
{
    return IsCubeUnit(key, unit) ? "float3" : "float2";
}

// The arguments an operation reads; 0 for an unsupported one.
int ArgumentCount(int operation)
{
    // These counts must agree with the arguments AppendMetalCombinerStatement writes. Were one too
    // low, a statement could name "texture" in a block that never declared it, and the text would
    // not compile.
    switch (operation)
    {
    case kCombinerReplace:
        return 1;
    case kCombinerModulate:
    case kCombinerAdd:
    case kCombinerSubtract:
        return 2;
    case kCombinerLerp:
    case kCombinerMultiplyAdd:
        return 3;
    default:
        return 0;
    }
}

// Looks just at the sources the operation reads: a replace whose second source is 1 does not
// sample, because that slot is never written into the text.
bool CombinerSamplesTexture(uint32_t word)
{
    const DecodedTextureCombiner c = DecodeTextureCombiner(word);
    const int arguments = ArgumentCount(c.operation);
    for (int i = 0; i < arguments; ++i)
        if (c.sources[i] == 1)
            return true;
    return false;
}

void AppendInt(std::string& s, int value)
{
    s += std::to_string(value);
}

// The members' offsets are not part of the text. Type and order alone place each member, so the
// table must list them such that Metal's own layout rules arrive at the offsets the constants are
// written to.
void AppendUniformStruct(std::string& s, const char* name, const MetalFixedFunctionMember* members, int count)
{
    s += "struct ";
    s += name;
    s += "\n{\n";
    for (int i = 0; i < count; ++i)
    {
        s += '\t';
        s += members[i].type;
        s += '\t';
        s += members[i].name;
        s += ";\n";
    }
    s += "};\n";
}

// The signatures use LightSourceParameters and MaterialParameters, so those two structures must
// already be in the text.
void AppendLightingFunctions(std::string& s, bool separateSpecular)
{
    s += "float3 direction(float4 from, float4 to);\n"
         "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat);\n"
         "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n"
         "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n"
         "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n";
    // Subtracts homogeneous points without dividing by w. From (1, 2, 3, 1) to (4, 6, 3, 1) gives
    // (3, 4, 0); a target with w 0 gives its own xyz scaled by from.w.
    s += "float3 direction(float4 from, float4 to)\n"
         "{\n"
         "\treturn (to.xyz * from.w - from.xyz * to.w);\n"
         "}\n\n";
    s += "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat)\n"
         "{\n"
         "\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
         "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n";
    // The half vector takes the viewer to be along +z in eye space instead of using the vertex's
    // real view direction. The NdotL test keeps highlights off surfaces turned away from the
    // light.
    if (separateSpecular)
        s += "\tif (NdotL > 0.0)\n"
             "\t{\n"
             "\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n"
             "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
             "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n"
             "    }\n";
    s += "\treturn color;\n"
         "}\n\n";
    // The stored position already is the direction to the light and is used without normalizing,
    // so it must arrive with unit length.
    s += "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n"
         "{\n"
         "    float3 dirToLight = light.position.xyz;\n"
         "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
         "}\n\n";
    // Shared by the point and spot helpers, which must name their parameters eyePosition and
    // light. The squared distance is taken before dirToLight is normalized: for (3, 4, 0) it is
    // 25, and with atten.z at 0.04 att becomes 1 / (1 + 1) = 0.5.
    const char* const distance = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                                 "    float distSqr = dot(dirToLight, dirToLight);\n"
                                 "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                 "    dirToLight *= rsqrt(distSqr);\n";
    s += "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
         "{\n";
    s += distance;
    s += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
         "}\n\n";
    s += "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
         "{\n";
    s += distance;
    // atten.x is the cosine at which the cone's light reaches zero and atten.y the slope from
    // there: with 0.5 and 4, a rho of 0.6 gives 0.4, and 0.75 or more gives full light.
    s += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
         "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
         "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
         "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n"
         "}\n";
}

// Used for the vertex output and the fragment input alike, so that the fog members match by name
// and type between separately compiled stages.
void AppendFogMembers(std::string& s)
{
    s += "    float4 fogColorPreMul;\n"
         "    float4 fogVar;\n";
}

// With lighting on, the vertex colour matters just when it replaces a material colour. With
// lighting off it is the output colour itself.
bool VertexColorNeeded(const MetalFixedFunctionKey& key)
{
    const uint8_t fromColor = kMetalFFColorMaterialEmission | kMetalFFColorMaterialAmbientDiffuse;
    return !(key.flags & kMetalFFLighting) || (key.flags & fromColor) != 0;
}

// Input numbers on the engine's side, not Metal attribute indices; texture coordinate i is input 4
// + i. FixedFunctionAttributeInputs maps one to the other.
enum
{
    kMtlInputPosition = 0,
    kMtlInputColor = 1,
    kMtlInputNormal = 2,
    kMtlInputTexCoord0 = 4,
};

// Reads nothing of the alpha test, which lets keys that differ only there share a vertex program.
// Reading a further key field here means the vertex cache has to tell keys apart by it too.
void AppendVertexPart(std::string& s, const MetalFixedFunctionKey& key)
{
    const int units = UnitCountOf(key);
    const bool lighting = (key.flags & kMetalFFLighting) != 0;
    const bool emissionFromColor = (key.flags & kMetalFFColorMaterialEmission) != 0;
    const bool ambientDiffuseFromColor = (key.flags & kMetalFFColorMaterialAmbientDiffuse) != 0;
    const bool colorNeeded = VertexColorNeeded(key);
    const bool colorUnbound = (key.flags & kMetalFFVertexColorUnbound) != 0;
    const bool normals = (key.flags & kMetalFFNormals) != 0;
    const bool fog = key.fogMode > 0;

    // 1. inputs, numbered consecutively
    int inputs[12];
    // Position is written by hand as attribute 0, which relies on it being the first entry; the
    // loop therefore starts at 1. The index in this array is the attribute number.
    const int attributes = FixedFunctionAttributeInputs(key, inputs);
    s += "struct ffpMtlVProgInput\n"
         "{\n"
         "\tfloat4\tpos [[attribute(0)]];\n";
    for (int attribute = 1; attribute < attributes; ++attribute)
    {
        const int input = inputs[attribute];
        if (input == kMtlInputColor)
        {
            s += "\tfloat4 color";
        }
        else if (input == kMtlInputNormal)
        {
            s += "\tfloat3 normal";
        }
        else
        {
            s += '\t';
            s += CoordType(key, input - kMtlInputTexCoord0);
            s += " texcoord";
            AppendInt(s, input - kMtlInputTexCoord0);
        }
        s += " [[attribute(";
        AppendInt(s, attribute);
        s += ")]];\n";
    }
    s += "};\n";

    // 2. outputs
    s += "struct ffpMtlVProgOutput\n"
         "{\n"
         "\tfloat4\tscreen_pos [[position]];\n"
         "\tfloat4\tv_color;\n";
    for (int i = 0; i < units; ++i)
    {
        // An unused unit gets no coordinate in either structure, and step 7 skips it by the same
        // test. The three have to agree, or the entry would name a member that does not exist.
        if (!IsFixedFunctionUnitUsed(key, i))
            continue;
        s += '\t';
        s += CoordType(key, i);
        s += " texcoord";
        AppendInt(s, i);
        s += ";\n";
    }
    if (fog)
        AppendFogMembers(s);
    s += "\tfloat\tpoint_sz [[point_size]];\n"
         "};\n\n";

    // 3. the lighting helpers' argument types
    s += "struct LightSourceParameters\n"
         "{\n"
         "\tfloat4\tdiffuse;\n"
         "\tfloat4\tposition;\n"
         "\tfloat4\tatten;\n"
         "\tfloat3\tspotDirection;\n"
         "};\n";
    s += "struct MaterialParameters\n"
         "{\n"
         "\tfloat4\tdiffuse;\n"
         "\tfloat4\tspecular;\n"
         "\tfloat\tshininess;\n"
         "};\n\n";

    // 4. the lighting helpers
    if (lighting)
        AppendLightingFunctions(s, (key.flags & kMetalFFSeparateSpecular) != 0);

    // 5. the constant block
    int memberCount = 0;
    const MetalFixedFunctionMember* members = FixedFunctionVertexMembers(&memberCount);
    AppendUniformStruct(s, "ffpMtlVProgUniform", members, memberCount);

    // 6. the entry
    s += "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& "
         "mtl_u [[buffer(0)]])\n"
         "{\n"
         "\tffpMtlVProgOutput mtl_o;\n"
         "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n"
         "\tmtl_o.point_sz = 1.0f;\n";

    // 7. texture coordinates: a cube unit's pass through untransformed
    for (int i = 0; i < units; ++i)
    {
        if (!IsFixedFunctionUnitUsed(key, i))
            continue;
        s += "\tmtl_o.texcoord";
        AppendInt(s, i);
        s += " = mtl_i.texcoord";
        AppendInt(s, i);
        if (IsCubeUnit(key, i))
        {
            s += ";\n";
            continue;
        }
        s += " * mtl_u.textureST";
        AppendInt(s, i);
        s += ".xy + mtl_u.textureST";
        AppendInt(s, i);
        s += ".zw;\n";
    }

    // 8. the vertex colour, or the constant colour when the mesh has none bound
    if (colorNeeded)
        s += colorUnbound ? "\tfloat4 vertexColor = mtl_u.ff_color;\n" : "\tfloat4 vertexColor = mtl_i.color;\n";

    // 9. lighting
    if (lighting)
    {
        const char* const emission = emissionFromColor ? "vertexColor" : "mtl_u.mat_emission";
        const char* const ambient = ambientDiffuseFromColor ? "vertexColor" : "mtl_u.mat_ambient";
        const char* const diffuse = ambientDiffuseFromColor ? "vertexColor" : "mtl_u.mat_diffuse";
        // Emission plus ambient is the base that each light adds to. It is also the whole result
        // when there are no lights or no normals.
        s += "\tfloat3 color = ";
        s += emission;
        s += ".rgb + ";
        s += ambient;
        s += ".rgb * mtl_u.lightmodel_ambient.rgb;\n";
        const int lights = std::min<int>(key.lightCount, kMetalFFMaxLights);
        // without normals there is nothing to light
        if (lights > 0 && normals)
        {
            s += "\tMaterialParameters mat;\n"
                 "\tmat.diffuse = ";
            s += diffuse;
            // The w of 0 keeps any translation in the matrix out of the normal.
            s += ";\n"
                 "\tmat.specular = mtl_u.mat_specular;\n"
                 "\tmat.shininess = mtl_u.mat_shininess.x;\n"
                 "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
            // Spot and point calls name eyePosition, so the flag may be set only if each light's
            // type is 1; otherwise the text would use an undeclared variable.
            if (!(key.flags & kMetalFFAllLightsDirectional))
                s += "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";
            for (int i = 0; i < lights; ++i)
            {
                const std::string light = "light" + std::to_string(i);
                s += "\tLightSourceParameters " + light + ";\n";
                s += "\t" + light + ".diffuse = mtl_u." + light + "Diffuse;\n";
                s += "\t" + light + ".position = mtl_u." + light + "Position;\n";
                s += "\t" + light + ".spotDirection = mtl_u." + light + "SpotDirection.xyz;\n";
                s += "\t" + light + ".atten = mtl_u." + light + "Atten;\n";
                // Four bits a light: with lightTypes 0x21, light 0 reads 1 and is directional,
                // light 1 reads 2 and becomes a point light, as does any value above 1.
                const uint32_t type = (key.lightTypes >> (4 * i)) & 0xFu;
                if (type == 0)
                    s += "\tcolor += computeSpotLight(" + light + ", eyePosition, eyeNormal, mat);\n";
                else if (type == 1)
                    s += "\tcolor += computeDirLight(" + light + ", eyeNormal, mat);\n";
                else
                    s += "\tcolor += computePointLight(" + light + ", eyePosition, eyeNormal, mat);\n";
            }
        }
        // Lights leave alpha alone: it comes from the material's diffuse colour or from the vertex
        // colour standing in for it. Each light's share was clamped to 0..1, but their sum is not.
        s += "    float alpha = ";
        s += diffuse;
        s += ".a;\n"
             "    mtl_o.v_color = float4(color, alpha);\n";
    }
    else
    {
        s += "    mtl_o.v_color = vertexColor;\n";
    }

    // 10. fog factor and the fog colour it leaves, for the fragment to add
    const char* const exponential = "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
    bool fogWritten = true;
    switch (key.fogMode)
    {
    // Squares the scaled depth before the exponential: fogParams.x of 0.1 at depth 20 gives 2,
    // squared 4, so the factor is 1/16. The depth is clip-space z, before the division by w.
    case 3:
        s += "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n"
             "\t_patchFog = _patchFog * _patchFog;\n";
        s += exponential;
        break;
    case 2:
        s += "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n";
        s += exponential;
        break;
    case 1:
        // A straight line in depth: with fogParams.z at -0.01 and w at 1, depth 25 gives 0.75. The
        // clamp holds it at 1 before the fog starts and at 0 beyond its end.
        s += "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n";
        break;
    default:
        fogWritten = false;
        break;
    }
    // Setting the factor's alpha to 1 must come before the product: it makes fogColorPreMul.a 0,
    // so fog leaves the fragment's alpha unchanged for the alpha test. For red, a factor of 0.75
    // and a fog colour of 0.4 pass on 0.1.
    if (fogWritten)
        s += "\tmtl_o.fogVar.a = 1.0;\n"
             "\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";

    // 11.
    s += "\treturn mtl_o;\n"
         "};\n";
}

// Reads no lighting flags or light data, so keys differing only in lighting can share the result.
// Of the fog mode it uses just on or off; the three modes give the same text.
void AppendFragmentPart(std::string& s, const MetalFixedFunctionKey& key)
{
    const int units = UnitCountOf(key);
    const bool fog = key.fogMode > 0;

    // 1. what the vertex program passes on
    s += "struct ffpMtlFShaderInput\n"
         "{\n"
         "\tfloat4 v_color;\n";
    for (int i = 0; i < units; ++i)
    {
        if (!IsFixedFunctionUnitUsed(key, i))
            continue;
        s += '\t';
        s += CoordType(key, i);
        s += " texcoord";
        AppendInt(s, i);
        s += ";\n";
    }
    if (fog)
        AppendFogMembers(s);
    s += "};\n";

    // 2, 3.
    s += "struct ffpMtlFShaderOutput\n"
         "{\n"
         "\tfloat4 fragData0 [[color(0)]];\n"
         "};\n";
    int memberCount = 0;
    const MetalFixedFunctionMember* members = FixedFunctionFragmentMembers(&memberCount);
    AppendUniformStruct(s, "ffpMtlFShaderUniform", members, memberCount);

    // 4. the entry: every unit has its texture and sampler, used or not
    s += "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n"
         "\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    for (int i = 0; i < units; ++i)
    {
        const std::string index = std::to_string(i);
        s += IsCubeUnit(key, i) ? "\ttexturecube<float>" : "\ttexture2d<float>";
        // Texture and sampler indices equal the unit number, with no closing of gaps as for vertex
        // attributes. Each line ends in a comma, so the constant block has to follow as the last
        // parameter.
        s += " tex" + index + " [[texture(" + index + ")]], sampler smp" + index + " [[sampler(" + index + ")]],\n";
    }
    // Starting from the vertex colour means that a key without units passes it straight on to fog
    // and the alpha test.
    s += "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n"
         ")\n"
         "{\n"
         "\tffpMtlFShaderOutput mtl_o;\n"
         "    float4 color = mtl_i.v_color;\n";

    // 5. the combiners
    for (int i = 0; i < units; ++i)
    {
        const std::string index = std::to_string(i);
        s += "    {\n        /* Combiner " + index + " */\n";
        if (IsFixedFunctionUnitUsed(key, i))
            s += "\t\tfloat4 texture = tex" + index + ".sample(smp" + index + ", mtl_i.texcoord" + index + ");\n";
        // prev holds the previous stage's result, or the vertex colour for the first stage, which
        // has none before it.
        s += i == 0 ? "\t\tfloat4 prev = mtl_i.v_color;\n" : "\t\tfloat4 prev = color;\n";
        s += "\t\t(void)prev;\n";
        // Equal words need a single four-channel statement. Otherwise colour and alpha are written
        // separately, both reading prev, so neither sees the other's result.
        if (key.combinerColor[i] == key.combinerAlpha[i])
        {
            AppendMetalCombinerStatement(s, i, key.combinerColor[i], kMetalCombineRGBA);
        }
        else
        {
            AppendMetalCombinerStatement(s, i, key.combinerColor[i], kMetalCombineRGB);
            AppendMetalCombinerStatement(s, i, key.combinerAlpha[i], kMetalCombineAlpha);
        }
        s += "    }\n";
    }

    // 6. fog before the alpha test
    if (fog)
        s += "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";

    // 7. the comparison that fails the test discards
    static const char* const kFails[8] = {"", "", " >= ", " != ", " > ", " <= ", " == ", " < "};
    // No fragment passes this function, so the discard is written without a condition. Values 0
    // and 8 match neither branch and write no test.
    if (key.alphaTest == 1)
    {
        s += "        discard_fragment();\n";
    }
    else if (key.alphaTest >= 2 && key.alphaTest <= 7)
    {
        s += "    if(color.a";
        s += kFails[key.alphaTest];
        s += "mtl_u.alphaTestReference.a)\n"
             "        discard_fragment();\n";
    }

    // 8.
    s += "\tmtl_o.fragData0 = color;\n"
         "\treturn mtl_o;\n"
         "};\n";
}
} // namespace

// Fills inputs so that entry a names the input feeding attribute a, and returns how many there
// are; at most seven of the twelve are used. A lit key with normals, no colour material and only
// unit 1 sampled gives 0, 2, 5, so texcoord1 becomes attribute 2.
int FixedFunctionAttributeInputs(const MetalFixedFunctionKey& key, int inputs[12])
{
    int count = 0;
    inputs[count++] = kMtlInputPosition;
    if (VertexColorNeeded(key) && !(key.flags & kMetalFFVertexColorUnbound))
        inputs[count++] = kMtlInputColor;
    if (key.flags & kMetalFFNormals)
        inputs[count++] = kMtlInputNormal;
    for (int i = 0; i < UnitCountOf(key); ++i)
        if (IsFixedFunctionUnitUsed(key, i))
            inputs[count++] = kMtlInputTexCoord0 + i;
    return count;
}

// A unit counts as used if either its colour or its alpha word samples the texture. Units past the
// key's count are unused, whatever their words hold.
bool IsFixedFunctionUnitUsed(const MetalFixedFunctionKey& key, int unit)
{
    if (unit < 0 || unit >= UnitCountOf(key))
        return false;
    return CombinerSamplesTexture(key.combinerColor[unit]) || CombinerSamplesTexture(key.combinerAlpha[unit]);
}

// Writes one operand as a parenthesized value and a swizzle. Source 1 with operand 3 and the RGB
// target gives "(float4(1.0) - texture).aaa"; without the parentheses the swizzle would bind to
// texture alone.
void AppendMetalCombinerArgument(std::string& out, int unit, int source, int operand, MetalCombinerTarget swizzleTarget)
{
    out += '(';
    if (operand == 2 || operand == 3)
        out += "float4(1.0) - ";
    switch (source)
    {
    case 0:
        out += "prev";
        break;
    case 1:
        out += "texture";
        break;
    case 2:
        out += "mtl_u.textureEnvColor";
        AppendInt(out, unit);
        break;
    case 3:
        out += "mtl_i.v_color";
        break;
    default:
        // The constant written in place of the source lets the rest of the program still compile.
        PrintConsole("Error: Unsupported combiner source %d\n", source);
        out += "float4(1.0)";
        break;
    }
    out += ')';
    static const char* const kColor[3] = {".rgba", ".rgb", ".a"};
    // Alpha operands repeat the alpha channel to the target's width, so both sides of an operation
    // have equal sizes. For the alpha target both tables hold ".a", making colour and alpha
    // operands equivalent.
    static const char* const kAlpha[3] = {".aaaa", ".aaa", ".a"};
    const bool alpha = operand == 1 || operand == 3;
    const int t = swizzleTarget >= kMetalCombineRGBA && swizzleTarget <= kMetalCombineAlpha ? int(swizzleTarget) : 0;
    out += (alpha ? kAlpha : kColor)[t];
}

// Writes one assignment to the colour, its rgb or its alpha. Sums and differences are
// parenthesized so that the scale appended at the end applies to the whole result; nothing here
// clamps it.
void AppendMetalCombinerStatement(std::string& out, int unit, uint32_t combinerWord, MetalCombinerTarget target)
{
    static const char* const kTargets[3] = {"", ".rgb", ".a"};
    static const char* const kOnes[3] = {"float4", "float3", "float"};
    const int t = target >= kMetalCombineRGBA && target <= kMetalCombineAlpha ? int(target) : 0;
    const DecodedTextureCombiner c = DecodeTextureCombiner(combinerWord);
    auto argument = [&](int i, MetalCombinerTarget swizzle) {
        AppendMetalCombinerArgument(out, unit, c.sources[i], c.operands[i], swizzle);
    };
    out += "        color";
    out += kTargets[t];
    out += " = ";
    switch (c.operation)
    {
    case kCombinerReplace:
        argument(0, target);
        break;
    case kCombinerModulate:
        argument(0, target);
        out += " * ";
        argument(1, target);
        break;
    case kCombinerAdd:
        out += '(';
        argument(0, target);
        out += " + ";
        argument(1, target);
        out += ')';
        break;
    case kCombinerSubtract:
        out += '(';
        argument(0, target);
        out += " - ";
        argument(1, target);
        out += ')';
        break;
    case kCombinerLerp:
        // Metal's mix returns its first value at factor 0, hence argument 1 goes first: with
        // arguments 1 and 0 and a factor of 0.25 the result is 0.25.
        out += "mix(";
        argument(1, target);
        out += ", ";
        argument(0, target);
        out += ", ";
        // the factor is a scalar whatever the channels
        argument(2, kMetalCombineAlpha);
        out += ')';
        break;
    case kCombinerMultiplyAdd:
        // Argument 2 is the multiplier and argument 1 the addend: 0.5, 0.2 and 0.4 give 0.5 * 0.4
        // + 0.2 = 0.4.
        out += '(';
        argument(0, target);
        out += " * ";
        argument(2, target);
        out += " + ";
        argument(1, target);
        out += ')';
        break;
    default:
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Error: Unknown combiner operation %d\n", c.operation);
        LogMessage(message, 0, __FILE__, __LINE__, kLogError, 0);
        // The constant has as many channels as the target, so the assignment stays valid, and the
        // scale below still applies to it.
        out += kOnes[t];
        out += "(1.0)";
        break;
    }
    }
    if (c.scale != 1)
    {
        out += " * float(";
        AppendInt(out, c.scale);
        out += ".0)";
    }
    out += ";\n";
}

// Both stages fit in one library because their structures and entries have different names. The
// header text goes in once, ahead of both.
std::string GenerateFixedFunctionMetalShader(const MetalFixedFunctionKey& key)
{
    std::string s = kMetalHeader;
    s += "\n\n/* Vertex Program */\n\n";
    AppendVertexPart(s, key);
    s += "\n\n/* Fragment Shader */\n\n";
    AppendFragmentPart(s, key);
    return s;
}

// Uses the same part as the combined text, so a cached vertex program behaves alike whichever of
// the two it was compiled from.
std::string GenerateFixedFunctionVertexSource(const MetalFixedFunctionKey& key)
{
    std::string s = kMetalHeader;
    AppendVertexPart(s, key);
    return s;
}

// The result may be paired with a vertex program compiled earlier from another text, which works
// because both parts derive the passed-on members from the same key fields.
std::string GenerateFixedFunctionFragmentSource(const MetalFixedFunctionKey& key)
{
    std::string s = kMetalHeader;
    AppendFragmentPart(s, key);
    return s;
}
