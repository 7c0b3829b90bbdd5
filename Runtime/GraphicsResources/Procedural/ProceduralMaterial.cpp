/*
 * Carries a procedural material from loading to destruction, with its inputs, textures and linked
 * substance data. AfterLoad turns stored references into live pointers and, for most loading
 * behaviours, queues a rebuild with the SubstanceSystem; the linked record that PackSubstances
 * makes may be shared and is counted by its users. New input values pass through QueueInputValue
 * to ApplyInputValue, which fits them to the input's type and flags what changed. A runtime copy
 * starts on its source's textures and clones them at its first rebuild. Where both locks are
 * needed, the input mutex is taken before the link mutex.
 */
#include "Runtime/GraphicsResources/Procedural/ProceduralMaterial.h"

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralTexture.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceArchive.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(ProceduralMaterial)

namespace
{
// Evaluating this constant during static initialisation is what provides the class registration;
// the bool itself carries no information.
const bool s_ProceduralMaterialProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{ProceduralMaterial::kClassID, &ProceduralMaterial::RegisterClass,
                                                     nullptr, nullptr, nullptr});
    return true;
}();

int32_t TruncateToInt(float value)
{
    // NaN and out-of-range values have no integer: they become 0 rather than undefined behaviour.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return int32_t(value);
}
} // namespace

// One lock covers the inputs of all procedural materials, and as a local static it exists from the
// first call on. QueueInputValue can call ApplyInputValue while holding it, so one thread may take
// it twice and Mutex has to allow that.
Mutex& GetProceduralInputMutex()
{
    static Mutex mutex;
    return mutex;
}

// Type 3 has 4 components and type 8 has 2. Types 5 to 7 and values outside the table give -1, so
// a loop over i < count does not run for them.
int SubstanceComponentCount(int internalType)
{
    static const int kCounts[11] = {1, 2, 3, 4, 1, -1, -1, -1, 2, 3, 4};
    return (internalType >= 0 && internalType <= 10) ? kCounts[internalType] : -1;
}

bool IsSubstanceIntegerType(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

// Indices 0 to 2 give 64, 128 and 256 MiB, so index 0 returns 67108864. Index 3 gives 0, and an
// unknown index gives 1 instead of failing.
uint32_t GetSubstanceMemoryBudget(int index)
{
    switch (index)
    {
    case 0: return 64u << 20;
    case 1: return 128u << 20;
    case 2: return 256u << 20;
    case 3: return 0;
    default: return 1;
    }
}

template <class TransferFunction> void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template <class TransferFunction> void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
    transfer.Align();
}

template <class TransferFunction> void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    // A string can have any length, so the stream is aligned after it. Field names, order and
    // alignment together are the stored format; changing one breaks the reading of existing data.
    transfer.Align();
    transfer.Transfer(label, "label");
    transfer.Align();
    transfer.Transfer(group, "group");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    // The ordered set travels as a sorted sequence.
    std::vector<uint32_t> altered(alteredTexturesUID.begin(), alteredTexturesUID.end());
    transfer.Transfer(altered, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    if (transfer.IsReading())
    {
        alteredTexturesUID = std::set<uint32_t>(altered.begin(), altered.end());
        // A loaded input has not reached a handle yet, so it is marked for pushing whatever was
        // stored; a stored 13 loses the bits of 12 and becomes 1 before the flag is added. The
        // runtime identifier is not stored and starts equal to the package's until a pack renames
        // it.
        flags = (flags & ~12u) | kSubstanceInputMustPush;
        runtimeIdentifier = internalIdentifier;
    }
}

ProceduralMaterial::ProceduralMaterial(MemLabelIdentifier label, ObjectCreationMode mode) : Material(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr)
        generation = system->GetGeneration();
}

// Frees the texture slots alone; the linked data is given up earlier, in PrepareForDestroy.
ProceduralMaterial::~ProceduralMaterial()
{
    FreeTextureInputs();
}

void ProceduralMaterial::FreeTextureInputs()
{
    for (SubstanceTextureInput& slot : inputImages)
    {
        delete slot.kitTexture;
        delete slot.desc;
        delete slot.image;
        if (slot.buffer16 != nullptr)
            FreeWithLabel(slot.buffer16, kMemSubstance);
    }
    inputImages.clear();
}

void ProceduralMaterial::ReleaseInputImages()
{
    for (SubstanceTextureInput& slot : inputImages)
    {
        delete slot.image;
        slot.image = nullptr;
    }
}

// Writes null in place instead of erasing, so positions still match m_Textures. Loops over
// textures therefore have to test for null.
void ProceduralMaterial::ForgetTexture(ProceduralTexture* texture)
{
    std::replace(textures.begin(), textures.end(), texture, static_cast<ProceduralTexture*>(nullptr));
}

SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

// Entered with the object map locked and left the same way; the lock is open while the system and
// the textures let go of the material. RemoveMaterial comes before ReleaseSubstanceData so that
// the system has dropped the material by the time its handle goes.
void ProceduralMaterial::PrepareForDestroy()
{
    UnlockObjectMap();
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr)
        system->RemoveMaterial(this);
    // Textures may outlive the material: none keeps a pointer to it.
    for (const PPtr<ProceduralTexture>& entry : m_Textures)
    {
        Object* object = FindObjectInMemory(entry.GetInstanceID());
        // A runtime copy lists its source's textures until it clones them. The owner test keeps
        // those attached to the source when the copy is destroyed.
        if (object != nullptr && object->IsDerivedFromClassID(ProceduralTexture::kClassID) &&
            static_cast<ProceduralTexture*>(object)->GetSubstanceMaterial() == this)
            static_cast<ProceduralTexture*>(object)->DetachMaterial();
    }
    LockObjectMap();
    ReleaseSubstanceData();
    Super::PrepareForDestroy();
}

// Gives up this material's share of the linked record. With 3 users the count just drops to 2; the
// last user releases the handle, then the binary if the record owns it, then the record itself.
void ProceduralMaterial::ReleaseSubstanceData()
{
    if (substanceData != nullptr)
    {
        if (substanceData->users <= 1)
        {
            SubstanceKit::HandleRelease(substanceData->handle);
            if (substanceData->ownsBinary && substanceData->binary != nullptr)
                FreeWithLabel(substanceData->binary, kMemSubstance);
            substanceData->~SubstanceData();
            FreeWithLabel(substanceData, kMemSubstance);
        }
        else
            --substanceData->users;
        substanceData = nullptr;
    }
    // The next handle knows nothing of the current values, so the inputs are marked to be pushed
    // again.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputMustPush;
}

void ProceduralMaterial::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // LinkAlphaSources walks the live pointers that ResolveReferences fills in, so this order
    // matters.
    ResolveReferences();
    LinkAlphaSources();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    if (m_LoadingBehavior != 0 && m_LoadingBehavior != 5)
        system->QueueRebuild(this);
    system->RegisterAnimated(this);
}

// Unresolved IDs are reset to 0. The material is marked broken when it has no textures, when one
// is missing, or when the package is missing and the loading behaviour is not 3. The flag is set
// here but not cleared, so a later successful call does not repair the material.
void ProceduralMaterial::ResolveReferences()
{
    bool broken = m_Textures.empty();
    package = DereferenceAs<SubstanceArchive>(m_SubstancePackage.GetInstanceID());
    if (package == nullptr)
    {
        m_SubstancePackage.SetInstanceID(0);
        if (m_LoadingBehavior != 3)
            broken = true;
    }
    // Slots count image inputs alone: for float, image, float, image the two images use slots 0
    // and 1. Slots from an earlier call are kept and given the current source.
    size_t slot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != SubstanceKit::kInputImage)
            continue;
        if (inputImages.size() <= slot)
        {
            inputImages.emplace_back();
            inputImages.back().kitTexture = new SubstanceKit::Texture();
            inputImages.back().desc = new SubstanceKit::TextureInputDesc();
        }
        Texture2D* source = DereferenceAs<Texture2D>(input.value.texture.GetInstanceID());
        if (source == nullptr)
            input.value.texture.SetInstanceID(0);
        inputImages[slot].sourceTextureID = source != nullptr ? source->GetInstanceID() : 0;
        ++slot;
    }
    textures.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size() && !broken; ++i)
    {
        ProceduralTexture* texture = DereferenceAs<ProceduralTexture>(m_Textures[i].GetInstanceID());
        textures[i] = texture;
        if (texture == nullptr)
        {
            m_Textures[i].SetInstanceID(0);
            broken = true;
            break;
        }
        // The first material to claim a texture stays its owner, so resolving a runtime copy does
        // not take the source's textures away.
        if (texture->GetSubstanceMaterial() == nullptr)
            texture->SetSubstanceMaterial(this);
    }
    if (broken)
        SetFlag(kProceduralBroken);
}

// m_AlphaSource holds a texture type, not a UID: the value 4 picks the first texture whose m_Type
// is 4 and stores its package UID. Without a match the UID stays 0 and ShuffleOutputs falls back
// to the texture's own output. Textures already linked are skipped.
void ProceduralMaterial::LinkAlphaSources()
{
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr || texture->m_AlphaSource == 0 || texture->GetAlphaSourcePackageUID() != 0)
            continue;
        for (ProceduralTexture* other : textures)
            if (other != nullptr && other->m_Type == texture->m_AlphaSource)
            {
                texture->SetAlphaSourcePackageUID(other->GetPackageUID());
                break;
            }
    }
}

void ProceduralMaterial::RebuildTextures()
{
    // Cloning comes before queueing so that the rebuild targets the copy's own textures and not
    // the source's.
    if (HasFlag(kProceduralCloneTextures))
        CloneTextures();
    if (IsWorldPlaying() && m_LoadingBehavior == 3)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr)
        system->QueueRebuild(this);
}

void ProceduralMaterial::CloneTextures()
{
    ClearFlag(kProceduralCloneTextures);
    if (IsWorldPlaying() && m_LoadingBehavior == 3)
        return;
    for (PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* source = DereferenceAs<ProceduralTexture>(entry.GetInstanceID());
        ProceduralTexture* clone = source != nullptr ? source->Clone(this) : nullptr;
        // A texture that cannot be cloned leaves ID 0, and ResolveReferences below then marks the
        // material broken.
        entry.SetInstanceID(clone != nullptr ? clone->GetInstanceID() : 0);
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputMustPush;
    ResolveReferences();
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == 5)
        SetFlag(kProceduralGenerateOnLink);
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    auto* copy = static_cast<ProceduralMaterial*>(ProduceObject(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (copy == nullptr)
        return nullptr;
    copy->Reset();
    // The copy's own after-load must not queue it before it holds the source's fields.
    copy->m_LoadingBehavior = 0;
    copy->SetFlag(kProceduralBroken);
    copy->AfterLoad(0);
    copy->ClearFlag(kProceduralBroken);
    copy->m_SubstancePackage = m_SubstancePackage;
    copy->m_PrototypeName = m_PrototypeName;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_Textures = m_Textures;
    copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
    copy->m_Inputs = m_Inputs;
    copy->m_LoadingBehavior = m_LoadingBehavior;
    copy->m_Hash = m_Hash;
    // Four state bits of the source are dropped, then the two that mark a runtime copy with
    // textures still to clone are set. Without kProceduralConstSizeAndSeed, the copy's size and
    // seed stay live inputs when it is packed.
    copy->SetStoredFlags((GetFlags() & ~uint32_t(kProceduralCloneTextures | kProceduralConstSizeAndSeed |
                                                 kProceduralRuntimeCopy | kProceduralRemoved)) |
                         kProceduralRuntimeCopy | kProceduralCloneTextures);
    copy->ResolveReferences();
    // Its textures stay the source's until first use; the source owns them.
    copy->textures.assign(copy->m_Textures.size(), nullptr);
    // ResolveReferences stops at the first missing texture; this pass fills in each one that
    // resolves.
    for (size_t i = 0; i < copy->m_Textures.size(); ++i)
        copy->textures[i] = DereferenceAs<ProceduralTexture>(copy->m_Textures[i].GetInstanceID());
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr)
        system->RegisterAnimated(copy);
    return copy;
}

// Fits the value to the input's type and limits, stores it if it differs and flags the change. An
// unknown name is ignored.
void ProceduralMaterial::ApplyInputValue(const std::string& inputName, const SubstanceValue& value)
{
    MutexAutoLock lock(GetProceduralInputMutex());
    SubstanceInput* input = FindInput(inputName);
    if (input == nullptr)
        return;
    SubstanceValue next = value;
    const int count = SubstanceComponentCount(input->internalType);
    const bool integer = IsSubstanceIntegerType(input->internalType);
    if (input->type == 7 && !input->enumValues.empty())
    {
        // A number that is not in the list falls back to the first entry: with values 1, 2 and 4,
        // asking for 3 gives 1.
        const int32_t wanted = TruncateToInt(next.scalar[0]);
        const bool found = std::any_of(input->enumValues.begin(), input->enumValues.end(),
                                       [&](const SubstanceEnumItem& item) { return item.value == wanted; });
        if (!found)
            next.scalar[0] = float(input->enumValues.front().value);
    }
    else if ((input->flags & kSubstanceInputClamp) != 0)
    {
        for (int i = 0; i < count; ++i)
        {
            float& x = next.scalar[i];
            if (integer)
            {
                // Adding 0.5 before truncating rounds positive values: 3.6 becomes 4.1, then 4,
                // and a maximum of 3 brings it down to 3. The limits are truncated without
                // rounding, so a maximum of 3.9 also means 3.
                int32_t v = TruncateToInt(x + 0.5f);
                const int32_t lo = TruncateToInt(input->minimum);
                const int32_t hi = TruncateToInt(input->maximum);
                if (v < lo)
                    v = lo;
                else if (v > hi)
                    v = hi;
                x = float(v);
            }
            else if (x < input->minimum)
                x = input->minimum;
            else if (x > input->maximum)
                x = input->maximum;
        }
    }
    else if (integer)
    {
        for (int i = 0; i < count; ++i)
            next.scalar[i] = float(TruncateToInt(next.scalar[i] + 0.5f));
    }

    // Starts true, so image inputs and types without a component count are treated as changed even
    // when the same value is given again.
    bool changed = true;
    if (input->type == 8)
    {
        if (input->value.texture.GetInstanceID() != next.texture.GetInstanceID())
            input->value.texture = next.texture;
    }
    else if (count > 0)
    {
        // Types without a component count (5 to 7) have nothing to compare or copy.
        if (std::memcmp(input->value.scalar, next.scalar, size_t(count) * sizeof(float)) == 0)
            changed = false;
        else
            std::memcpy(input->value.scalar, next.scalar, size_t(count) * sizeof(float));
    }
    if (changed)
    {
        input->flags |= kSubstanceInputChanged;
        if (m_LoadingBehavior == 4 || m_LoadingBehavior == 5)
            SetFlag(kProceduralInputsChanged);
    }
    // Constants set at link time are fixed in the existing binary. The first value given for size
    // or seed, even an equal one, therefore clears the flag and drops the linked data, and the
    // next link keeps both as ordinary inputs.
    if (HasFlag(kProceduralConstSizeAndSeed) && (inputName == "$outputsize" || inputName == "$randomseed"))
    {
        ClearFlag(kProceduralConstSizeAndSeed);
        // Every pack holds the link mutex, so this relink never overlaps the thread's batch. A
        // material that is not linked yet is linked by the system's next batch instead: packing it
        // here, under the locks of the queueing call, would wait on that batch.
        SubstanceSystem* system = GetSubstanceSystem();
        // Has to be read before ReleaseSubstanceData, which drops the linked record.
        const bool linked = GetSubstanceHandle() != nullptr;
        ReleaseSubstanceData();
        if (system != nullptr && linked)
        {
            MutexAutoLock link(system->GetLinkMutex());
            PackSubstances({this});
        }
    }
}

// Unknown names are dropped here and do not reach the queue. With a system the change is handed
// over to it; without one it is applied at once, under the lock already held.
void ProceduralMaterial::QueueInputValue(const std::string& inputName, const SubstanceValue& value)
{
    MutexAutoLock lock(GetProceduralInputMutex());
    if (FindInput(inputName) == nullptr)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr)
        system->QueueInputChange(this, std::string(inputName), value);
    else
        ApplyInputValue(inputName, value);
}

// The rate is in milliseconds while time is in seconds. With a rate of 100 and a last update at
// 2.0, the next comes once time passes 2.1. A time that has gone backwards, say to 1.0, updates
// immediately, so a restarted clock does not stall the animation. A rate of 0 or less turns
// updates off.
void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    if (time < lastAnimationTime || time > lastAnimationTime + float(m_AnimationUpdateRate) / 1000.0f)
    {
        lastAnimationTime = time;
        SubstanceValue value;
        value.scalar[0] = time;
        QueueInputValue("$time", value);
        RebuildTextures();
    }
}

bool ProceduralMaterial::IsProcessing() const
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->HoldsMaterial(const_cast<ProceduralMaterial*>(this));
}

void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    ReloadAllWithMode(unload ? 1 : 0, load);
}

// Mode 1 unloads uploaded textures, and force asks for them to be brought back. The system is idle
// before textures are touched, and the second wait lets the queued rebuilds finish before
// returning.
void ProceduralMaterial::ReloadAllWithMode(int mode, bool force)
{
    std::vector<int32_t> ids;
    FindObjectIDsOfType(kClassID, &ids, true);
    SubstanceSystem* system = GetSubstanceSystem();
    if (ids.empty() || system == nullptr)
        return;
    system->WaitUntilIdle();
    for (int32_t id : ids)
    {
        auto* material = DereferenceAs<ProceduralMaterial>(id);
        if (material == nullptr)
            continue;
        // One texture that is not in an uploaded state turns this false, so its material is not
        // reloaded, although its uploaded textures are still unloaded. Without force it starts
        // false and the call only unloads.
        bool ok = force;
        if (mode == 1)
        {
            for (ProceduralTexture* texture : material->textures)
            {
                if (texture == nullptr)
                    continue;
                const int state = texture->GetUploadState();
                if (state == ProceduralTexture::kBakedUploaded || state == ProceduralTexture::kGeneratedUploaded)
                {
                    texture->ResetUploadedInfo();
                    texture->UnloadFromGfxDevice(false);
                }
                else
                    ok = false;
            }
        }
        if (ok && force)
        {
            // Behaviour 3 is not generated, so its textures upload the data they have; other
            // materials queue a rebuild.
            if (material->m_LoadingBehavior == 3)
            {
                for (ProceduralTexture* texture : material->textures)
                    if (texture != nullptr)
                        texture->UploadToGfxDevice();
            }
            else
                material->RebuildTextures();
        }
    }
    system->WaitUntilIdle();
}

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping pass needs just the object references, so it visits the textures, the package
    // and the inputs' textures and skips the plain values.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_Textures, "m_Textures");
        transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
        for (SubstanceInput& input : m_Inputs)
            transfer.Transfer(input.value.texture, "texture");
    }
    else
    {
        bool maximumSizeOnly = false;
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            maximumSizeOnly = transfer.IsVersionAtMost(2);
        if (maximumSizeOnly)
        {
            // Older data kept one square size.
            int32_t maximumSize = m_Width;
            transfer.Transfer(maximumSize, "m_MaximumSize");
            m_Width = maximumSize;
            m_Height = maximumSize;
        }
        else
        {
            transfer.Transfer(m_Width, "m_Width");
            transfer.Transfer(m_Height, "m_Height");
        }
        transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
        transfer.Align();
        transfer.Transfer(m_Textures, "m_Textures");
        uint32_t flags = GetFlags();
        transfer.Transfer(flags, "m_Flags");
        if (transfer.IsReading())
        {
            // Older data carries its loading behaviour in bit 0; a stored behaviour overrides it.
            m_LoadingBehavior = int32_t(flags & kProceduralOldLoadingBehavior);
            flags &= ~uint32_t(kProceduralOldLoadingBehavior);
        }
        flags &= ~uint32_t(kProceduralInputsChanged);
        SetStoredFlags(flags);
        transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
        transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
        transfer.Transfer(m_Inputs, "m_Inputs");
        // The name is filled in before the transfer so that writing does not store an empty one,
        // and again afterwards in case an empty one was read. PackSubstances uses it to tell a
        // package's prototypes apart.
        if (m_PrototypeName.empty())
            m_PrototypeName = GetName();
        transfer.Transfer(m_PrototypeName, "m_PrototypeName");
        transfer.Align();
        if (m_PrototypeName.empty())
            m_PrototypeName = GetName();
        transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
        transfer.Transfer(m_Hash, "m_Hash");
    }
}

ORVEX_IMPLEMENT_TRANSFER(ProceduralMaterial)
