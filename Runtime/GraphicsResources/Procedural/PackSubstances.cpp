// Linking: the materials of a batch push their packages into one linker, declare their outputs in
// the formats and channel layouts their textures need, and share one linked binary and kit handle.
// Callers hold the system's link mutex: currentPackedMaterial and the packages' push state are
// shared by every pack.

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralMaterial.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralTexture.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceArchive.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// InitLinker registers the collision callback with a null user pointer, so this tells it whose
// package is being pushed. PackSubstances sets it before a push and clears it after the loop;
// while it is null, collisions are ignored.
ProceduralMaterial* s_CurrentPackedMaterial = nullptr;

// Truncates toward zero: 3.9 gives 3 and -3.9 gives -3. The test is phrased so that NaN fails it
// too; NaN and values outside the range give 0, where a bare cast would be undefined.
int32_t TruncateConstant(float value)
{
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return int32_t(value);
}

unsigned KitPixelFormat(int textureFormat)
{
    switch (textureFormat)
    {
    case kTexFormatDXT1: return 1;
    case kTexFormatDXT5: return 17;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: return 7;
    case kTexFormatETC_RGB4: return 11;
    default: return 0;
    }
}

void LogWithNumber(const char* format, int number, int instanceID)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, number);
    ErrorStringObject(text, instanceID);
}

void MarkAll(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->SetFlag(kProceduralBroken);
}

// Either pointer may be null, so a half-built linker can be passed. The handle was created from
// the context and therefore goes first.
void ReleaseLinker(SubstanceKit::LinkerHandle* handle, SubstanceKit::LinkerContext* context)
{
    if (handle != nullptr)
        SubstanceKit::LinkerHandleRelease(handle);
    if (context != nullptr)
        SubstanceKit::LinkerContextRelease(context);
}

bool InitLinker(SubstanceKit::LinkerContext*& context, SubstanceKit::LinkerHandle*& handle);

// Input UIDs unknown (old data): link the package alone and read them off a handle.
bool LookUpInputUIDs(ProceduralMaterial* material)
{
    SubstanceKit::LinkerContext* context = nullptr;
    SubstanceKit::LinkerHandle* linker = nullptr;
    SubstanceArchive* package = material->GetPackage();
    bool ok = InitLinker(context, linker) && package != nullptr &&
              SubstanceKit::LinkerHandlePushAssemblyMemory(linker, package->GetPackageData(),
                                                           package->GetPackageSize()) == 0;
    // Everything the package offers is selected, so every input is in the binary.
    for (ProceduralTexture* texture : material->GetTextures())
    {
        if (!ok || texture == nullptr)
            continue;
        SubstanceKit::ShuffleDesc desc;
        for (int c = 0; c < 4; ++c)
            desc.channels[c] = {texture->GetPackageUID(), uint32_t(c), 0.0f, 1.0f};
        uint32_t uid = 0;
        ok = SubstanceKit::LinkerHandleCreateShuffledOutput(linker, &uid, 0, 0, 2, &desc) == 0 &&
             SubstanceKit::LinkerHandleSelectOutputs(linker, SubstanceKit::kSelectSelect, uid) == 0;
    }
    const void* binary = nullptr;
    size_t size = 0;
    SubstanceKit::Handle* handle = nullptr;
    ok = ok && SubstanceKit::LinkerHandleLink(linker, &binary, &size) == 0 &&
         SubstanceKit::HandleInit(&handle, GetSubstanceSystem()->GetContext(), binary, size, 0) == 0;
    if (ok)
    {
        // The stored internalIndex is used here as an index into a binary linked from this package
        // alone. PackSubstances later replaces it with the index in the shared binary. An input
        // whose query fails keeps its old identifier.
        for (SubstanceInput& input : material->GetInputs())
        {
            SubstanceKit::InputDesc desc;
            if (SubstanceKit::HandleGetInputDesc(handle, input.internalIndex, &desc) == 0)
                input.internalIdentifier = desc.inputId;
        }
        // This handle was made over the linker's own binary, not a copy, so it is released before
        // the linker.
        SubstanceKit::HandleRelease(handle);
    }
    ReleaseLinker(linker, context);
    return ok;
}
} // namespace

// Kind 0 renames outputs, kind 1 inputs. Matching uses the stored package identifiers, which stay
// fixed, and the new UID goes to the output or runtime identifier. If output 7 becomes 90, a
// texture with package UID 7 gets output UID 90, and one that borrows its alpha from 7 gets 90 as
// its alpha output UID.
void SubstanceLinkerUIDCollision(void*, unsigned kind, uint32_t oldUID, uint32_t newUID)
{
    ProceduralMaterial* material = s_CurrentPackedMaterial;
    if (material == nullptr)
        return;
    if (kind == 0)
    {
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture == nullptr)
                continue;
            if (texture->GetPackageUID() == oldUID)
                texture->SetOutputUID(newUID);
            if (texture->GetAlphaSourcePackageUID() == oldUID)
                texture->SetAlphaSourceOutputUID(newUID);
        }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : material->GetInputs())
            if (input.internalIdentifier == oldUID)
            {
                input.runtimeIdentifier = newUID;
                break;
            }
    }
}

namespace
{
bool InitLinker(SubstanceKit::LinkerContext*& context, SubstanceKit::LinkerHandle*& handle)
{
    context = nullptr;
    handle = nullptr;
    if (SubstanceKit::LinkerContextInit(&context, 0x10001, 0x13) != 0)
        return false;
    if (SubstanceKit::LinkerContextSetCallback(context, SubstanceKit::kLinkerCallbackUIDCollision,
                                               reinterpret_cast<SubstanceKit::GenericCallback>(
                                                   &SubstanceLinkerUIDCollision),
                                               nullptr) != 0 ||
        SubstanceKit::LinkerHandleInit(&handle, context) != 0)
    {
        ReleaseLinker(handle, context);
        context = nullptr;
        handle = nullptr;
        return false;
    }
    return true;
}
} // namespace

// Gives each texture a new output whose four channels are picked, and inverted where needed, from
// the package's outputs. It starts from the output UIDs set by PackSubstances or the collision
// callback. The first non-zero kit result is returned at once, with earlier textures already
// switched to their new UIDs.
unsigned ShuffleOutputs(SubstanceKit::LinkerHandle* linker, ProceduralMaterial* material)
{
    for (ProceduralTexture* texture : material->GetTextures())
    {
        if (texture == nullptr)
            continue;
        texture->declaredUID = texture->GetOutputUID();
        const uint32_t u = texture->GetOutputUID();
        SubstanceKit::ChannelRecord r, g, b, a;
        uint32_t levels = 0;
        // Mode 3 spreads channel 1, inverted, over red, green and blue and moves channel 0 to
        // alpha; mode 4 keeps the order and inverts green alone. Levels running from 1 to 0 do the
        // inverting, so 0.25 comes out as 0.75.
        if (texture->GetUsageMode() == 3)
        {
            r = g = b = {u, 1, 1.0f, 0.0f};
            a = {u, 0, 0.0f, 1.0f};
            levels = 1;
        }
        else if (texture->GetUsageMode() == 4)
        {
            r = {u, 0, 0.0f, 1.0f};
            g = {u, 1, 1.0f, 0.0f};
            b = {u, 2, 0.0f, 1.0f};
            a = {u, 3, 0.0f, 1.0f};
            levels = 1;
        }
        else
        {
            r = {u, 0, 0.0f, 1.0f};
            g = {u, 1, 0.0f, 1.0f};
            b = {u, 2, 0.0f, 1.0f};
            // Another output supplies alpha only when a source is set and its UID is known;
            // otherwise the texture's own output does. Grayscale sources are read from channel 0,
            // others from channel 3.
            const uint32_t alpha = (texture->m_AlphaSource != 0 && texture->GetAlphaSourceOutputUID() != 0)
                                       ? texture->GetAlphaSourceOutputUID()
                                       : u;
            a = {alpha, texture->m_AlphaSourceIsGrayscale ? 0u : 3u, 0.0f, 1.0f};
            if (texture->m_AlphaSourceIsInverted)
            {
                levels = 1;
                a.levelMin = 1.0f;
                a.levelMax = 0.0f;
            }
        }
        SubstanceKit::ShuffleDesc desc;
        if (texture->GetTextureFormat() == kTexFormatARGB32)
        {
            // KitPixelFormat gives ARGB32 the same 0 as unlisted formats, so its alpha-first order
            // has to be made here by moving the channels.
            desc.channels[0] = a;
            desc.channels[1] = r;
            desc.channels[2] = g;
            desc.channels[3] = b;
        }
        else
        {
            desc.channels[0] = r;
            desc.channels[1] = g;
            desc.channels[2] = b;
            desc.channels[3] = a;
        }
        desc.useLevels = levels;
        uint32_t uid = 0;
        if (unsigned result = SubstanceKit::LinkerHandleCreateShuffledOutput(
                linker, &uid, KitPixelFormat(texture->GetTextureFormat()), unsigned(texture->m_Mipmaps), 2, &desc);
            result != 0)
            return result;
        texture->SetOutputUID(uid);
        // An input that alters the alpha source alters this texture too. If an input's set is {7}
        // and this texture, package UID 9, borrows alpha from 7, the set becomes {7, 9}. Packing
        // again adds nothing new.
        if (texture->m_AlphaSource != 0)
            for (SubstanceInput& input : material->GetInputs())
                if (input.alteredTexturesUID.count(texture->GetAlphaSourcePackageUID()) != 0)
                    input.alteredTexturesUID.insert(texture->GetPackageUID());
    }
    return 0;
}

// Links the usable materials into one SubstanceData record that they share. A failure tied to one
// material marks and drops just that one, while a failure in a shared step marks the batch. If one
// of three materials has lost its package and the rest succeeds, the other two share a record
// whose users is 2.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    SubstanceKit::LinkerContext* context = nullptr;
    SubstanceKit::LinkerHandle* linker = nullptr;
    if (!InitLinker(context, linker))
    {
        ErrorString("Failed to initialize substance linker");
        MarkAll(materials);
        return;
    }
    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* material : materials)
    {
        // Tested before the package, because loading behaviour 3 may go without one and must not
        // be marked broken for it.
        if (material->HasFlag(kProceduralBroken) || material->GetLoadingBehavior() == 3)
            continue;
        SubstanceArchive* package = material->GetPackage();
        if (package == nullptr)
        {
            material->SetFlag(kProceduralBroken);
            continue;
        }
        s_CurrentPackedMaterial = material;
        // An earlier pack may have left shuffled UIDs here. The reset has to precede the push,
        // since the callback can write renamed UIDs during it and a later reset would undo them.
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr)
                texture->SetOutputUID(texture->GetPackageUID());
        // A zero in the first input is taken to mean that no identifiers were stored. The lookup
        // must precede the loop below, which copies them.
        if (!material->GetInputs().empty() && material->GetInputs().front().internalIdentifier == 0 &&
            !LookUpInputUIDs(material))
        {
            ErrorStringObject("Failed to initialize substance linker", material->GetInstanceID());
            material->SetFlag(kProceduralBroken);
            continue;
        }
        for (SubstanceInput& input : material->GetInputs())
            input.runtimeIdentifier = input.internalIdentifier;
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr)
                texture->SetAlphaSourceOutputUID(texture->GetAlphaSourcePackageUID());
        // One push serves different prototypes of a package, but a repeated prototype needs its
        // own push to get separate inputs and outputs. For prototypes p, q and p in one package,
        // the first material pushes, the second reuses that push and the third pushes again, with
        // the callback recording any renamed UIDs.
        if (!package->pushedToLinker || package->pushedPrototypes.count(material->m_PrototypeName) != 0)
        {
            if (SubstanceKit::LinkerHandlePushAssemblyMemory(linker, package->GetPackageData(),
                                                             package->GetPackageSize()) != 0)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                                  material->GetInstanceID());
                material->SetFlag(kProceduralBroken);
                continue;
            }
            package->pushedToLinker = true;
        }
        package->pushedPrototypes.insert(material->m_PrototypeName);
        if (unsigned result = ShuffleOutputs(linker, material); result != 0)
        {
            LogWithNumber("Failed to pack substance (ShuffleOutputs, %d)", int(result), material->GetInstanceID());
            material->SetFlag(kProceduralBroken);
            continue;
        }
        // Size and seed are set as constants in the linked binary, under the identifier the linker
        // knows after any collision. A refused constant ends the loop without marking the material
        // broken.
        if (material->HasFlag(kProceduralConstSizeAndSeed))
            for (SubstanceInput& input : material->GetInputs())
            {
                if (input.name != "$outputsize" && input.name != "$randomseed")
                    continue;
                int32_t values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = TruncateConstant(input.value.scalar[i]);
                if (SubstanceKit::LinkerHandleSetConstantInput(linker, input.runtimeIdentifier, values) != 0)
                    break;
            }
        packed.push_back(material);
    }
    s_CurrentPackedMaterial = nullptr;

    // The push state lives on the packages and outlasts the linker; left set, it would make the
    // next batch skip a push its new linker needs. It walks materials, not packed, because a
    // dropped material may have pushed too.
    auto endPushState = [&] {
        for (ProceduralMaterial* material : materials)
            if (SubstanceArchive* package = material->GetPackage(); package != nullptr)
            {
                package->pushedToLinker = false;
                package->pushedPrototypes.clear();
            }
    };
    if (packed.empty())
    {
        endPushState();
        ReleaseLinker(linker, context);
        return;
    }
    // Starting from an empty selection leaves out the outputs created for materials that were
    // dropped above.
    if (SubstanceKit::LinkerHandleSelectOutputs(linker, SubstanceKit::kSelectClear, 0) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        MarkAll(packed);
        endPushState();
        ReleaseLinker(linker, context);
        return;
    }
    for (auto it = packed.rbegin(); it != packed.rend();)
    {
        ProceduralMaterial* material = *it;
        unsigned failure = 0;
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr && failure == 0)
                failure = SubstanceKit::LinkerHandleSelectOutputs(linker, SubstanceKit::kSelectSelect,
                                                                  texture->GetOutputUID());
        if (failure != 0)
        {
            LogWithNumber("Failed to pack substance (Substance_Linker_Select_Select, %d)", int(failure),
                          material->GetInstanceID());
            material->SetFlag(kProceduralBroken);
            // With A, B and C and B failing, erase returns the position of C, and the reverse
            // iterator built from it refers to A, the next one to visit.
            it = std::make_reverse_iterator(packed.erase(std::next(it).base()));
        }
        else
            ++it;
    }
    if (packed.empty())
    {
        endPushState();
        ReleaseLinker(linker, context);
        return;
    }
    void* recordMemory = MallocWithLabel(sizeof(SubstanceData), 32, kMemSubstance,
                                         kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (recordMemory == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkAll(packed);
        endPushState();
        ReleaseLinker(linker, context);
        return;
    }
    auto* record = new (recordMemory) SubstanceData();
    auto freeRecord = [&] {
        record->~SubstanceData();
        FreeWithLabel(recordMemory, kMemSubstance);
    };
    ProceduralMaterial* first = packed.front();
    // Linked data is cached by prototype name alone, so the cache is used just for a batch of one
    // runtime copy; the binary of a larger batch holds other materials as well.
    const bool singleCopy = packed.size() == 1 && first->HasFlag(kProceduralRuntimeCopy);
    SubstanceArchive* firstPackage = first->GetPackage();
    if (singleCopy && firstPackage->HasLinkedData(first->m_PrototypeName))
    {
        // The bytes stay the package's: ownsBinary is not set here, so releasing the record leaves
        // them alone.
        record->binary = const_cast<uint8_t*>(firstPackage->GetLinkedData(first->m_PrototypeName));
        record->size = firstPackage->GetLinkedDataSize(first->m_PrototypeName);
    }
    else
    {
        const void* binary = nullptr;
        size_t size = 0;
        if (SubstanceKit::LinkerHandleLink(linker, &binary, &size) != 0)
        {
            ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first->GetInstanceID());
            MarkAll(packed);
            freeRecord();
            endPushState();
            ReleaseLinker(linker, context);
            return;
        }
        bool stored = false;
        if (singleCopy)
        {
            if (!firstPackage->HasLinkedData(first->m_PrototypeName) &&
                !firstPackage->SaveLinkedData(first->m_PrototypeName, binary, size))
            {
                char text[512];
                std::snprintf(text, sizeof(text), "Failed to save SBSBIN data for material %s", first->GetName());
                WarningString(text);
            }
            if (firstPackage->HasLinkedData(first->m_PrototypeName))
            {
                record->binary = const_cast<uint8_t*>(firstPackage->GetLinkedData(first->m_PrototypeName));
                record->size = firstPackage->GetLinkedDataSize(first->m_PrototypeName);
                stored = true;
            }
        }
        if (!stored)
        {
            // The linker is released below, so the record keeps its own copy of the link result.
            // Asking for at least one byte keeps a null result as a sign of failure even for size
            // 0.
            record->binary = static_cast<uint8_t*>(
                MallocWithLabel(std::max<size_t>(size, 1), 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory,
                                __FILE__, __LINE__));
            if (record->binary == nullptr)
            {
                ErrorString("Could not allocate memory for Substance linked data");
                MarkAll(packed);
                freeRecord();
                endPushState();
                ReleaseLinker(linker, context);
                return;
            }
            std::memcpy(record->binary, binary, size);
            record->size = size;
            record->ownsBinary = true;
        }
    }
    endPushState();
    ReleaseLinker(linker, context);

    if (SubstanceKit::HandleInit(&record->handle, GetSubstanceSystem()->GetContext(), record->binary, record->size,
                                 0) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first->GetInstanceID());
        MarkAll(packed);
        // No material takes the record in this case, so users stays 0 and the cleanup at the end
        // frees it; the null handle tells that cleanup to release none.
        record->handle = nullptr;
    }
    else
    {
        for (ProceduralMaterial* material : packed)
        {
            bool error = false;
            for (SubstanceInput& input : material->GetInputs())
            {
                input.internalIndex = 0xFFFFFFFFu;
                SubstanceKit::InputDesc desc;
                // The handle covers the whole batch, so each input is searched for by runtime
                // identifier until the kit refuses an index. An index still at 0xFFFFFFFF
                // afterwards means not found.
                for (unsigned index = 0; SubstanceKit::HandleGetInputDesc(record->handle, index, &desc) == 0; ++index)
                    if (desc.inputId == input.runtimeIdentifier)
                    {
                        input.internalIndex = index;
                        break;
                    }
                // Inputs set as constants may be absent from the handle, which is no error for
                // them.
                const bool constant = material->HasFlag(kProceduralConstSizeAndSeed) &&
                                      (input.name == "$outputsize" || input.name == "$randomseed");
                if (input.internalIndex == 0xFFFFFFFFu && !constant)
                    error = true;
            }
            if (error)
            {
                ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
                material->SetFlag(kProceduralBroken);
                continue;
            }
            // An earlier record must have been released beforehand, as ApplyInputValue does,
            // because this assignment leaves its count alone. ReleaseSubstanceData later gives
            // this use back.
            material->substanceData = record;
            ++record->users;
        }
    }
    // Reached with no users when the handle could not be made or the input check rejected the
    // materials one by one. The handle is released before the binary it was made over.
    if (record->users == 0)
    {
        if (record->handle != nullptr)
            SubstanceKit::HandleRelease(record->handle);
        if (record->ownsBinary)
            FreeWithLabel(record->binary, kMemSubstance);
        freeRecord();
    }
}
