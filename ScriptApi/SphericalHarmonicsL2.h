#pragma once
// OrvexEngine.Rendering.SphericalHarmonicsL2: a second-order probe, nine coefficients for red,
// then green, then blue, laid out as the engine's SphericalHarmonicsL2. Clearing and adding
// light are the engine's natives.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine::Rendering
{
struct SphericalHarmonicsL2
{
    float shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8;
    float shg0, shg1, shg2, shg3, shg4, shg5, shg6, shg7, shg8;
    float shb0, shb1, shb2, shb3, shb4, shb5, shb6, shb7, shb8;

    // rgb * 9 + coefficient; outside 0 to 26 raises "Invalid index!".
    float get_Item(int32_t rgb, int32_t coefficient) const;
    void set_Item(int32_t rgb, int32_t coefficient, float value);

    void Clear();
    // r, g, b to each channel's constant term; alpha ignored.
    void AddAmbientLight(Color color);
    // The colour times 2 * intensity, from that direction, through the engine's basis weights.
    void AddDirectionalLight(Vector3 direction, Color color, float intensity);

    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;

    static void RegisterManagedClass();

private:
    static void ClearInternal(SphericalHarmonicsL2& sh);
    static void INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2& sh);
    static void AddAmbientLightInternal(Color color, SphericalHarmonicsL2& sh);
    static void INTERNAL_CALL_AddAmbientLightInternal(Color& color, SphericalHarmonicsL2& sh);
    static void AddDirectionalLightInternal(Vector3 direction, Color color, SphericalHarmonicsL2& sh);
    static void INTERNAL_CALL_AddDirectionalLightInternal(Vector3& direction, Color& color, SphericalHarmonicsL2& sh);
};

SphericalHarmonicsL2 operator*(const SphericalHarmonicsL2& lhs, float rhs);
SphericalHarmonicsL2 operator*(float lhs, const SphericalHarmonicsL2& rhs);
SphericalHarmonicsL2 operator+(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs);
// Exact equality of all 27 coefficients (a NaN makes it false).
bool operator==(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs);
inline bool operator!=(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs) { return !(lhs == rhs); }
} // namespace OrvexEngine::Rendering
