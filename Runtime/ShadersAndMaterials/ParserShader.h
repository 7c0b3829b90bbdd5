#pragma once
// The parsed form of one shader text: what the shader-language parser builds and the shader
// construction turns into run-time passes. Render settings are literals or material property
// references (ShaderStateValues.h); the tree owns everything below it.

#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ShaderStateValues.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ShaderErrors;

namespace ShaderLab
{
// Interned tag name id -> interned tag value id (ShaderTagNames.h).
using ParserTagMap = std::map<int32_t, int32_t>;

// Which mesh channel (source) feeds each of the 28 shader inputs (targets): 0 position, 1 colour,
// 2 normal, 3-11 texture coordinates, 12-27 free inputs. Sources: 0 position, 1 normal, 2 colour,
// 3-6 texture coordinates 0-3, 7 tangent.
struct ChannelBindings
{
    static constexpr int kTargetCount = 28;
    int32_t source[kTargetCount];
    uint32_t targetMask = 0;
    uint32_t sourceMask = 0;

    ChannelBindings();
    // Binds source to target. With check set, a pair the fixed inputs cannot take logs
    // "Invalid channel binding (%d to %d)" into errors and binds nothing. Answers whether it bound.
    bool Bind(int sourceChannel, int target, bool check, ShaderErrors* errors);
    // Copies every bound entry of other; both masks gain its bits.
    void Merge(const ChannelBindings& other);
    static bool IsValidBinding(int sourceChannel, int target);
};

struct StencilOpVals
{
    FloatVal pass, fail, zFail, comp;
    StencilOpVals();
};

// The settings in force at one point of the text; a pass is made from the one at its end.
struct ParserShaderState
{
    std::string name;
    FloatVal zTest, zWrite, alphaFunc, alphaRef, shininess, cull, offsetFactor, offsetUnits;
    bool lighting = false;
    FloatVal alphaToMask;
    FloatVal srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    FloatVal blendOp, blendOpAlpha;
    FloatVal colorMask;
    VectorVal color;
    VectorVal diffuse, ambient, specular, emission;
    bool specularHighlights = false;
    StencilOpVals stencilOps, stencilOpsFront, stencilOpsBack;
    FloatVal stencilReadMask, stencilWriteMask, stencilRef;
    FloatVal fogStart, fogEnd, fogDensity;
    VectorVal fogColor;
    int32_t fogMode = -1; // -1: the scene's fog
    int32_t programSetting = -1;
    int32_t colorMaterial = 0;
    ChannelBindings channelBindings;
    ParserTagMap tags;
    int32_t lod = 0;

    // The defaults: less-equal depth test with writes, back faces culled, blending one/zero, all
    // colour channels, fog from the built-in fog values.
    ParserShaderState();
};

// One fixed-function texture stage. Combiner words: bits 0-7 second (multiply-add: third) source,
// 8-15 operation, 16-23 first source, 24-31 scale.
struct ParserTexStage
{
    int32_t textureProperty = -1;
    uint32_t colorCombiner = 0x01010000u;
    uint32_t alphaCombiner = 0x01050004u;
    VectorVal constantColor;
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;
};

enum ParserParamType : int32_t
{
    kParserParamFloat = 0,
    kParserParamInt = 1,
    kParserParamBool = 2,
    kParserParamHalf = 3,
    kParserParamShort = 4,
};

struct ParserVectorParam
{
    std::string name;
    int32_t type = kParserParamFloat;
    int32_t index = 0;
    int32_t dimension = 4;
};

struct ParserMatrixParam
{
    std::string name;
    int32_t type = kParserParamFloat;
    int32_t index = 0;
    int32_t rowCount = 4;
};

struct ParserTextureParam
{
    std::string name;
    int32_t index = 0;
    int32_t samplerIndex = 0;
    int32_t dimension = 0;
};

struct ParserBufferParam
{
    std::string name;
    int32_t index = 0;
};

struct ParserConstantBuffer
{
    std::string name;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserVectorParam> vectorParams;
    int32_t size = 0;
};

struct ParserConstantBufferBinding
{
    std::string name;
    int32_t bindPoint = 0;
};

// One variant of a GPU program: its text for the device, its bindings, keywords and parameters.
struct ParserSubProgram
{
    std::string source;
    ChannelBindings channelBindings;
    ShaderKeywordSet keywords;
    std::vector<ParserVectorParam> vectorParams;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserTextureParam> textureParams;
    std::vector<ParserBufferParam> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserConstantBufferBinding> constantBufferBindings;

    // Clears the keyword bits, then sets each name's (ShaderKeyword::Create).
    void SetKeywords(const std::vector<std::string>& names);
    // Into the last constant buffer when there is one, else the free lists.
    void AddVectorParam(const char* name, int type, int index, int dimension);
    void AddMatrixParam(const char* name, int type, int index, int rowCount);
    // Without an index (-1), the next after the textures declared so far; sampler -1 is the index.
    void AddTextureParam(const char* name, int index, int samplerIndex, int dimension);
    void AddBufferParam(const char* name, int index);
    void AddConstantBuffer(const char* name, int size);
    void AddConstantBufferBinding(const char* name, int bindPoint);
};

// The variants of one program, in source order.
struct ParserProgram
{
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
};

enum ParserPassKind : int32_t
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

struct ParserBasePass
{
    explicit ParserBasePass(int32_t passKind) : kind(passKind) {}
    virtual ~ParserBasePass();
    int32_t kind;
};

// Program slots: 1 "vp", 2 "fp", 3 "gp", 4 "hp", 5 "dp"; slot 0 stays empty.
constexpr int kParserProgramSlotCount = 6;

struct ParserPass : ParserBasePass
{
    explicit ParserPass(const ParserShaderState& stateAtEnd);
    ~ParserPass() override;

    ParserShaderState state;
    std::vector<ParserTexStage> stages;
    ParserProgram* programs[kParserProgramSlotCount] = {};
};

// A reference to the passes of another shader: "<shader name>/<pass name>".
struct ParserUsePass : ParserBasePass
{
    explicit ParserUsePass(std::string reference) : ParserBasePass(kParserPassUse), name(std::move(reference)) {}
    std::string name;
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
    std::string name;        // upper-cased
    std::string textureName; // empty: the default grab texture
    ParserTagMap tags;
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ParserTagMap tags;
    int32_t lod = 0;
};

enum ParserPropertyKind : int32_t
{
    kParserPropColor = 0,
    kParserPropVector = 1,
    kParserPropFloat = 2,
    kParserPropRange = 3,
    kParserPropTexture = 4,
};

enum ParserPropertyFlags : int32_t
{
    kParserPropHideInInspector = 1 << 0,
    kParserPropPerRendererData = 1 << 1,
    kParserPropNoScaleOffset = 1 << 2,
    kParserPropNormal = 1 << 3,
    kParserPropHDR = 1 << 4,
    kParserPropGamma = 1 << 5,
};

struct ParserProperty
{
    std::string name;
    std::string description;
    std::vector<std::string> attributes; // those that are not flags, in source order
    int32_t kind = kParserPropFloat;
    int32_t flags = 0;
    float defaultValue[4] = {}; // range: value, minimum, maximum
    std::string textureDefault;
    int32_t textureDimension = 5;

    // The six flag words (any letter case, "sRGB" for Gamma) become flags, others attributes.
    void SetAttributes(const std::vector<std::string>& words);
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string secondName;
    std::string fallback;
    std::vector<std::pair<std::string, std::string>> dependencies; // {dependency name, shader name}
    std::string customEditor;
    bool noFallback = false;
};

// True when a sub-program's API text does not name the renderer's API ("gles " for renderer 8,
// "opengl" 0, "d3d9" 1, "d3d11" 2, "ps3" 3, "xbox360" 6, "psp2" 12, "ps4" 13, "xboxone" 14);
// false for every other renderer and for a null text.
bool IsRendererExcluded(int rendererType, const char* text);

// The name of the shader parsed last (empty while a parse has not reached it).
const std::string& GetParsedShaderName();
// Puts a saved name back (a dependency parsed in the middle of a build overwrites it).
void SetParsedShaderName(const std::string& name);

} // namespace ShaderLab

// Parses one shader text (a leading UTF-8 byte-order mark is skipped) for a device of the given
// renderer type. Messages, with their lines, go to errors. Null after a syntax error, a scanner
// failure or parser stack exhaustion; no input ends the process.
std::unique_ptr<ShaderLab::ParserShader> ParseShader(const char* text, size_t length, int rendererType,
                                                     ShaderErrors& errors);
