/*
 * Drives the Texture2D reader, the pixel access and the writer in one pass over a single input.
 * The first byte picks the reader and the rest is served to it from one memory block; whatever
 * state the reader leaves is then walked, if small enough, and written out. Classes are registered
 * on the first input or by the initializer, whichever comes first, and nothing but the registry
 * and the log callback outlives an input.
 */
#include "Runtime/GraphicsResources/fuzz/Texture2DFuzzEntries.h"

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <vector>

namespace
{
void IgnoreTexture2DFuzzLog(const std::string&, const std::string&, int) {}
} // namespace

void InitializeTexture2DFuzzing(bool quietConsole)
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(Texture2D::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    if (quietConsole)
        SetLogCallback(&IgnoreTexture2DFuzzLog, false);
}

int FuzzTexture2DOneInput(const uint8_t* data, size_t size)
{
    // Without a selector byte there is nothing to choose a reader by, and size - 1 below would
    // wrap around.
    if (size < 1)
        return 0;
    InitializeTexture2DFuzzing(false);
    const bool swapped = (data[0] & 1) != 0;
    // Exactly the object's bytes, so a sanitizer sees any read past them; an empty object still
    // needs a block for the cacher to point at.
    const size_t length = size - 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (bytes.empty())
        bytes.push_back(0);
    Texture2D* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return 0;
    texture->Reset();
    uint8_t* block = bytes.data();
    // The cacher gets the true length and the block's size separately. An input of 5 bytes gives 4
    // and 4; an input of 1 byte gives 0 and 1, so the padding byte is not counted as part of the
    // object.
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    // Both branches read the same range, from 0 to length, and differ only in the transfer class,
    // so each reader meets the same kind of damaged input.
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, length);
        texture->TransferStreamReadSwapped(transfer);
        transfer.EndRead();
    }
    else
    {
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, length);
        texture->TransferStreamRead(transfer);
        transfer.EndRead();
    }
    // The reader may have left no data at all, which the null test catches. The limit of 256 a
    // side bounds the work for one input.
    if (texture->GetTextureData() != nullptr && texture->GetDataWidth() <= 256 && texture->GetDataHeight() <= 256)
    {
        // Walk every level, and extract (decoding compressed data) into a small image.
        for (int level = 0; level < texture->GetMipmapCount(); ++level)
        {
            ImageReference reference;
            // A level for which no reference is given is skipped. Flipping the others touches
            // their pixels, so a level placed outside the data shows up under a sanitizer.
            if (texture->GetTextureData()->GetImageReference(&reference, 0, level))
                reference.FlipImageY();
        }
        Image out(8, 8, kTexFormatRGBA32);
        texture->ExtractImage(&out, 0);
    }
    // Runs even when the walk was skipped, so the writer also has to handle a texture without data
    // or with large dimensions.
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write(0);
    write.SetupWrite(writer);
    texture->TransferStreamWrite(write);
    write.CompleteWriting();
    DestroySingleObject(texture);
    return 0;
}
