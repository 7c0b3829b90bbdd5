/*
 * Reads and writes a scene's lightmap settings and keeps the texture IDs that rendering needs
 * beside the stored texture references. The record traits at the top define the layout of the
 * scene mapping, and the Transfer templates below them do the same for the settings and upgrade
 * older data as it is read. The ID list is derived from the lightmap list and is not stored, so
 * loading, setting and appending each end in RebuildLightmapTextureIDs. Dynamic lightmap IDs are
 * separate: they are handed in ready-made and have no references behind them.
 */
#include "Runtime/SceneLighting/LightmapSettings.h"

#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

// --- the scene mapping's stored records (their storage lives with the renderers) -------------------

template <>
struct SerializeTraits<EnlightenRendererInformation> : SerializeTraitsBase<EnlightenRendererInformation>
{
    // The terms follow the fields in Transfer: 12 bytes for the reference, 16 for the vector, 4
    // for the system id and 16 for the hash, 48 in all. A field added there must be added here.
    static constexpr size_t kMinStreamSize = 12 + 16 + 4 + 16;
    static const char* GetTypeString(const EnlightenRendererInformation* = nullptr)
    {
        return "EnlightenRendererInformation";
    }
    template <class TransferFunction>
    static void Transfer(EnlightenRendererInformation& data, TransferFunction& transfer)
    {
        // Stored as a reference to any object: terrains stand in the list too.
        transfer.TransferWithTypeString(data.renderer, "renderer", "PPtr<Object>");
        transfer.Transfer(data.dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
        transfer.Transfer(data.systemId, "systemId");
        transfer.Transfer(data.instanceHash, "instanceHash");
    }
};

template <>
struct SerializeTraits<EnlightenSystemInformation> : SerializeTraitsBase<EnlightenSystemInformation>
{
    // Five 4-byte fields and two 16-byte hashes, 52 bytes per record.
    static constexpr size_t kMinStreamSize = 5 * 4 + 2 * 16;
    // Holds only while every field is plain data; a reference added to Transfer would make this
    // answer wrong.
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const EnlightenSystemInformation* = nullptr)
    {
        return "EnlightenSystemInformation";
    }
    template <class TransferFunction>
    static void Transfer(EnlightenSystemInformation& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.rendererIndex, "rendererIndex");
        transfer.Transfer(data.rendererSize, "rendererSize");
        transfer.Transfer(data.atlasIndex, "atlasIndex");
        transfer.Transfer(data.atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(data.atlasOffsetY, "atlasOffsetY");
        transfer.Transfer(data.inputSystemHash, "inputSystemHash");
        transfer.Transfer(data.radiositySystemHash, "radiositySystemHash");
    }
};

template <>
struct SerializeTraits<EnlightenSystemAtlasInformation> : SerializeTraitsBase<EnlightenSystemAtlasInformation>
{
    // Size, hash and first system id: 24 bytes.
    static constexpr size_t kMinStreamSize = 4 + 16 + 4;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const EnlightenSystemAtlasInformation* = nullptr)
    {
        return "EnlightenSystemAtlasInformation";
    }
    template <class TransferFunction>
    static void Transfer(EnlightenSystemAtlasInformation& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.atlasSize, "atlasSize");
        transfer.Transfer(data.atlasHash, "atlasHash");
        transfer.Transfer(data.firstSystemId, "firstSystemId");
    }
};

template <>
struct SerializeTraits<EnlightenTerrainChunksInformation>
    : SerializeTraitsBase<EnlightenTerrainChunksInformation>
{
    // Three 4-byte fields.
    static constexpr size_t kMinStreamSize = 12;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const EnlightenTerrainChunksInformation* = nullptr)
    {
        return "EnlightenTerrainChunksInformation";
    }
    template <class TransferFunction>
    static void Transfer(EnlightenTerrainChunksInformation& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstSystemId, "firstSystemId");
        transfer.Transfer(data.numChunksInX, "numChunksInX");
        transfer.Transfer(data.numChunksInY, "numChunksInY");
    }
};

template <> struct SerializeTraits<EnlightenSceneMapping> : SerializeTraitsBase<EnlightenSceneMapping>
{
    // Four lists at 4 bytes each for the element count, which is the size when all of them are
    // empty. Unlike the three records above, this type does not declare itself free of references,
    // because m_Renderers holds them.
    static constexpr size_t kMinStreamSize = 16;
    static const char* GetTypeString(const EnlightenSceneMapping* = nullptr)
    {
        return "EnlightenSceneMapping";
    }
    template <class TransferFunction>
    static void Transfer(EnlightenSceneMapping& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.GetRenderers(), "m_Renderers");
        transfer.Transfer(data.GetSystems(), "m_Systems");
        transfer.Transfer(data.GetSystemAtlases(), "m_SystemAtlases");
        transfer.Transfer(data.GetTerrainChunks(), "m_TerrainChunks");
        // Every reader leaves the lookup matching what it read.
        if (transfer.IsReading())
            data.BuildRendererLookup();
    }
};

ORVEX_IMPLEMENT_OBJECT_CLASS(LightmapSettings)

namespace
{
// The object model cannot see this class: this module provides the class table's line 157.
const bool s_LightmapSettingsProvided = []
{
    // The initialiser runs during static initialisation, so the class is provided before main
    // starts; the bool exists to give the lambda something to initialise.
    ProvideEngineClassRegistration(ClassRegistration{
        LightmapSettings::kClassID, &LightmapSettings::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// Written with the settings and compared on reading; the upgrade in GISettings::Transfer handles
// data at version 1 or below.
constexpr int kGISettingsVersion = 2;
// 1 / 2.2 as a float: realtime lightmaps are stored linear, gamma rendering wants them encoded.
constexpr float kDynamicLightmapGammaExponent = 0.45454547f;

// A reference that is empty or does not resolve to a texture gives the black texture, so each slot
// still has an ID to bind and the slot numbers do not shift.
TextureID LightmapTextureIDOrBlack(const PPtr<Texture2D>& reference)
{
    if (Texture* texture = DereferenceAs<Texture>(reference.GetInstanceID()))
        return texture->GetTextureID();
    return GetBlackTextureID();
}
} // namespace

template <class TransferFunction> void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

template <class TransferFunction> void GISettings::Transfer(TransferFunction& transfer)
{
    // The calls below are the stored layout: changing their order or names changes what existing
    // data reads as.
    transfer.SetVersion(kGISettingsVersion);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    // Pads after the two flags so that whatever is stored next starts on an aligned offset;
    // readers and writers must both do it or later fields shift.
    transfer.Align();
    // Compiled only for the reader that matches fields by name and version; the other transfers
    // expect the current layout.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionAtMost(1))
        {
            // Version 1 had only a dynamic-environment switch: off meant the mode-1 environment.
            bool dynamicEnvironment = false;
            // Three outcomes: a stored true gives mode 0, a stored false gives mode 1, and data
            // without the field gives mode 0.
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            if (!transfer.DidReadLastField())
                m_EnvironmentLightingMode = 0;
            else
                m_EnvironmentLightingMode = dynamicEnvironment ? 0 : 1;
        }
    }
}

LightmapSettings::LightmapSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_LightmapTextureIDs(kMemRenderer),
      m_DynamicLightmapTextureIDs(kMemRenderer), m_Lightmaps(kMemRenderer)
{
}

LightmapSettings::~LightmapSettings() = default;

void LightmapSettings::Reset()
{
    Super::Reset();
    m_LightmapsMode = 1;
    m_RuntimeCPUUsage = 25;
    m_GISettings = GISettings();
}

void LightmapSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The references come from the stored data but the IDs do not, so they are looked up once
    // loading is done.
    RebuildLightmapTextureIDs();
}

void LightmapSettings::ClearGIModeTwo()
{
    // Other modes keep their flags as they are. Mode 2 turns into mode 1 with baked lightmaps on
    // and realtime ones off, the same state that Transfer gives to version 1 data.
    if (m_GIMode != 2)
        return;
    m_GIMode = 1;
    m_GISettings.m_EnableBakedLightmaps = true;
    m_GISettings.m_EnableRealtimeLightmaps = false;
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    // Keeps m_GISettings on an aligned offset after the mode.
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");

    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // The checks are cumulative and come after the fields, so they override what was read:
        // version 1 data takes both branches, versions 2 and 3 only this one, and version 4
        // neither.
        if (transfer.IsVersionAtMost(3))
            m_LightmapsMode = 1;
        if (transfer.IsVersionAtMost(1))
        {
            m_GIMode = 1;
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
    }
    // Stands outside the reader check, so it runs for every kind of transfer, writing included.
    ClearGIModeTwo();
}

ORVEX_IMPLEMENT_TRANSFER(LightmapSettings)

void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    // Assigning the list from its own range would read elements while they are being replaced, so
    // passing m_Lightmaps itself skips the copy and just refreshes the IDs.
    if (&lightmaps != &m_Lightmaps)
        m_Lightmaps.assign(lightmaps.begin(), lightmaps.end());
    RebuildLightmapTextureIDs();
}

void LightmapSettings::AppendLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    const size_t present = m_Lightmaps.size();
    const size_t incoming = lightmaps.size();
    size_t count = incoming;
    // With 10 slots left and 15 lightmaps coming, count becomes 10 and the first 10 are taken. The
    // sizes are unsigned, so the subtraction is made only when present is below the limit;
    // otherwise it would wrap to a huge count instead of giving 0.
    if (incoming + present > size_t(kMaxLightmaps))
    {
        count = present < size_t(kMaxLightmaps) ? size_t(kMaxLightmaps) - present : 0;
        const std::string message = FormatString(
            "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
            "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
            int(incoming), kMaxLightmaps, int(count));
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, 0);
    }
    // Covers both an empty argument and a full list; the IDs already match, so no rebuild is
    // needed.
    if (count < 1)
        return;
    // Copied first: the argument may be this list itself, which the growth moves.
    dynamic_array<LightmapData> appended(kMemRenderer);
    appended.assign(lightmaps.begin(), lightmaps.begin() + count);
    m_Lightmaps.reserve(present + count);
    for (const LightmapData& lightmap : appended)
        m_Lightmaps.push_back(lightmap);
    RebuildLightmapTextureIDs();
}

void LightmapSettings::RebuildLightmapTextureIDs()
{
    m_LightmapTextureIDs.clear();
    // One pair per lightmap at the same index, so a lightmap index addresses both lists.
    m_LightmapTextureIDs.resize_initialized(m_Lightmaps.size(), LightmapTextureIDPair());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_LightmapTextureIDs[i].lightmap = LightmapTextureIDOrBlack(m_Lightmaps[i].m_Lightmap);
        m_LightmapTextureIDs[i].indirect = LightmapTextureIDOrBlack(m_Lightmaps[i].m_IndirectLightmap);
    }
}

void LightmapSettings::SetDynamicLightmapTextureIDs(const DynamicLightmapTextureIDs* triples, size_t count)
{
    // Cleared before the test, so a null pointer or a zero count empties the list.
    m_DynamicLightmapTextureIDs.clear();
    if (count == 0 || triples == nullptr)
        return;
    m_DynamicLightmapTextureIDs.assign(triples, triples + count);
}

void LightmapSettings::GetLightmapDecodeValues(Vector4f& out) const
{
    // The first lightmap's texture decides the decode values for all of them. An empty list or an
    // unresolved reference passes null on to the decode helper.
    const Texture* first =
        m_Lightmaps.empty() ? nullptr : DereferenceAs<Texture>(m_Lightmaps[0].m_Lightmap.GetInstanceID());
    out = ShaderLab::TextureHDRDecodeVector(first);
}

void LightmapSettings::GetDynamicLightmapDecodeValues(Vector4f& out)
{
    // An exponent of 1 leaves a value unchanged; in gamma space a linear 0.5 raised to 0.4545
    // becomes about 0.73.
    const float exponent = PlayerSettingsValue() != kGammaColorSpace ? 1.0f : kDynamicLightmapGammaExponent;
    out = Vector4f(5.0f, exponent, 0.0f, 0.0f);
}

LightmapSettings* GetLightmapSettingsPtr()
{
    // The manager slot is typed as a plain Object, so the class ID is checked before the
    // static_cast; an empty slot or another class gives null.
    Object* manager = ManagerPtrByIndex(kManagerIndexLightmapSettings);
    return manager != nullptr && manager->GetClassID() == LightmapSettings::kClassID
               ? static_cast<LightmapSettings*>(manager)
               : nullptr;
}

LightmapSettings& GetLightmapSettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    // The assert disappears in builds with NDEBUG, so callers need the manager to exist already;
    // code that may run without it should use GetLightmapSettingsPtr and test for null.
    assert(settings != nullptr);
    return *settings;
}
