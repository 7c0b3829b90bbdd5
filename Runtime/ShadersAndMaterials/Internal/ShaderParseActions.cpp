/*
 * Turns operands and token texts from the grammar into values on the parse context: the current
 * property, texture stage, shader state or GPU sub-program. Token texts are taken over here: each
 * is used first and then freed or passed on, so a caller must not touch it afterwards. A scalar
 * operand is either a literal, with property id -1, or a property reference, with value 0 and the
 * id of the name. Program actions that find no current sub-program drop their data but still
 * release the text.
 */
#include "Runtime/ShadersAndMaterials/Internal/ShaderParseActions.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/ShadersAndMaterials/Internal/ShaderParseContext.h"

#include <cmath>

namespace ShaderLab
{
int NumberToInt(float number)
{
    // NaN compares false with both bounds below, so it has to be caught before them.
    if (std::isnan(number))
        return 0;
    // The bounds are tested before the cast because converting an out-of-range float to int is
    // undefined. As a float this constant rounds to 2147483648, hence >= rather than >. So 3e9
    // gives INT32_MAX, and -2.7 gives -2.
    if (number >= 2147483647.0f)
        return INT32_MAX;
    if (number <= -2147483648.0f)
        return INT32_MIN;
    return int(number);
}

VectorVal ToVector(const ParseColor& color)
{
    VectorVal vector;
    for (int i = 0; i < 4; ++i)
        vector.val[i] = ToFloat(color.component[i]);
    // A colour from PropertyColor has four components of 0 with id -1, so this id alone names its
    // property.
    vector.ref = color.vectorId;
    return vector;
}

ParseValue PropertyValue(ParseContext* ctx, char* name)
{
    const ParseValue value{0.0f, FastPropertyName(name).index};
    ctx->FreeToken(name);
    return value;
}

ParseColor PropertyColor(ParseContext* ctx, char* name)
{
    ParseColor color{};
    for (ParseValue& component : color.component)
        component = ParseValue{0.0f, -1};
    color.vectorId = FastPropertyName(name).index;
    ctx->FreeToken(name);
    return color;
}

std::string UpperCaseToken(ParseContext* ctx, char* text)
{
    std::string upper(text);
    ctx->FreeToken(text);
    // Maps ASCII letters only, whatever the locale: "one_2" becomes "ONE_2".
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

void SetVectorProperty(ParseContext* ctx, int kind, const float value[4])
{
    ctx->property.kind = kind;
    for (int i = 0; i < 4; ++i)
        ctx->property.defaultValue[i] = value[i];
}

void SetFloatProperty(ParseContext* ctx, float value)
{
    ctx->property.kind = kParserPropFloat;
    // Only slot 0 is written; the other three keep what they held.
    ctx->property.defaultValue[0] = value;
}

void SetRangeProperty(ParseContext* ctx, float value, float minimum, float maximum)
{
    ctx->property.kind = kParserPropRange;
    // The three numbers share the default's slots: a range of 0 to 1 with default 0.5 is stored as
    // 0.5, 0, 1. The value is not clamped here.
    ctx->property.defaultValue[0] = value;
    ctx->property.defaultValue[1] = minimum;
    ctx->property.defaultValue[2] = maximum;
}

void SetTextureProperty(ParseContext* ctx, int dimension, char* defaultName)
{
    ctx->property.kind = kParserPropTexture;
    ctx->property.textureDimension = dimension;
    ctx->property.textureDefault = defaultName;
    ctx->FreeToken(defaultName);
}

void WarnTexGen(ParseContext* ctx)
{
    ctx->AddWarning("Fixed function TexGen used; it doesn't do anything now");
}

void WarnTextureMatrix(ParseContext* ctx, char* name)
{
    ctx->AddWarning(FormatString("Fixed function texture matrix '%s' used; they don't do anything now", name));
    ctx->FreeToken(name);
}

void SetFallback(ParseContext* ctx, char* name)
{
    ctx->shader->fallback = name;
    ctx->FreeToken(name);
}

void AddDependency(ParseContext* ctx, char* name, char* shaderName)
{
    ctx->shader->dependencies.emplace_back(name, shaderName);
    ctx->FreeToken(shaderName);
    ctx->FreeToken(name);
}

void SetBlend(ParserShaderState& state, ParseValue src, ParseValue dst, ParseValue srcAlpha, ParseValue dstAlpha)
{
    state.srcBlend = ToFloat(src);
    state.dstBlend = ToFloat(dst);
    state.srcBlendAlpha = ToFloat(srcAlpha);
    state.dstBlendAlpha = ToFloat(dstAlpha);
}

void SetBlendOff(ParserShaderState& state)
{
    // Colour and alpha get the same factors, and as literals they carry id -1, so no property
    // drives them.
    state.srcBlend = state.srcBlendAlpha = Literal(1.0f);
    state.dstBlend = state.dstBlendAlpha = Literal(0.0f);
}

StencilOpVals& StencilGroup(ParserShaderState& state, int group)
{
    // Every value other than 1 and 2 falls to the shared set, so no group is rejected.
    return group == 1 ? state.stencilOpsFront : group == 2 ? state.stencilOpsBack : state.stencilOps;
}

void BeginTextureStage(ParseContext* ctx, char* textureName)
{
    // Starts from a fresh stage, so nothing set for the previous one carries over.
    ctx->stage = ParserTexStage();
    ctx->stage.textureProperty = FastPropertyName(textureName).index;
    ctx->FreeToken(textureName);
}

void SetStageMatrix(ParseContext* ctx, char* name)
{
    if (std::string_view(name) == "orvex_LightmapMatrix")
    {
        ctx->stage.usesLightmapMatrix = true;
        ctx->FreeToken(name);
        return;
    }
    // WarnTextureMatrix frees the token itself, so freeing it here as well would release it twice.
    WarnTextureMatrix(ctx, name);
}

unsigned int Combiner(int scale, int firstSource, int operation, int secondSource)
{
    // Packs one byte per field with the scale on top: 2, 1, 3, 4 gives 0x02010304. Nothing is
    // masked, so each argument must stay within 0 to 255 or it corrupts the packed value.
    return (unsigned(scale) << 24) | (unsigned(firstSource) << 16) | (unsigned(operation) << 8) | unsigned(secondSource);
}

void WarnRemovedCombiner(ParseContext* ctx, const char* form)
{
    ctx->AddWarning(FormatString("Support for SetTexture combiner %s has been removed", form));
}

void SetProgramSource(ParseContext* ctx, char* text)
{
    if (ParserSubProgram* sub = ctx->SubProgramOrNull())
        sub->source = text;
    ctx->FreeToken(text);
}

void BindProgramChannel(ParseContext* ctx, char* sourceName, int target)
{
    // With a sub-program the token is handed to BindChannel and not freed here; only the other
    // branch frees it.
    if (ParserSubProgram* sub = ctx->SubProgramOrNull())
        ctx->BindChannel(sourceName, target, false, sub->channelBindings);
    else
        ctx->FreeToken(sourceName);
}

void SetProgramKeywords(ParseContext* ctx)
{
    if (ParserSubProgram* sub = ctx->SubProgramOrNull())
        sub->SetKeywords(ctx->words);
    // Cleared even when no sub-program took them, so these words cannot end up in the next keyword
    // list.
    ctx->words.clear();
}

void AddVector(ParseContext* ctx, int type, float index, char* name, float dimension)
{
    // The numbers arrive as floats: index 3.0 and dimension 4.0 become 3 and 4, and values beyond
    // the int range saturate.
    if (ParserSubProgram* sub = ctx->SubProgramOrNull())
        sub->AddVectorParam(name, type, NumberToInt(index), NumberToInt(dimension));
    ctx->FreeToken(name);
}

void AddMatrix(ParseContext* ctx, int type, float index, char* name, float rowCount)
{
    if (ParserSubProgram* sub = ctx->SubProgramOrNull())
        sub->AddMatrixParam(name, type, NumberToInt(index), NumberToInt(rowCount));
    ctx->FreeToken(name);
}

void AddTexture(ParseContext* ctx, int index, char* name, int dimension, int samplerIndex)
{
    // The callee takes the sampler before the dimension, the reverse of this signature; both are
    // ints, so a swap would compile unnoticed.
    if (ParserSubProgram* sub = ctx->SubProgramOrNull())
        sub->AddTextureParam(name, index, samplerIndex, dimension);
    ctx->FreeToken(name);
}

void AddConstantBuffer(ParseContext* ctx, char* name, float size)
{
    if (ParserSubProgram* sub = ctx->SubProgramOrNull())
        sub->AddConstantBuffer(name, NumberToInt(size));
    ctx->FreeToken(name);
}

void AddConstantBufferBinding(ParseContext* ctx, char* name, float bindPoint)
{
    if (ParserSubProgram* sub = ctx->SubProgramOrNull())
        sub->AddConstantBufferBinding(name, NumberToInt(bindPoint));
    ctx->FreeToken(name);
}

void AddBuffer(ParseContext* ctx, float index, char* name)
{
    if (ParserSubProgram* sub = ctx->SubProgramOrNull())
        sub->AddBufferParam(name, NumberToInt(index));
    ctx->FreeToken(name);
}

} // namespace ShaderLab
