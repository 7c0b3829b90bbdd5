// One computation of a procedural material on the system's thread: inputs, outputs, the start,
// and the image inputs the kit asks for while it runs.

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralMaterial.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralTexture.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdio>
#include <cstring>

namespace
{
// Feeds one computation to the kit in two passes and supplies image pixels when the kit asks for
// them. StartComputation tries the disk cache first, then calls ApplyInputs and ApplyOutputs with
// pass 0 to push values and wanted outputs, and again with pass 1 to push hints. The passes share
// a changed flag and a set of altered package UIDs: inputs add the textures they affect, and
// ApplyOutputs turns the set into the output list. ApplyTextureInput fills the same per-image
// records that ApplyInputs pushed.
int32_t TruncateForKit(float value)
{
    // Converting an out-of-range float to int is undefined, so such values become 0. The negated
    // test also catches NaN, which fails both comparisons. 3.9 gives 3 and -3.9 gives -3.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return int32_t(value);
}

bool IsAcceptedImageFormat(uint32_t format)
{
    // Three layouts, 0, 8 and 12, each with or without bit 16 for 16-bit channels.
    // ApplyTextureInput derives its channel counts from these values alone, so a new format needs
    // changes there as well.
    return format == 0 || format == 16 || format == 8 || format == 24 || format == 12 || format == 28;
}
} // namespace

// Returns false when there is no system or handle. A broken material returns true without doing
// any work, and so does one read completely from the cache.
bool ProceduralMaterial::StartComputation(SubstanceOutputs& outputs)
{
    if (HasFlag(kProceduralBroken))
        return true;
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceKit::Handle* handle = GetSubstanceHandle();
    if (system == nullptr || handle == nullptr)
        return false;
    std::set<uint32_t> cached;
    if (ReadDiskCache(cached))
        return true;
    system->BeginComputation();
    bool changed = false;
    std::set<uint32_t> altered;
    // The order matters: pass 0 of the inputs collects the altered textures that the outputs need,
    // and pass 1 clears the change flags that pass 0 reads.
    ApplyInputs(changed, 0, altered);
    // A readable material requests all its textures, whether or not an input altered them;
    // ApplyOutputs still drops the cached ones.
    if (HasFlag(kProceduralReadable))
        for (ProceduralTexture* texture : textures)
            if (texture != nullptr)
                altered.insert(texture->GetPackageUID());
    ApplyOutputs(changed, 0, altered, cached);
    ApplyInputs(changed, 1, altered);
    ApplyOutputs(changed, 1, altered, cached);
    if (HasFlag(kProceduralReadable) || changed)
    {
        if (SubstanceKit::HandleStart(handle, 0) != 0)
            ErrorStringObject("Failed to start substance computation", GetInstanceID());
        // Flushed even if the start failed, and also on the path below where nothing is started,
        // so pushed work does not carry over into the next computation.
        SubstanceKit::HandleFlush(handle);
        // This function never fills outputs itself, so the write has to come after the run that
        // produces its records.
        WriteDiskCache(outputs, cached);
        return true;
    }
    SubstanceKit::HandleFlush(handle);
    // Nothing had to be computed; the result is true if the cache supplied at least one texture.
    return !cached.empty();
}

// Pass 0 pushes the values of flagged inputs and adds their textures to altered. Pass 1 pushes
// hints without values, sets changed and clears the flags.
void ProceduralMaterial::ApplyInputs(bool& changed, int pass, std::set<uint32_t>& altered)
{
    SubstanceKit::Handle* handle = GetSubstanceHandle();
    const bool constSizeAndSeed = HasFlag(kProceduralConstSizeAndSeed);
    size_t imageSlot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        const bool isImage = input.internalType == SubstanceKit::kInputImage;
        // Image inputs are numbered by their order among images, which is the index into
        // inputImages: for float, image, float, image the slots are 0 and 1. The count advances
        // before any skip so that later images keep their slot.
        const size_t slot = isImage ? imageSlot++ : 0;
        // Skipped in both passes, so these two inputs are neither pushed nor have their flags
        // cleared.
        if (constSizeAndSeed && (input.name == "$outputsize" || input.name == "$randomseed"))
            continue;
        if (pass == 1)
        {
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputHintPending)) != 0)
            {
                if ((input.flags & kSubstanceInputNoHint) == 0 &&
                    SubstanceKit::HandlePushSetInput(handle, SubstanceKit::kPushHint, input.internalIndex,
                                                     unsigned(input.internalType), nullptr, 0) != 0)
                    ErrorStringObject("Failed to apply substance input as hint", GetInstanceID());
                changed = true;
                // Cleared only now, because pass 0 had to see it. kSubstanceInputHintPending is
                // not cleared here.
                input.flags &= ~uint32_t(kSubstanceInputChanged);
            }
            if ((input.flags & kSubstanceInputMustPush) != 0)
            {
                changed = true;
                input.flags &= ~uint32_t(kSubstanceInputMustPush);
            }
            continue;
        }
        if ((input.flags & (kSubstanceInputChanged | kSubstanceInputMustPush)) == 0)
            continue;
        unsigned result = 0;
        bool pushed = false;
        const int type = input.internalType;
        // Types 0 to 3 take the stored floats as they are; integer types need the conversion
        // below, since values are held as floats.
        if (type >= 0 && type <= 3)
        {
            result = SubstanceKit::HandlePushSetInput(handle, 0, input.internalIndex, unsigned(type),
                                                      input.value.scalar, 0);
            pushed = true;
        }
        else if (IsSubstanceIntegerType(type))
        {
            int32_t values[4];
            // All four values are converted whatever the type, so the kit is never handed an
            // uninitialised element.
            for (int i = 0; i < 4; ++i)
                values[i] = TruncateForKit(input.value.scalar[i]);
            result = SubstanceKit::HandlePushSetInput(handle, 0, input.internalIndex, unsigned(type), values, 0);
            pushed = true;
        }
        else if (isImage)
        {
            if (slot < inputImages.size() && inputImages[slot].kitTexture != nullptr)
            {
                // Pushes the record's address, not pixels. ApplyTextureInput later fills that same
                // record, so it must stay allocated while the handle uses it.
                result = SubstanceKit::HandlePushSetInput(handle, 0, input.internalIndex, unsigned(type),
                                                          inputImages[slot].kitTexture, 0);
                pushed = true;
            }
            else
                ErrorStringObject("failed to apply substance input image", GetInstanceID());
        }
        else
            ErrorStringObject("unsupported substance input type", GetInstanceID());
        if (pushed && result != 0)
            ErrorStringObject("Failed to apply substance input", GetInstanceID());
        // Runs even if the push failed or the type is unsupported, so the dependent textures are
        // still requested.
        altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Selects textures by package UID but names them to the kit by output UID. With nothing to request
// it resets changed, which cancels the start for a material that is not readable, even if an input
// was altered.
void ProceduralMaterial::ApplyOutputs(bool& changed, int pass, std::set<uint32_t>& altered,
                                      const std::set<uint32_t>& cached)
{
    SubstanceSystem* system = GetSubstanceSystem();
    // A width of 0 in the uploaded parameters marks a texture without an upload yet; it is
    // requested even when no input changed. Pass 1 needs no repeat, as altered carries over.
    if (pass == 0)
        for (ProceduralTexture* texture : textures)
            if (texture != nullptr && texture->GetUploadedParameters().width == 0)
            {
                altered.insert(texture->GetPackageUID());
                changed = true;
            }
    std::map<uint32_t, ProceduralTexture*>& map = system->GetOutputTextures();
    // The map belongs to the system and is rebuilt on each pass, so it holds only this material's
    // current requests and no textures left from an earlier one.
    map.clear();
    std::vector<uint32_t> list;
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr || altered.count(texture->GetPackageUID()) == 0 ||
            cached.count(texture->GetPackageUID()) != 0)
            continue;
        map[texture->GetOutputUID()] = texture;
        list.push_back(texture->GetOutputUID());
    }
    if (list.empty())
    {
        // Clearing the set also leaves pass 1 with an empty list, unless inputs add to it again,
        // which they do only in pass 0.
        altered.clear();
        changed = false;
        return;
    }
    const unsigned flags = pass == 0 ? SubstanceKit::kPushOutputsAreUIDs
                                     : (SubstanceKit::kPushOutputsAreUIDs | SubstanceKit::kPushHint);
    if (SubstanceKit::HandlePushOutputs(GetSubstanceHandle(), flags, list.data(), unsigned(list.size()), 0) != 0)
        ErrorStringObject("Failed to apply substance texture outputs", GetInstanceID());
}

// Fills the record of one image input with pixels in the layout the kit describes. On each early
// return kitSlot is left untouched, so the kit gets a texture only after the pixels have been
// prepared.
void ProceduralMaterial::ApplyTextureInput(unsigned kitInputIndex, const SubstanceKit::TextureInputDesc& desc,
                                           SubstanceKit::Texture** kitSlot)
{
    SubstanceInput* found = nullptr;
    size_t slotIndex = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        // Stops at the match, so slotIndex counts just the images before it, the same numbering
        // ApplyInputs uses.
        if (input.internalIndex == kitInputIndex)
        {
            found = &input;
            break;
        }
        if (input.internalType == SubstanceKit::kInputImage)
            ++slotIndex;
    }
    if (found == nullptr || found->internalType != SubstanceKit::kInputImage || slotIndex >= inputImages.size())
    {
        ErrorStringObject("Failed to push Substance texture input", GetInstanceID());
        return;
    }
    SubstanceTextureInput& slot = inputImages[slotIndex];
    const uint32_t format = desc.pixelFormat;
    if (!IsAcceptedImageFormat(format))
    {
        char text[512];
        std::snprintf(text, sizeof(text),
                      "Failed to push Substance texture input : unsupported format %d for input %s of material %s",
                      int(format), found->name.c_str(), GetName());
        ErrorStringObject(text, GetInstanceID());
        return;
    }
    // Format 0 is four 8-bit channels, 4 bytes a pixel; 24 is three 16-bit channels, 6 bytes; 28
    // is one 16-bit channel, 2 bytes. Luminance still extracts to RGB24 and is averaged later.
    const bool wide = (format & 16) != 0;
    const bool luminance = ((format >> 2) & 3) == 3;
    const bool rgba = (format & ~16u) == 0;
    const int imageFormat = rgba ? kTexFormatRGBA32 : kTexFormatRGB24;
    const int channels = luminance ? 1 : (rgba ? 4 : 3);
    const int bytesPerPixel = channels * (wide ? 2 : 1);
    const int width = int(desc.level0Width), height = int(desc.level0Height);
    if (width <= 0 || height <= 0)
    {
        ErrorStringObject("Failed to push Substance texture input", GetInstanceID());
        return;
    }
    SubstanceKit::Texture& record = *slot.kitTexture;
    // Buffers are reused while the description stays the same. For 8-bit luminance the image ends
    // up as Alpha8, so the format test fails on the next call and it is turned back into RGB24
    // before extraction.
    const bool matches = record.level0Width == width && record.level0Height == height &&
                         record.pixelFormat == format && slot.image != nullptr &&
                         slot.image->GetFormat() == imageFormat;
    if (!matches)
    {
        *slot.desc = desc;
        record.level0Width = uint16_t(width);
        record.level0Height = uint16_t(height);
        record.pixelFormat = uint8_t(format);
        record.channelsOrder = 0;
        record.mipmapCount = uint8_t(desc.mipmapCount);
        if (slot.image == nullptr)
            slot.image = new Image(width, height, imageFormat);
        else
            slot.image->ReformatImage(width, height, imageFormat);
        if (slot.buffer16 != nullptr)
            FreeWithLabel(slot.buffer16, kMemSubstance);
        slot.buffer16 = nullptr;
        if (wide)
        {
            // Image holds 8-bit channels here, so wide formats get a buffer of their own. 256 x
            // 256 in format 24 takes 256 * 256 * 6 = 393216 bytes.
            slot.buffer16 = static_cast<uint16_t*>(MallocWithLabel(size_t(width) * size_t(height) * size_t(bytesPerPixel),
                                                                   16, kMemSubstance,
                                                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                                                   __LINE__));
            if (slot.buffer16 == nullptr)
            {
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
            record.buffer = slot.buffer16;
        }
        else
            record.buffer = slot.image->GetImageData();
    }
    if (slot.image->GetImageData() == nullptr)
        return;
    // The source is looked up and extracted on every call, even when the buffers were reused, so
    // new source pixels are picked up.
    Texture2D* source = DereferenceAs<Texture2D>(slot.sourceTextureID);
    static const uint8_t kClear[4] = {0, 0, 0, 0};
    static const uint8_t kRed[4] = {255, 0, 0, 255};
    bool read = false;
    // A missing source yields transparent black without an error, while one that cannot be
    // extracted is logged and yields opaque red.
    if (source == nullptr)
        slot.image->ClearImage(kClear, kClearImageAll);
    else if (source->ExtractImage(slot.image, 0))
    {
        read = true;
        // Only extracted pixels need flipping; the solid fills look the same either way up.
        slot.image->FlipImageY();
    }
    else
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", GetInstanceID());
        // Raw data that is present but not extractable points to the compression format; absent
        // data means the pixels are not in memory.
        if (source->GetRawImageData() != nullptr)
            ErrorStringObject("ProceduralMaterial: Texture input is compressed in undecompressable format, you should "
                              "switch it to RAW, then reimport the material",
                              source->GetInstanceID());
        else
            ErrorStringObject("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                              source->GetInstanceID());
        slot.image->ClearImage(kRed, kClearImageAll);
    }
    (void)read;
    // Counts the bytes per pixel of slot.image, not of the kit's layout: it is 3 for luminance,
    // where channels is 1.
    const int sourceChannels = imageFormat == kTexFormatRGBA32 ? 4 : 3;
    const size_t pixels = size_t(width) * size_t(height);
    if (luminance && wide)
    {
        for (int y = 0; y < height; ++y)
        {
            const uint8_t* row = slot.image->GetRowPtr(y);
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* p = row + x * sourceChannels;
                // Averages and scales in one integer step: (10, 20, 30) gives 60 * 256 / 3 = 5120.
                // White gives 65280, so the result fits 16 bits, and the intermediate stays far
                // inside int.
                slot.buffer16[size_t(y) * size_t(width) + size_t(x)] = uint16_t(((p[0] + p[1] + p[2]) * 256) / 3);
            }
        }
    }
    else if (luminance)
    {
        auto* gray = new Image(width, height, kTexFormatAlpha8);
        if (gray->GetImageData() != nullptr)
            for (int y = 0; y < height; ++y)
            {
                const uint8_t* row = slot.image->GetRowPtr(y);
                uint8_t* out = gray->GetRowPtr(y);
                for (int x = 0; x < width; ++x)
                {
                    const uint8_t* p = row + x * sourceChannels;
                    out[x] = uint8_t((p[0] + p[1] + p[2]) / 3);
                }
            }
        // Deleted only after the averaging loop has read it. record.buffer pointed into the old
        // image, so it must be moved to the new one along with slot.image.
        delete slot.image;
        slot.image = gray;
        record.buffer = gray->GetImageData();
    }
    else if (wide)
    {
        for (int y = 0; y < height; ++y)
        {
            const uint8_t* row = slot.image->GetRowPtr(y);
            // Multiplying by 257 repeats the byte in both halves, so 0 stays 0, 128 becomes 32896
            // and 255 becomes 65535. Rows are read through GetRowPtr, while buffer16 is packed
            // without gaps.
            for (int i = 0; i < width * channels; ++i)
                slot.buffer16[size_t(y) * size_t(width) * size_t(channels) + size_t(i)] = uint16_t(row[i] * 257);
        }
    }
    else
        record.buffer = slot.image->GetImageData();
    (void)pixels;
    // Hands over the slot's own record, which the material still owns; the caller may pass null if
    // it does not want it.
    if (kitSlot != nullptr)
        *kitSlot = slot.kitTexture;
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr)
        system->RegisterInputImage(GetSubstanceHandle(), this);
}
