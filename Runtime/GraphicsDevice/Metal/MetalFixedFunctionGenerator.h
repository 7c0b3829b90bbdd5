#pragma once
// Metal shading language text of the programs that stand in for the fixed-function pipeline.
// The same key always gives the same text, byte for byte; the text reads the constant layouts
// of MetalFixedFunction.h, whose member lists it declares.

#include <cstdint>
#include <string>

struct MetalFixedFunctionKey;

// Both programs in one text (one library for the two entries).
std::string GenerateFixedFunctionMetalShader(const MetalFixedFunctionKey& key);
// One program each, with the same header lines.
std::string GenerateFixedFunctionVertexSource(const MetalFixedFunctionKey& key);
std::string GenerateFixedFunctionFragmentSource(const MetalFixedFunctionKey& key);

// Whether unit i is below the count and one of its combiners samples its texture.
bool IsFixedFunctionUnitUsed(const MetalFixedFunctionKey& key, int unit);

// The named vertex input behind each [[attribute(n)]] of the vertex text, in attribute order
// (0 position, 1 colour, 2 normal, 4 + i unit i's coordinate): the pipeline's vertex descriptor
// must describe these, not every bound input. Answers the attribute count (at most 7).
int FixedFunctionAttributeInputs(const MetalFixedFunctionKey& key, int inputs[12]);

// Channels of a combiner statement.
enum MetalCombinerTarget
{
    kMetalCombineRGBA = 0,
    kMetalCombineRGB = 1,
    kMetalCombineAlpha = 2,
};
// An unknown operation logs "Error: Unknown combiner operation %d\n" and an unknown source
// prints "Error: Unsupported combiner source %d\n"; both write 1.0 values, so the text compiles.
void AppendMetalCombinerStatement(std::string& out, int unit, uint32_t combinerWord, MetalCombinerTarget target);
// swizzleTarget: the channels the argument is written for (lerp's factor is always alpha).
void AppendMetalCombinerArgument(std::string& out, int unit, int source, int operand, MetalCombinerTarget swizzleTarget);
