#pragma once
// The value lookups that find the current value of a shader property for a pass or a program
// parameter: first in the given property sheet, then in the global sheet of the pass context,
// with built-in ids answered from the device's built-in parameter block. Also the six default
// texture environments (what a texture lookup that finds nothing answers), a texture
// environment's device binding, and the installation of these services as the device's calls up.

#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstdint>

struct GlobalShaderState;

namespace ShaderLab
{
class PropertySheet;
class TexEnv;
struct FloatVal;
struct VectorVal;

// Where a lookup found its value.
enum LookupStatus : int32_t
{
    kLookupSheet = 0,   // the given sheet
    kLookupGlobal = 1,  // the global sheet of the pass context
    kLookupBuiltin = 2, // the device's built-in block
    kLookupNoName = 3,  // property id -1
    kLookupMissing = 4, // nowhere, or a built-in id of another kind: a fixed default
};

// The sheet may be null. Status always receives a value.
const float* GetFloatValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id, int32_t* status);
const Vector4f* GetVectorValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id,
                               int32_t* status);
const Matrix4x4f* GetMatrixValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id,
                                 int32_t* status);
// The environment that fits the wanted dimension (5: any) and holds an assigned texture; the
// default environment of that dimension when none does. Never null.
const TexEnv* GetTexEnvValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id,
                             int32_t wantedDimension, int32_t* status);
// The dimension of the environment the id names; -1 when there is none.
int32_t GetTextureDimension(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id);
// A buffer's handle; an empty record (handle 0) when missing.
const uint32_t* GetBufferValue(const PropertySheet* sheet, const GlobalShaderState& context, int32_t id,
                               int32_t* status);

// A state value or vector resolved for a draw.
float ResolveFloatVal(const FloatVal& value, const PropertySheet* sheet, const GlobalShaderState& context);
Vector4f ResolveVectorVal(const VectorVal& value, const PropertySheet* sheet, const GlobalShaderState& context);

// The default environment of a dimension 0-5 (made on first use): nothing bound, identity tiling.
const TexEnv& GetDefaultTexEnv(int dimension);
// The six, in dimension order.
const TexEnv* GetDefaultTexEnvs();
// Frees them (shutdown, with the tag table); a later use makes them again.
void CleanupDefaultTexEnvs();

// The environment's device binding. An unresolved environment first takes the default texture of
// its property dimension (2D for "any"), and a dimension of 0 or 5 becomes 2D. The high four bits
// of out->dimension stay as they were.
void GetTextureID(TexEnv& env, TexEnvBindingData* out);

// Installs the lookups (with the device's source kinds), the texture binding and scale-offset,
// the built-in environments, the fixed-function stage resolution, sub-program destruction, the
// property-block walk and the viewport clear as the device's calls up; the other entries stay as they were.
void InstallShaderDeviceHooks();
} // namespace ShaderLab
