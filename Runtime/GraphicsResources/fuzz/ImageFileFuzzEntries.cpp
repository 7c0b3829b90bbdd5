/*
 * Turns arbitrary bytes into one full life of a texture: create, load, encode, destroy.
 * Initialization runs at the start of every input and registers the classes only when Texture2D is
 * still unknown, so either caller may go first. A broken promise ends in abort, which a fuzzer and
 * a test run both notice, while a normal input returns 0.
 */
#include "Runtime/GraphicsResources/fuzz/ImageFileFuzzEntries.h"

#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdlib>
#include <vector>

namespace
{
void IgnoreImageFileFuzzLog(const std::string&, const std::string&, int) {}
} // namespace

void InitializeImageFileFuzzing(bool quietConsole)
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(Texture2D::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    if (quietConsole)
        SetLogCallback(&IgnoreImageFileFuzzLog, false);
}

int FuzzLoadImageOneInput(const uint8_t* data, size_t size)
{
    InitializeImageFileFuzzing(false);
    // Exactly the input's bytes, so a sanitizer sees any read past them.
    std::vector<uint8_t> bytes(data, data + size);
    Texture2D* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return 0;
    texture->Reset();
    // An empty input is passed as a null pointer with size 0, so LoadImage has to cope with both
    // at once.
    texture->LoadImage(bytes.empty() ? nullptr : bytes.data(), bytes.size(), false, false);
    // Decoded or placeholder, the texture holds pixels; small ones are encoded again.
    if (texture->GetTextureData() == nullptr)
        std::abort();
    // At most 65536 pixels are encoded, which keeps large images from slowing the run. JPEG is
    // tried only after PNG has succeeded, into the same array.
    if (texture->GetDataWidth() * texture->GetDataHeight() <= 256 * 256)
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        if (!texture->EncodeToPNG(out) || !texture->EncodeToJPG(out, 50))
            std::abort();
    }
    DestroySingleObject(texture);
    return 0;
}
