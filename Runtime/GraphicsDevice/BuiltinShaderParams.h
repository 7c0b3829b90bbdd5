#pragma once
// Built-in shader parameters: their names and indices in four tables (per-object matrices,
// vectors, matrices, textures), the name lookups, and the device's block of built-in values.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstdint>

enum
{
    kShaderInstanceMatCount = 7,
    kShaderVecCount = 180,
    kShaderMatCount = 17,
    kShaderTexEnvCount = 24,
};

// Vector indices the device itself writes.
enum BuiltinShaderVectorParam
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecOrthoParams = 39,
    kShaderVecLODFade = 58,
    kShaderVecLightmapST = 59,
    kShaderVecTime = 68,
    kShaderVecSinTime = 69,
    kShaderVecCosTime = 70,
    kShaderVecPiTime = 71,
    kShaderVecDeltaTime = 72,
    kShaderVecColorSpaceGrey = 82,
    kShaderVecColorSpaceDouble = 83,
    kShaderVecColorSpaceLuminance = 84,
    kShaderVecLightGammaCorrectionConsts = 85,
    kShaderVecCameraWorldClipPlanes0 = 87, // six in a row: left, right, bottom, top, near, far
    kShaderVecColorSpaceDielectricSpec = 96,
    kShaderVecFFColor = 155,
    kShaderVecAlphaTestReference = 169,
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorldToShadow = 5,
    kShaderMatLightmap = 9,
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12,
    kShaderMatGUIClip = 13,
    kShaderMatCameraProjection = 15,
    kShaderMatCameraInvProjection = 16,
};

// The device's block of built-in values, read directly by the shader system's lookups. The
// built-in texture environments live with the shader layer's global state, which sits above the
// device.
struct BuiltinShaderParamValues
{
    Vector4f vectors[kShaderVecCount];
    Matrix4x4f matrices[kShaderMatCount];

    Vector4f& GetVector(int index) { return vectors[index]; }
    const Vector4f& GetVector(int index) const { return vectors[index]; }
    Matrix4x4f& GetMatrix(int index) { return matrices[index]; }
    const Matrix4x4f& GetMatrix(int index) const { return matrices[index]; }
};

// Zeroes vectors and matrices, light positions to (1, 0, 0, 0).
void InitBuiltinParamValues(BuiltinShaderParamValues& block);

// Name of an index (within the table).
const char* BuiltinShaderObjectMatrixParamName(int index);
const char* BuiltinShaderParamName(int index);
const char* BuiltinShaderMatrixParamName(int index);
const char* BuiltinShaderTexParamName(int index);

// The four sorted name lists (table names plus aliases), made together.
struct BuiltinParamLookups
{
    static void Create();
    static void Destroy();
};

// Exact, case-sensitive lookups; the lookups must have been created.
bool FindBuiltinObjectMatrixParam(const char* name, int* outIndex = nullptr);
bool FindBuiltinVectorParam(const char* name, int* outIndex = nullptr);
bool FindBuiltinMatrixParam(const char* name, int* outIndex = nullptr);
bool FindBuiltinTexParam(const char* name, int* outIndex = nullptr);

// Where a program binds one per-object matrix; index -1 = not used.
struct BuiltinObjectMatrixSlot
{
    int32_t index = -1;
    int16_t rows = 0;
    int16_t columns = 0;
    int32_t constantBufferWord = 0; // 0: a plain uniform; else block name ID | block size << 16
};

// Fills the slot of a per-object matrix name; false (nothing changed) for any other name.
bool SetBuiltinObjectMatrixSlot(BuiltinObjectMatrixSlot slots[kShaderInstanceMatCount], const char* name, int32_t a,
                                int16_t b, int16_t c, int32_t d);
