#pragma once
// The one global capability record. Every renderer, texture, shader and shadow component reads it
// before it uses a device feature. A static initialiser gives it the conservative values below;
// device creation overwrites the fields its back end knows; afterwards it is read-only.

#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <string>

// The OpenGL ES part of the record; the GLES back end reads it through its glesCaps pointer.
// GL enums are kept as plain unsigned values so this header needs no GL header.
struct GraphicsCapsGLES
{
    int maxAttributes = 0;
    int maxVaryings = 0;
    int maxSamples = 0;
    int maxVertexTextures = 0;
    int maxUniformBlockSize = 0;
    int maxVertexUniforms = 0; // in float components
    int featureLevel = 0;      // 200 or 300
    int majorVersion = 0;      // from the version text, 0 when it does not parse
    unsigned maxSamplesQuery = 0;
    unsigned halfFloatType = 0;
    unsigned srgbAlphaFormat = 0;
    unsigned srgbFormat = 0;
    unsigned etcFormat = 0;
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool dropNegligibleAlphaTest = false;
    bool discardOnTargetActivation = false;
    bool clearOnTargetActivation = false;
    bool hasSRGB = false;
    bool hasNVSRGBFormats = false;
    bool hasPVRTCSRGB = false;
    bool hasProgramBinary = false;
    bool hasUniformBuffers = false;
    bool useGeneratedUniformBlocks = false;
    bool hasDebugMarker = false;
    bool hasDebugLabel = false;
    bool hasFramebufferBlit = false;
    bool hasDiscardFramebuffer = false;
    bool hasDrawBuffers = false;
    bool drawBuffersOnDefaultFramebuffer = false;
    bool hasReadBuffer = false;
    bool hasDepth24 = false;
    bool hasTextureStorage = false;
    bool hasTextureStorageExt = false;
    bool hasCoreTextureFormats = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool highpFragmentDefault = false;
    bool hasHalfFloatLinearFilter = false;
    bool hasAlphaTestQCOM = false;
    bool hasKHRDebug = false;
    bool hasNVDepthNonlinear = false;
    bool hasAppleMSAA = false;
    bool hasNVMSAA = false;
    bool hasMSAARenderToTexture = false;
    bool hasNVCoverageSample = false;
    bool hasRenderToMipLevels = false;
};

struct GraphicsCaps
{
    // The conservative start values (everything zero or empty except the documented few).
    GraphicsCaps();

    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string driverVersionString;
    std::string driverString;
    int rendererID = 0;
    int shaderLevel = 20;
    unsigned requiredVertexChannels = 4; // bit 2: colour is always part of a vertex declaration
    float videoMemoryMB = 16.0f;
    int maxLights = 8;
    int maxAnisoLevel = 1;
    int maxTexImageUnits = 8;
    int maxTexCoords = 1;
    int maxTexUnits = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxMRTs = 1;

    bool hasMixedBitDepthMRTs = false;
    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasMultiSample = false;
    bool hasMultiSampleAutoResolve = false;
    bool hasBlendColorFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool hasS3TCCompression = false;
    bool hasRenderTextureMipMaps = false;

    bool supportsTextureFormat[kTexFormatCount];
    bool supportsRenderTextureFormat[kRTFormatCount];

    bool has3DTextures = false;
    int npotSupport = 0; // 1 restricted, 2 full
    int npotRenderTextureSupport = 0;
    bool compressedNPOTNeedsPOT = false; // restricted NPOT refuses compressed NPOT textures
    bool hasSRGBReadWrite = false;
    bool clearsViewportWithDeviceClear = true;
    bool hasRenderToTexture = false;
    bool hasComputeShaders = false; // no device here sets it yet
    bool hasRenderToCubemap = false;
    // Render-texture limits no device here has (all false on OpenGL ES).
    bool hasRenderTo3DTexture = false;
    bool avoidSampleableDepthBuffer = false;
    bool noMipMappedCubeRenderTextures = false;
    bool noMipMapped3DRenderTextures = false;
    bool hasStencil = false;
    bool hasShadowCompareSampling = true;
    bool hasRenderTargetStencil = false;
    bool hasNativeDepthTexture = false;
    bool hasStencilInDepthTexture = false;
    bool hasNativeShadowMap = false;
    bool hasTiledGPU = false;
    bool hasTwoSidedStencil = false;
    bool hasGPUSkinning = false;
    bool hasVertexHalfFloat = false;
    bool hasVertexSignedByte = false;
    bool immediateModeUsesDynamicVBO = false;
    bool hasDeferredLighting = false;
    bool hasDeferredShading = false;
    bool softShadowsUnsupported = false;
    // Directional lights may have more than one cascade (cleared by the OpenGL ES and Metal devices).
    bool hasCascadedShadowMaps = true;
    // Point-light shadow cubes are encoded in ARGB32 (the OpenGL ES devices).
    bool pointShadowsInRGBA8 = false;
    // Shadowmap-format maps always, or never, filter bilinearly; no device here sets either.
    bool forceFilteredShadowMaps = false;
    bool noFilteredShadowMaps = false;
    // Passes without GPU programs can run (the OpenGL ES device emulates them with generated
    // programs); without it such passes are unsupported.
    bool hasFixedFunction = true;
    // Logical blend operations (blend ops 5-20); no device here has them.
    bool hasLogicOps = false;

    GraphicsCapsGLES gles;

    // Workarounds that clear the colour before drawing into a render target; no back end sets them.
    bool clearColorBeforeTargetDraw = false;
    bool clearColorBeforeCubeDraw = false;
};

// The record (static storage, constructed before any device exists).
extern GraphicsCaps gGraphicsCaps;
inline GraphicsCaps& GetGraphicsCaps() { return gGraphicsCaps; }

// Puts the record back to its start values (tests, between device creations).
void ResetGraphicsCaps();
