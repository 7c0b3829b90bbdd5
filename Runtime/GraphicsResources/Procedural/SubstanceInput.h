#pragma once
// The inputs of a procedural material's generator: one record per input with its current value,
// its range and flags, and the package outputs it changes.

#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Texture2D;

// Four floats (the first n meaningful) and, for image inputs, a texture.
struct SubstanceValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Input flag bits.
enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputNoHint = 1,
    kSubstanceInputChanged = 2,
    kSubstanceInputHintPending = 4,
    kSubstanceInputMustPush = 8,
    kSubstanceInputClamp = 16,
};

struct SubstanceInput
{
    std::string name;
    std::string label;
    std::string group;
    int32_t type = 1; // 7 enumeration, 8 texture
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t runtimeIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = -3.40282347e+38f;
    float maximum = 3.40282347e+38f;
    float step = 0.0f;
    uint32_t flags = kSubstanceInputMustPush;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Components of a kit value type 0-10: 1, 2, 3, 4, 1, -1, -1, -1, 2, 3, 4; above 10, -1.
int SubstanceComponentCount(int internalType);
// Types 4, 8, 9 and 10.
bool IsSubstanceIntegerType(int internalType);
