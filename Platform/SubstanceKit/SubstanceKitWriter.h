#pragma once
// Writes packages of the kit (tests and the player-data builder): graphs by prototype name, each
// with its inputs and outputs. UIDs are the writer's to choose and must differ within a graph.

#include <cstdint>
#include <string>
#include <vector>

namespace SubstanceKit
{
enum OutputKind : uint32_t
{
    kOutputFlatColor = 0, // the colour input
    kOutputChecker = 1,   // 8 x 8 cells of the colour input and the second colour input
    kOutputTint = 2,      // the image input times the colour input
    kOutputTimeColor = 3, // the colour input shifted by "$time": each channel fract(c + t)
};

struct WriterInput
{
    uint32_t uid = 0;
    uint32_t type = 3;
    std::string name;
    float defaultValue[4] = {};
    // Image inputs: what the kit asks for.
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    uint32_t imageFormat = 0;
};

struct WriterOutput
{
    uint32_t uid = 0;
    uint32_t kind = kOutputFlatColor;
    uint32_t colorInputUID = 0;
    uint32_t secondInputUID = 0; // the image input of a tint, the second colour of a checker
    // log2 of the size; "$outputsize" (an int2 input of the graph) replaces it.
    uint32_t log2Width = 4;
    uint32_t log2Height = 4;
};

struct WriterGraph
{
    std::string prototypeName;
    std::vector<WriterInput> inputs;
    std::vector<WriterOutput> outputs;
};

// The package bytes of the graphs.
std::vector<uint8_t> WritePackage(const std::vector<WriterGraph>& graphs);
} // namespace SubstanceKit
