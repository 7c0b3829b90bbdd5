/*
 * Fills a cube of linear float texels with the ambient light the render settings describe.
 * CaptureGIEnvironment picks the source from the ambient mode, and the skybox and trilight paths
 * both build one image per face and hand it to CopyEnvironmentFace, which converts and scales it
 * into its slot of the buffer. The flat path writes the buffer directly. The skybox path borrows
 * the graphics device: it saves the render state, draws six views into one temporary target, reads
 * each back before the next is drawn, and then restores the state and releases the target.
 */
#include "Runtime/GlobalIllumination/GIEnvironmentCapture.h"

#include "Runtime/CameraRendering/CameraRenderOldState.h"
#include "Runtime/GlobalIllumination/GIMetaPass.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/Skybox.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"

#include <algorithm>
#include <cstring>

namespace
{
struct FaceView
{
    // The rotation part of the view matrix. The camera looks down its negative z axis, so the
    // third row is the face direction negated: {-1, 0, 0} looks along +X.
    float rows[3][3];
    int skyPass;
};

// Indexed by face in the buffer's order. The six-pass skybox numbers its sides differently, with
// +Z first, so face 0 (+X) draws pass 2 and face 4 (+Z) draws pass 0.
const FaceView kFaceViews[6] = {
    {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, 2}, {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, 3},
    {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 4},   {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, 5},
    {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, 0},  {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, 1},
};

// Adding 0.5 rounds to nearest instead of truncating: 0.5 gives 127.5 + 0.5 = 128. The clamp comes
// first so that values outside 0..1 cannot wrap in the cast.
uint8_t ToByte(float c)
{
    return uint8_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void FillFlat(float* buffer, int resolution, const ColorRGBAf& color)
{
    // The gamma conversion is done once for the texel that all six faces share. Alpha is copied
    // unconverted, and no ambient intensity is applied on this path.
    const float texel[4] = {GIGammaToLinear(color.r), GIGammaToLinear(color.g), GIGammaToLinear(color.b), color.a};
    const size_t count = size_t(6) * size_t(resolution) * size_t(resolution);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(buffer + i * 4, texel, sizeof(texel));
}

// The colours go through byte images so that CopyEnvironmentFace does the gamma conversion. They
// are therefore clamped to 0..1 and rounded to 1/255 steps, unlike the flat colour.
void CaptureTrilight(float* buffer, int resolution)
{
    const ColorRGBAf sky = GetGIAmbientSkyColor();
    const ColorRGBAf equator = GetGIAmbientEquatorColor();
    const ColorRGBAf ground = GetGIAmbientGroundColor();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!bytes.resize_uninitialized(size_t(resolution) * size_t(resolution) * 4))
        return;
    ImageReference image(resolution, resolution, resolution * 4, kTexFormatARGB32, bytes.data());
    for (int face = 0; face < 6; ++face)
    {
        // Face 2 is up and face 3 is down; the four sides share the equator colour. The intensity
        // passed below is 1, so the ambient intensity does not scale these colours.
        const ColorRGBAf& c = face == 2 ? sky : (face == 3 ? ground : equator);
        const uint8_t texel[4] = {ToByte(c.a), ToByte(c.r), ToByte(c.g), ToByte(c.b)};
        for (size_t i = 0; i < size_t(resolution) * size_t(resolution); ++i)
            std::memcpy(bytes.data() + i * 4, texel, 4);
        CopyEnvironmentFace(GIEnvironmentTarget{buffer, resolution, 1.0f}, image, face);
    }
}

// Returns false when there is no device, target or readback memory. Whatever was begun or taken by
// then is undone before returning.
bool CaptureSkybox(float* buffer, int resolution, Material& material, const RenderSettings& settings)
{
    if (!RenderTexturesAvailable() || !GfxDeviceExists())
        return false;
    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    if (!device.IsInsideFrame())
    {
        // A frame is opened only when the caller has none open, and beganFrame makes sure that
        // this function closes just the one it opened.
        device.BeginFrame();
        beganFrame = true;
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    // Half-float targets keep sky values above 1. They are read back as full floats, 16 bytes per
    // texel, because CopyEnvironmentFace takes that format; the fallback is 4 bytes per texel.
    const bool halfFloat = GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf];
    RenderTexture* target = GetTempBufferPool().GetTempBuffer(resolution, resolution, 0,
                                                              halfFloat ? kRTFormatARGBHalf : kRTFormatARGB32, 0, 0, 1);
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    CameraRenderOldState oldState;
    // Captured before the temporary target becomes active, so that Restore brings back the
    // caller's state and not this one.
    oldState.Capture(device);
    const int format = halfFloat ? kTexFormatARGBFloat : kTexFormatARGB32;
    const int texelBytes = halfFloat ? 16 : 4;
    dynamic_array<uint8_t> pixels(kMemTempAlloc);
    // A failed allocation does not return here: haveImage skips the face loop, and the clean-up at
    // the end still runs.
    const bool haveImage = pixels.resize_initialized(size_t(resolution) * size_t(resolution) * size_t(texelBytes), 0);
    ImageReference image(resolution, resolution, resolution * texelBytes, format, pixels.data());
    RenderTexture::SetActive(target);
    SetSRGBWriteForTarget(target);
    const bool oldInvert = device.GetInvertProjectionMatrix();
    device.SetInvertProjectionMatrix(true);
    Matrix4x4f projection;
    // Ninety degrees at aspect 1 makes each view cover exactly one cube face, so the six meet
    // without gap or overlap.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);

    // The light vector points towards the sun, against its local +Z, and w = 0 marks it as a
    // direction. Without a sun it stays (0, 0, -1).
    Vector3f direction(0.0f, 0.0f, -1.0f);
    if (Light* sun = settings.GetSunLight())
        direction = sun->GetTransform().TransformDirection(direction);
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    params.GetVector(kShaderVecLightPosition0) = Vector4f(direction.x, direction.y, direction.z, 0.0f);
    params.GetVector(kShaderVecLightColor0) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    // A material with exactly six passes has one per side. Any other pass count is drawn as a
    // sphere around the camera.
    const bool sixPass = material.GetPassCount() == 6;
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int face = 0; face < 6 && haveImage; ++face)
    {
        Matrix4x4f view;
        view.SetIdentity();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                view.Get(r, c) = kFaceViews[face].rows[r][c];
        device.SetViewMatrix(view);
        device.SetWorldMatrix(identity);
        device.Clear(1 | 2 | 4, clearColor, 1.0f, 0);
        if (sixPass)
            RenderSkyboxFace(material, kFaceViews[face].skyPass);
        else
            RenderSkyboxSphere(material);
        // A face that cannot be read back gets the cleared target's black, never what the image
        // held before (the last face, or what a failed read left).
        if (!device.ReadbackImage(image, 0, 0, resolution, resolution, 0, 0))
            std::memset(pixels.data(), 0, pixels.size());
        CopyEnvironmentFace(GIEnvironmentTarget{buffer, resolution, settings.GetAmbientIntensity()}, image, face);
    }

    device.SetInvertProjectionMatrix(oldInvert);
    oldState.Restore(GetGlobalShaderState());
    GetTempBufferPool().ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    return haveImage;
}
} // namespace

void CopyEnvironmentFace(const GIEnvironmentTarget& target, const ImageReference& image, int face)
{
    const int format = image.GetFormat();
    if ((format != kTexFormatARGB32 && format != kTexFormatARGBFloat) || face < 0 || face >= 6 ||
        target.buffer == nullptr || image.GetImageData() == nullptr)
        return;
    // The intensity is treated as a gamma value, so 1 leaves the colours unchanged while 0.5
    // scales by clearly less than half.
    const float scale = GIGammaToLinear(target.intensity);
    const bool isFloat = format == kTexFormatARGBFloat;
    // Float texels are already linear when the player setting is 1 and must not be converted
    // twice. Byte texels are converted whatever the setting.
    const bool convert = !(isFloat && PlayerSettingsValue() == 1);
    // A smaller image fills just the top-left part of the face. Offsets still use the target's own
    // resolution, so face 2 at resolution 4 starts at float 2 * 4 * 4 * 4 = 128.
    const int resolution = std::min({target.resolution, image.GetWidth(), image.GetHeight()});
    float* out = target.buffer + size_t(face) * size_t(target.resolution) * size_t(target.resolution) * 4;
    for (int y = 0; y < resolution; ++y)
    {
        const uint8_t* row = image.GetImageData() + size_t(y) * size_t(image.GetRowBytes());
        for (int x = 0; x < resolution; ++x)
        {
            float rgb[3];
            // Both formats store alpha first, so reading starts one channel in: 4 bytes for
            // floats, 1 for bytes. The image's alpha is ignored and 1 is written.
            if (isFloat)
                std::memcpy(rgb, row + size_t(x) * 16 + 4, sizeof(rgb));
            else
                for (int c = 0; c < 3; ++c)
                    rgb[c] = float(row[size_t(x) * 4 + 1 + size_t(c)]) / 255.0f;
            float* texel = out + (size_t(y) * size_t(target.resolution) + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                texel[c] = scale * (convert ? GIGammaToLinear(rgb[c]) : rgb[c]);
            texel[3] = 1.0f;
        }
    }
}

bool CaptureGIEnvironment(int resolution, float* buffer)
{
    if (buffer == nullptr || resolution <= 0)
        return false;
    RenderSettings* settings = GetRenderSettingsPtr();
    const int mode = settings != nullptr ? settings->GetAmbientMode() : 0;
    // Mode 0 without a skybox material falls through to the flat sky colour, as do missing
    // settings. A skybox that fails to render returns false and does not fall back to it.
    if (mode == 0 && settings != nullptr)
        if (Material* sky = DereferenceAs<Material>(settings->GetSkyboxMaterialID()))
            return CaptureSkybox(buffer, resolution, *sky, *settings);
    if (mode == 1)
    {
        CaptureTrilight(buffer, resolution);
        return true;
    }
    FillFlat(buffer, resolution, GetGIAmbientSkyColor());
    return true;
}
