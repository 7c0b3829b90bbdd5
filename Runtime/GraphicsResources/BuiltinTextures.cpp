/*
 * Builds the engine's small utility textures once a graphics device exists, then hands them out by
 * kind, by name or as texture IDs. Creation produces an object, records its instance ID, fills its
 * pixels on the CPU and uploads them, and at the end passes a texture for each slot to the binder,
 * if one is set. Lookups go through the recorded instance IDs, so they answer null or ID 0 for a
 * texture that was not made. The record, the binder and the rotation generator are shared by all
 * of this without a lock.
 */
#include "Runtime/GraphicsResources/BuiltinTextures.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/LightAttenuation.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/Texture3D.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int kBuiltinHideFlags = 61;
constexpr float kTwoPi = 6.2831855f;

// Which texture each built-in slot shows, in slot order.
enum BuiltinKind : int
{
    kNormalMap,
    kWhite,
    kBlack,
    kRandomRotation,
    kRed,
    kGrey,
    kGrayscaleRamp,
    kHalo,
    kAttenuation,
    kBlackCube,
    kDefault2D,
    kDefault3D,
    kDefaultCube,
    kDitherMask2D,
    kDitherMask3D,
    kNHxRoughness,
    kBuiltinKindCount,
};

// Indexed by BuiltinKind, so the order must match the enum. FindBuiltinTexture compares against
// every entry, and a kind without a name would hand strcmp a null pointer.
const char* const kNames[kBuiltinKindCount] = {
    "OrvexNormalMap",  "OrvexWhite",       "OrvexBlack",        "OrvexRandomRotation", "OrvexRed",
    "OrvexGrey",       "OrvexGrayscaleRamp", "OrvexHalo",       "OrvexAttenuation",    "OrvexBlackCube",
    "OrvexDefault2D",  "OrvexDefault3D",   "OrvexDefaultCube",  "OrvexDitherMask2D",   "OrvexDitherMask3D",
    "OrvexNHxRoughness",
};

// Indexed by slot; several slots share a texture, as slots 9 to 14 do with kBlack. An entry left
// out would read as 0, which is kNormalMap.
const BuiltinKind kSlotTextures[kBuiltinTexEnvSlotCount] = {
    kWhite,     kBlack,     kRed,       kGrey,      kGrey,         kGrayscaleRamp, kGrayscaleRamp,
    kNormalMap, kBlackCube, kBlack,     kBlack,     kBlack,        kBlack,         kBlack,
    kBlack,     kDitherMask3D, kDitherMask2D, kRandomRotation, kNHxRoughness, kBlackCube,
};

struct BuiltinRecord
{
    // Set when Create starts its work, not when it ends.
    bool created = false;
    // 0 means not made. IDs are kept instead of pointers, so each use looks the object up again.
    int32_t instanceIDs[kBuiltinKindCount] = {};
    // Indexed by texture dimension and filled at the end of Create; GetDefaultTextureID reads it
    // without resolving the objects.
    TextureID defaultTextures[6] = {};
};

// Constant-initialised: the record and the generator are right before any static object runs.
BuiltinRecord s_Record;
BuiltinTexEnvBinder s_Binder = nullptr;
// The random rotation has a generator of its own, so the table is the same on every run whatever
// the engine's shared generator did before.
RandomState s_Rotation = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};

// The class check guards the cast: asking for Texture accepts 2D, cube and 3D textures alike,
// while asking for Cubemap with the kind of a 2D texture gives null.
template <class T> T* ResolveBuiltin(BuiltinKind kind)
{
    const int32_t id = s_Record.instanceIDs[kind];
    Object* object = id != 0 ? PPtrDereferenceOrLoad(id) : nullptr;
    return object != nullptr && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

template <class T> T* ProduceBuiltin(BuiltinKind kind)
{
    Object* object = ProduceObject(T::kClassID, 0, kMemTexture, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->SetHideFlags(kBuiltinHideFlags);
    // Recorded before the texture is initialised, so DestroyForTests also finds one whose
    // initialisation failed.
    s_Record.instanceIDs[kind] = object->GetInstanceID();
    return static_cast<T*>(object);
}

// The format is used directly as an index into the caps table, so it must be a valid one. The
// fallback is returned without being checked.
int FormatIfSupported(int format, int fallback)
{
    return GetGraphicsCaps().supportsTextureFormat[format] ? format : fallback;
}

// Maps -1..1 to 0..255: -1 gives 0, 0 gives 128 and 1 gives 255. The clamps keep a cosine or sine
// that rounds slightly past the range from overflowing the byte.
uint8_t RotationByte(float value)
{
    const float e = 0.5f + value / 2.0f;
    return e > 1.0f ? 255 : uint8_t(255.0f * std::max(0.0f, e) + 0.5f);
}

// One pixel of a single-channel texture: 16-bit cells for R16, bytes otherwise.
void StoreUnit(uint8_t* pixel, int format, float value)
{
    if (format == kTexFormatR16)
    {
        // Rounds to nearest and expects a value in 0..1: 0.5 becomes 32768 and 1 becomes 65535.
        // Anything larger would not fit the cell.
        const uint16_t cell = uint16_t(std::floor(value * 65535.0f + 0.5f));
        std::memcpy(pixel, &cell, sizeof(cell));
    }
    else
        *pixel = uint8_t(std::floor(value * 255.0f + 0.5f));
}

// One texel of a normalised specular power table: columns run over the cosine term, rows over
// roughness, and the result is stored with the sRGB curve.
float SpecularLookup(int x, int y, int width, int height)
{
    // Subtracting half a row keeps v below 1: with 64 rows the last one has v = 63 / 63.5, about
    // 0.992.
    const float v = float(y) / (float(height) - 0.5f);
    const float nh = float(x) / float(width - 1);
    // The argument stays between 0.03 and 0.998, so the logarithm is finite and never 0, and the
    // division below is defined.
    const float l = std::log2((1.0f - v) * 0.968f + 0.03f);
    const float ratio = 10.0f / l;
    // Squaring drops the sign of the negative logarithm. The exponent falls from about 3 million
    // in row 0 to about 1.1 in row 63.
    const float n = ratio * ratio * 0.25f;
    // The fourth root spends more columns on cosines near 1: the column at 0.5 stands for a cosine
    // of about 0.84.
    const float p = std::pow(std::pow(nh, 0.25f), n);
    // The clamp matters in the sharpest rows: in the last column of row 0 the scaled value is
    // about 1070 before it.
    float value = std::clamp(p * (n + 2.0f) / kTwoPi / 445.72195f, 0.0f, 1.0f);
    // Linear to sRGB encoding. After the clamp the last branch only sees 1, which it leaves at 1.
    if (value <= 0.0f)
        value = 0.0f;
    else if (value <= 0.0031308f)
        value *= 12.92f;
    else if (value < 1.0f)
        value = 1.055f * std::pow(value, 0.41666f) - 0.055f;
    else
        value = std::pow(value, 1.0f / 2.2f);
    // Fades the first rows of the last column to black: row 0 becomes 0, row 3 keeps about 94
    // percent, and row 4 is past the limit.
    if (x >= width - 1 && v <= 0.05f)
        value *= v / 0.05f;
    return value;
}

// The pixel function of each 2D texture, at (x, y) of width x height.
void FillPixel(BuiltinKind kind, int format, uint8_t* pixel, int x, int y, int width, int height)
{
    // Writes four bytes, so the kinds that use it need a four-byte format.
    auto rgba = [pixel](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        pixel[0] = r, pixel[1] = g, pixel[2] = b, pixel[3] = a;
    };
    switch (kind)
    {
    case kNormalMap:
        return rgba(127, 127, 255, 127);
    case kWhite:
        return rgba(255, 255, 255, 255);
    case kRed:
        return rgba(255, 0, 0, 0);
    case kGrey:
        return rgba(127, 127, 127, 127);
    case kGrayscaleRamp:
        // The ramp is 256 wide, so x covers each byte value exactly once.
        return rgba(uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x));
    case kDefault2D:
        return rgba(128, 128, 128, 128);
    case kRandomRotation:
    {
        // One draw per texel, so the order in which texels are filled is part of the table's
        // content.
        const uint32_t w = s_Rotation.Get();
        // The low 23 bits are scaled to a fraction of a full turn.
        const float angle = float(w & 0x7FFFFFu) * 1.1920930e-7f * kTwoPi;
        const float c = std::cos(angle), s = std::sin(angle);
        // A 2 x 2 rotation matrix, row by row. Angle 0 gives the bytes 255, 128, 128, 255.
        return rgba(RotationByte(c), RotationByte(-s), RotationByte(s), RotationByte(c));
    }
    case kHalo:
    {
        const int hw = width / 2, hh = height / 2;
        const float dx = float(x - hw) / float(hw), dy = float(y - hh) / float(hh);
        // Squared distance from the centre, where the rim is 1. In the 64 x 64 texture, pixel (48,
        // 32) has d = 0.25 and stores 191.
        const float d = dx * dx + dy * dy;
        *pixel = d <= 1.0f ? uint8_t(std::floor((1.0f - d) * 255.0f + 0.5f)) : 0;
        return;
    }
    case kAttenuation:
        return StoreUnit(pixel, format, LightAttenuation(float(x) / float(width)));
    case kNHxRoughness:
        return StoreUnit(pixel, format, SpecularLookup(x, y, width, height));
    default: // black
        return rgba(0, 0, 0, 0);
    }
}

// The 16 blocks of 4 x 4: block i (0-7) sets the pixels whose threshold is below i, block 15 - i
// those at or above it.
void BuildDitherMask(uint8_t mask[256])
{
    // Thresholds 0 to 7 occur once each and 9 fills the other eight cells, so block i has i pixels
    // set: block 7 has 7, block 8 has 9, block 15 has all 16.
    static const int kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            mask[i * 16 + j] = kThresholds[j] < i ? 255 : 0;
            // The exact complement of block i.
            mask[(15 - i) * 16 + j] = kThresholds[j] >= i ? 255 : 0;
        }
}

enum WrapSetting
{
    kWrapDefault,
    kWrapClamp,
};

void ClampBuiltin(Texture& texture)
{
    texture.SetWrapMode(1);
    texture.ApplySettings();
}

// The 2D builder every built-in 2D texture goes through: initialised, named and filled (from
// `bytes`, or texel by texel through `fill`); false when the texture could not be initialised.
template <class Fill>
bool Build2DTexture(Texture2D* texture, const char* name, int width, int height, int format, int colorSpace,
                          bool mips, const uint8_t* bytes, Fill fill)
{
    // The null check lives here, so callers can pass on the result of ProduceObject unchecked.
    if (texture == nullptr || !texture->InitTexture(width, height, format, mips ? kTextureCreateMipMaps : 0, 1, 0))
        return false;
    texture->SetStoredColorSpaceNoApply(colorSpace);
    texture->SetName(name);
    texture->SetAnisoLevel(0);
    uint8_t* pixel = texture->GetTextureData()->GetData();
    // `bytes` must hold the whole image, tightly packed in the texture's format.
    if (bytes != nullptr)
        std::memcpy(pixel, bytes, size_t(width) * height * TextureFormatBytesPerPixel(format));
    else
    {
        const int step = TextureFormatBytesPerPixel(format);
        // Row by row without padding, as `pixel` simply moves on by one texel. Only width x height
        // texels are written, so any smaller mip levels are left to the upload step.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += step)
                fill(pixel, x, y, width, height);
    }
    return true;
}

void UploadBuilt2D(Texture2D& texture, bool mips, WrapSetting wrap)
{
    if (mips)
        texture.UpdateImageData();
    else
        texture.UpdateImageDataDontTouchMipmap();
    if (wrap == kWrapClamp)
        ClampBuiltin(texture);
}

// With `bytes` given, FillPixel is not used. If initialisation fails, the produced object, or
// null, is returned without an upload.
Texture2D* Build2D(BuiltinKind kind, int width, int height, int format, int colorSpace, bool mips,
                   WrapSetting wrap, const uint8_t* bytes = nullptr)
{
    Texture2D* texture = ProduceBuiltin<Texture2D>(kind);
    if (!Build2DTexture(texture, kNames[kind], width, height, format, colorSpace, mips, bytes,
                        [kind, format](uint8_t* pixel, int x, int y, int w, int h)
                        { FillPixel(kind, format, pixel, x, y, w, h); }))
        return texture;
    if (kind == kDitherMask2D)
    {
        texture->SetFilterMode(0);
        texture->SetAnisoLevel(0);
    }
    UploadBuilt2D(*texture, mips, wrap);
    return texture;
}

// `value` goes into every channel, alpha included: 128 gives (128, 128, 128, 128).
void BuildCube(BuiltinKind kind, uint8_t value)
{
    Cubemap* cube = ProduceBuiltin<Cubemap>(kind);
    if (cube == nullptr || !cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, 0))
        return;
    cube->SetStoredColorSpaceNoApply(1);
    cube->SetName(kNames[kind]);
    // Six faces of one pixel each; the colour does not depend on the direction.
    std::memset(cube->GetTextureData()->GetData(), value, size_t(cube->GetTextureData()->GetImageSize()) * 6);
    cube->UpdateImageDataDontTouchMipmap();
    ClampBuiltin(*cube);
}

void Build3D(BuiltinKind kind, int width, int height, int depth, int format, const uint8_t* bytes, uint8_t value)
{
    Texture3D* volume = ProduceBuiltin<Texture3D>(kind);
    if (volume == nullptr || !volume->InitTexture(width, height, depth, format, false))
        return;
    // The default volume holds a colour, the dither mask plain data, hence the different colour
    // space settings.
    volume->SetStoredColorSpaceNoApply(kind == kDefault3D ? 1 : 0);
    volume->SetName(kNames[kind]);
    // For the dither mask this is 4 * 4 * 16 * 1 = 256 bytes, exactly the size of the mask array.
    const size_t size = size_t(width) * height * depth * TextureFormatBytesPerPixel(format);
    if (bytes != nullptr)
        std::memcpy(volume->GetData(), bytes, size);
    else
        std::memset(volume->GetData(), value, size);
    if (kind == kDitherMask3D)
    {
        volume->SetFilterMode(0);
        volume->SetAnisoLevel(0);
    }
    volume->UploadTexture(true);
}

// 0 for a texture that does not exist, such as the 3D default on a device without 3D textures.
TextureID IDOf(BuiltinKind kind)
{
    Texture* texture = ResolveBuiltin<Texture>(kind);
    return texture != nullptr ? texture->GetTextureID() : TextureID(0);
}
} // namespace

// Only stores the pointer. Slots are bound at the end of Create, so a binder set after that
// receives nothing from it.
void SetBuiltinTexEnvBinder(BuiltinTexEnvBinder binder)
{
    s_Binder = binder;
}

void BuiltinTextures::Create()
{
    // Without a device nothing is marked as done, so a later call can still build the textures.
    if (s_Record.created || !GfxDeviceExists())
        return;
    // Set before the building, so a nested call returns at once. A texture that fails to build is
    // not tried again.
    s_Record.created = true;
    const bool volumes = GetGraphicsCaps().has3DTextures;
    const int unitFormat = FormatIfSupported(kTexFormatR16, kTexFormatAlpha8);

    Build2D(kNormalMap, 4, 4, kTexFormatRGBA32, 0, false, kWrapDefault);
    Build2D(kWhite, 4, 4, kTexFormatRGBA32, 1, false, kWrapDefault);
    Build2D(kBlack, 4, 4, kTexFormatRGBA32, 1, false, kWrapDefault);
    Build2D(kRandomRotation, 16, 16, kTexFormatRGBA32, 0, false, kWrapDefault);
    Build2D(kRed, 4, 4, kTexFormatRGBA32, 1, true, kWrapDefault);
    Build2D(kGrey, 4, 4, kTexFormatRGBA32, 1, false, kWrapDefault);
    Build2D(kGrayscaleRamp, 256, 2, kTexFormatRGBA32, 0, false, kWrapClamp);
    Build2D(kHalo, 64, 64, kTexFormatAlpha8, 0, false, kWrapClamp);
    Build2D(kAttenuation, 1024, 1, unitFormat, 0, false, kWrapClamp);
    BuildCube(kBlackCube, 0);
    Build2D(kDefault2D, 16, 16, kTexFormatRGBA32, 1, false, kWrapDefault);
    // Without 3D textures both volumes are skipped: their instance IDs stay 0 and the slot of the
    // 3D dither mask is bound to null.
    if (volumes)
        Build3D(kDefault3D, 1, 1, 1, kTexFormatRGBA32, nullptr, 128);
    BuildCube(kDefaultCube, 128);
    // One mask serves two textures: slice z of the 4 x 4 x 16 volume is rows 4z to 4z + 3 of the 4
    // x 64 strip.
    uint8_t dither[256];
    BuildDitherMask(dither);
    if (volumes)
        Build3D(kDitherMask3D, 4, 4, 16, kTexFormatAlpha8, dither, 0);
    Build2D(kDitherMask2D, 4, 64, kTexFormatAlpha8, 0, false, kWrapDefault, dither);
    Build2D(kNHxRoughness, 256, 64, unitFormat, 0, false, kWrapClamp);

    // Must come after the builds, since IDOf resolves the finished objects.
    s_Record.defaultTextures[kTexDim2D] = IDOf(kDefault2D);
    s_Record.defaultTextures[kTexDim3D] = IDOf(kDefault3D);
    s_Record.defaultTextures[kTexDimCUBE] = IDOf(kDefaultCube);
    s_Record.defaultTextures[5] = s_Record.defaultTextures[kTexDim2D];

    if (s_Binder != nullptr)
        for (int slot = 0; slot < kBuiltinTexEnvSlotCount; ++slot)
            s_Binder(slot, ResolveBuiltin<Texture>(kSlotTextures[slot]));
}

bool BuiltinTextures::IsCreated()
{
    return s_Record.created;
}

// Builds now if a device exists, otherwise when graphics initialisation is announced. Create's own
// check makes a second run do nothing.
void BuiltinTextures::CreateAtGraphicsStart()
{
    if (GfxDeviceExists())
        Create();
    else
        GlobalCallbacks::Get().didInitializeGraphics.Register(&BuiltinTextures::Create);
}

void BuiltinTextures::DestroyForTests()
{
    // Slots are cleared before the textures are destroyed, so the binder is not left with pointers
    // to dead objects.
    if (s_Binder != nullptr && s_Record.created)
        for (int slot = 0; slot < kBuiltinTexEnvSlotCount; ++slot)
            s_Binder(slot, nullptr);
    for (int32_t id : s_Record.instanceIDs)
        if (Object* object = id != 0 ? PPtrDereference(id) : nullptr)
            DestroySingleObject(object);
    // Clears the created flag too, so Create can run again.
    s_Record = BuiltinRecord();
    // Reseeded so the next rotation table does not continue from where the last one stopped.
    s_Rotation.SetSeed(0);
}

Texture2D* GetWhiteTexture()
{
    return ResolveBuiltin<Texture2D>(kWhite);
}

Texture2D* GetBlackTexture()
{
    return ResolveBuiltin<Texture2D>(kBlack);
}

Texture2D* GetAttenuationTexture()
{
    return ResolveBuiltin<Texture2D>(kAttenuation);
}

Texture2D* GetHaloTexture()
{
    return ResolveBuiltin<Texture2D>(kHalo);
}

Cubemap* GetBlackCubeTexture()
{
    return ResolveBuiltin<Cubemap>(kBlackCube);
}

// Exact, case-sensitive match; `name` must not be null. An unknown name and a texture that was not
// made both give null.
Texture* FindBuiltinTexture(const char* name)
{
    for (int kind = 0; kind < kBuiltinKindCount; ++kind)
        if (std::strcmp(kNames[kind], name) == 0)
            return ResolveBuiltin<Texture>(BuiltinKind(kind));
    return nullptr;
}

TextureID GetBlackTextureID()
{
    return IDOf(kBlack);
}

TextureID GetBlackCubeTextureID()
{
    return IDOf(kBlackCube);
}

// A dimension outside 0..5 gives ID 0 instead of reading past the table.
TextureID GetDefaultTextureID(int dimension)
{
    return dimension >= 0 && dimension < 6 ? s_Record.defaultTextures[dimension] : TextureID(0);
}

// Makes a new texture on every call and does not record it, so FindBuiltinTexture will not find it
// and DestroyForTests will not destroy it.
Texture2D* CreateBuiltinTexture(const char* name, int width, int height, int format, BuiltinTexelFill fill)
{
    Object* object = ProduceObject(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->SetHideFlags(kBuiltinHideFlags);
    auto* texture = static_cast<Texture2D*>(object);
    // If initialisation fails, the object is still returned, but unnamed, unfilled and not
    // uploaded.
    if (Build2DTexture(texture, name, width, height, format, 0, false, nullptr, fill))
        UploadBuilt2D(*texture, false, kWrapDefault);
    return texture;
}
