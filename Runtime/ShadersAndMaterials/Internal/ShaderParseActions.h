#pragma once
// What the grammar's actions call beyond the parse context's own steps: operand conversion,
// property defaults, texture-stage combiners and GPU-program parameters. Token texts passed in
// are freed here.

#include "Runtime/ShadersAndMaterials/Internal/ShaderParseValues.h"
#include "Runtime/ShadersAndMaterials/ShaderStateValues.h"

#include <string>

namespace ShaderLab
{
struct ParseContext;
struct ParserShaderState;
struct StencilOpVals;

// Truncates toward zero, saturating at the int32 range (NaN gives 0).
int NumberToInt(float number);
inline FloatVal ToFloat(ParseValue value)
{
    return FloatVal{value.value, value.propertyId};
}
inline FloatVal Literal(float value)
{
    return FloatVal{value, -1};
}
VectorVal ToVector(const ParseColor& color);
// {0, property id of the name}.
ParseValue PropertyValue(ParseContext* ctx, char* name);
// Components 0; the whole vector from the named property.
ParseColor PropertyColor(ParseContext* ctx, char* name);
std::string UpperCaseToken(ParseContext* ctx, char* text);

void SetVectorProperty(ParseContext* ctx, int kind, const float value[4]);
void SetFloatProperty(ParseContext* ctx, float value);
void SetRangeProperty(ParseContext* ctx, float value, float minimum, float maximum);
void SetTextureProperty(ParseContext* ctx, int dimension, char* defaultName);
void WarnTexGen(ParseContext* ctx);
void WarnTextureMatrix(ParseContext* ctx, char* name);

void SetFallback(ParseContext* ctx, char* name);
void AddDependency(ParseContext* ctx, char* name, char* shaderName);

void SetBlend(ParserShaderState& state, ParseValue src, ParseValue dst, ParseValue srcAlpha, ParseValue dstAlpha);
void SetBlendOff(ParserShaderState& state);
// Group 0 both faces, 1 front, 2 back.
StencilOpVals& StencilGroup(ParserShaderState& state, int group);

void BeginTextureStage(ParseContext* ctx, char* textureName);
void SetStageMatrix(ParseContext* ctx, char* name);
unsigned int Combiner(int scale, int firstSource, int operation, int secondSource);
// "Support for SetTexture combiner %s has been removed".
void WarnRemovedCombiner(ParseContext* ctx, const char* form);

void SetProgramSource(ParseContext* ctx, char* text);
void BindProgramChannel(ParseContext* ctx, char* sourceName, int target);
void SetProgramKeywords(ParseContext* ctx);
void AddVector(ParseContext* ctx, int type, float index, char* name, float dimension);
void AddMatrix(ParseContext* ctx, int type, float index, char* name, float rowCount);
void AddTexture(ParseContext* ctx, int index, char* name, int dimension, int samplerIndex);
void AddConstantBuffer(ParseContext* ctx, char* name, float size);
void AddConstantBufferBinding(ParseContext* ctx, char* name, float bindPoint);
void AddBuffer(ParseContext* ctx, float index, char* name);

} // namespace ShaderLab
