#pragma once
// Interned state objects of the OpenGL ES device and the shadow of GL state they are applied
// against. Each distinct description exists once per device, so "same state" is one pointer
// comparison, and applying a state issues GL calls only for what differs from the current object.

#include "Runtime/GraphicsDevice/GLES/GLESUniformBuffers.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <array>
#include <cstdint>
#include <map>

struct DeviceBlendState
{
    GfxBlendState sourceState;
    uint16_t glSrcBlend;
    uint16_t glDstBlend;
    uint16_t glSrcBlendAlpha;
    uint16_t glDstBlendAlpha;
    uint16_t glBlendOp;
    uint16_t glBlendOpAlpha;
    uint16_t glAlphaTest;
};

struct DeviceDepthState
{
    GfxDepthState sourceState;
    uint16_t glDepthFunc;
};

struct DeviceStencilState
{
    GfxStencilState sourceState;
    uint16_t glFuncFront;
    uint16_t glPassFront;
    uint16_t glFailFront;
    uint16_t glZFailFront;
    uint16_t glFuncBack;
    uint16_t glPassBack;
    uint16_t glFailBack;
    uint16_t glZFailBack;
};

struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// GL value of a blend operation without GL equivalent (logical operations).
constexpr uint16_t kGLESInvalidBlendOp = 0xFFFF;

struct TextureUnitStateGLES
{
    float color[4];
    float scaleOffset[4];
    float reservedValue;
    uint32_t texture;
    int32_t combinerA;
    int32_t combinerB;
    int32_t dimension;
};

enum { kGLESMaxTextureUnits = 32 };

// Dirty bits of DeviceStateGLES::dirtyFlags (the call filter sets 0-2 on a changed buffer bind).
enum : uint32_t
{
    kGLESDirtyWorld = 1u << 0,
    kGLESDirtyView = 1u << 1,
    kGLESDirtyProjection = 1u << 2,
};

// Ordered by the bytes of a zeroed copy of the description: padding never splits equal states.
template <typename Description, typename Object>
using GLESStateSet = std::map<std::array<uint8_t, sizeof(Description)>, Object>;

struct DeviceStateGLES
{
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    uint32_t dirtyFlags = 0;     // what the next draw uploads
    bool worldViewStale = false; // the product lags the world or view matrix; apart from the upload bits
    ConstantBuffersGLES uniformBuffers;
    uint32_t currentProgram = 0; // the GL program in use; 0 none

    TextureUnitStateGLES textures[kGLESMaxTextureUnits] = {};
    uint32_t textureCount = 0;
    uint32_t activeTextureUnit = 0;

    const DeviceDepthState* depthState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    const DeviceBlendState* blendState = nullptr;
    const DeviceRasterState* rasterState = nullptr;

    GLESStateSet<GfxDepthState, DeviceDepthState> depthStates;
    GLESStateSet<GfxStencilState, DeviceStencilState> stencilStates;
    GLESStateSet<GfxBlendState, DeviceBlendState> blendStates;
    GLESStateSet<GfxRasterState, DeviceRasterState> rasterStates;

    const DeviceDepthState* depthOffState = nullptr;
    const DeviceBlendState* noColorOutputState = nullptr;

    float alphaRef = -1.0f;
    int32_t stencilRef = -1;
    uint8_t scissorEnabled = 0;
    uint8_t userBackface = 0;

    // Fixed-function emulation: what the key of a draw without a GPU program is built from.
    int32_t ffLightTypes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t ffLightCount = 0;
    uint8_t ffLighting = 0;
    uint8_t ffSeparateSpecular = 0;
    uint8_t ffColorMaterial = 255; // 0 none, 1 emission, 2 ambient and diffuse from the vertex colour
    uint8_t ffVertexColor = 1;     // the last draw fed the colour input from the mesh's colours
};

// Interning: the object equal to the description, made on first request; never fails.
const DeviceBlendState* InternBlendState(DeviceStateGLES& state, const GfxBlendState& desc);
const DeviceDepthState* InternDepthState(DeviceStateGLES& state, const GfxDepthState& desc);
const DeviceStencilState* InternStencilState(DeviceStateGLES& state, const GfxStencilState& desc);
const DeviceRasterState* InternRasterState(DeviceStateGLES& state, const GfxRasterState& desc);

// Variants: the object equal to base (the current one when null) but for one field; base itself
// when that field already has the value.
const DeviceBlendState* BlendStateWithColorMask(DeviceStateGLES& state, const DeviceBlendState* base, uint32_t mask);
const DeviceBlendState* BlendStateWithAlphaTest(DeviceStateGLES& state, const DeviceBlendState* base, uint8_t func);
const DeviceDepthState* DepthStateWithWrite(DeviceStateGLES& state, const DeviceDepthState* base, uint8_t write);
const DeviceStencilState* StencilStateWithWriteMask(DeviceStateGLES& state, const DeviceStencilState* base,
                                                    uint8_t mask);
const DeviceRasterState* RasterStateWithCullMode(DeviceStateGLES& state, const DeviceRasterState* base,
                                                 int32_t cullMode);
// Depth bias becomes the truncation of (bias + globalBias), slope bias + globalSlopeBias.
const DeviceRasterState* RasterStateWithGlobalBias(DeviceStateGLES& state, const DeviceRasterState* base,
                                                   float globalBias, float globalSlopeBias);

// Apply against the current objects; only what differs reaches GL.
void ApplyBlendStateGLES(DeviceStateGLES& state, const DeviceBlendState* blend, float alphaRef);
void ApplyDepthStateGLES(DeviceStateGLES& state, const DeviceDepthState* depth);
void ApplyStencilStateGLES(DeviceStateGLES& state, const DeviceStencilState* stencil, int32_t stencilRef);
void ApplyRasterStateGLES(DeviceStateGLES& state, const DeviceRasterState* raster);

// The device's state selection steps in front of the apply steps above: dummy surfaces, colour
// mask 0, the global depth bias and the forced cull mode (-1 none).
void SetBlendStateGLES(DeviceStateGLES& state, const DeviceBlendState* blend, float alphaRef, bool colorIsDummy);
void SetDepthStateGLES(DeviceStateGLES& state, const DeviceDepthState* depth, bool depthIsDummy);
void SetRasterStateGLES(DeviceStateGLES& state, const DeviceRasterState* raster, float globalBias,
                        float globalSlopeBias, int32_t forcedCullMode);

// Interns the depth-off and no-colour-output defaults, then ApplyDefaultGLState (construction).
void CreateDefaultStateObjects(DeviceStateGLES& state);
// Current objects back to the defaults, with every GL call that establishes them.
void ApplyDefaultGLState(DeviceStateGLES& state);
// Texture units, cached references and current objects back to their reset values, then
// ApplyDefaultGLState; the sets stay.
void ResetDeviceStateGLES(DeviceStateGLES& state);
void ResetTextureUnitGLES(TextureUnitStateGLES& unit);

// The state block the call filter and the render-target module mark dirty (null when no device).
DeviceStateGLES* GetDeviceStateGLES();
void SetDeviceStateGLES(DeviceStateGLES* state);

// Engine enumerations to GL values.
uint16_t GLCompareFunction(uint8_t func);
uint16_t GLBlendFactor(uint8_t factor);
uint16_t GLBlendOp(uint8_t op);
uint16_t GLStencilOp(uint8_t op);
