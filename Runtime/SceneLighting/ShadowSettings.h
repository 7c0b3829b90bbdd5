#pragma once
// The shadow sub-record of a light ("m_Shadows"): shadow type, resolution level, strength and the
// two biases. The light clamps the biases on load.

#include <cstdint>

struct ShadowSettings
{
    enum Type : int32_t
    {
        kShadowNone = 0,
        kShadowHard = 1,
        kShadowSoft = 2,
    };

    int32_t m_Type = kShadowNone;
    int32_t m_Resolution = -1; // 0-3; -1 takes the current quality level's shadow resolution
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;

    // The defaults above.
    void Reset();

    static const char* GetTypeString() { return "ShadowSettings"; }
    // Instantiated for every transfer backend.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
