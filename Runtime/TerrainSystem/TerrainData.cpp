/*
 * Stores the terrain asset, takes it through loading and tells the game objects that use it about
 * changes. The Transfer methods define the stored format of the asset and its nested records, and
 * a read ends in a layout check that marks heightmap and details as usable or not. Loading then
 * runs in two stages, first on the loading thread and then in AfterLoad, which ends by making the
 * users drop their renderers. Users are kept as a sorted list of instance IDs without duplicates,
 * on which the lookups and NotifyUsers depend.
 */
#include "Runtime/TerrainSystem/TerrainData.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(TerrainData)

namespace
{
// The object model cannot see this class: this module provides the class table's line 156.
const bool s_TerrainDataProvided = [] {
    ProvideEngineClassRegistration(
        ClassRegistration{TerrainData::kClassID, &TerrainData::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// Concerns the detail prototype record alone; the asset itself sets no version here.
constexpr int kDetailPrototypeVersion = 2;
} // namespace

// ---- the stored records ----

template <class TransferFunction> void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize");
    transfer.Transfer(tileOffset, "tileOffset");
    transfer.Transfer(specularMetallic, "specularMetallic");
    transfer.Transfer(smoothness, "smoothness");
}

// The generated maps, m_Dirty and m_BaseMapsRegistered are not stored: they describe the running
// state, and the maps can be built again from the layers and alphamaps.
template <class TransferFunction> void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_MaterialRequiresMetallic, "m_MaterialRequiresMetallic");
    transfer.Transfer(m_MaterialRequiresSmoothness, "m_MaterialRequiresSmoothness");
    // The two bools leave the stream at an uneven position; this realigns it for the detail
    // database that follows.
    transfer.Align();
}

// Both Align calls belong to the stored format, so removing or moving one makes existing data
// unreadable.
template <class TransferFunction> void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    transfer.Align();
    transfer.Transfer(numberOfObjects, "numberOfObjects");
    transfer.Align();
}

template <class TransferFunction> void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kDetailPrototypeVersion);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    // Comes after prototype, which the version 1 step below looks up: the flag becomes 1 if the
    // reference resolves to an object and 0 if it is empty or its object cannot be found.
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // Version 1 had no flag: a set prototype meant its mesh.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsOldVersion(1))
            usePrototypeMesh = PPtrDereference(prototype.GetInstanceID()) != nullptr ? 1 : 0;
}

template <class TransferFunction> void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

template <class TransferFunction> void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

// Needs m_TreeDatabase to be set already; the TerrainData constructor passes it in, before any
// transfer can run.
template <class TransferFunction> void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    // The stored name has no "m_".
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    // The tree lists are stored with this record.
    transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
    // A read fills the tree database's own lists through these accessors, which is why
    // TerrainData::Transfer has no entry for the trees.
    transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

// The dimensions follow the sample arrays in the stream, so a check that needs both has to wait
// until the whole record is read.
template <class TransferFunction> void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    // Stored before m_Levels, the reverse of the declaration: the stored order is the format.
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
}

// ---- the asset ----

TerrainData::TerrainData(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase),
      m_Heightmap(this)
{
}

// Members go in reverse order: users, heightmap, details, trees, splats, then the base.
TerrainData::~TerrainData() = default;

template <class TransferFunction> void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order is the stored format. The layout check runs only after a read and after all three
    // records, since it looks at heightmap and details together.
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase");
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase");
    transfer.Transfer(m_Heightmap, "m_Heightmap");
    if (transfer.IsReading())
        CheckLoadedLayout();
}

ORVEX_IMPLEMENT_TRANSFER(TerrainData)

bool TerrainData::CheckLoadedLayout()
{
    // An empty heightmap skips its own check, but the details are still checked. Only the first
    // problem found is reported, with the heightmap going first.
    const bool empty = m_Heightmap.IsEmpty();
    std::string broken = empty ? std::string() : m_Heightmap.CheckLoadedLayout();
    if (broken.empty())
        broken = m_DetailDatabase.CheckLoadedLayout();
    m_LayoutValid = broken.empty();
    // An asset without samples is not broken; its heightmap just has nothing to answer.
    m_Heightmap.SetLayoutValid(m_LayoutValid && !empty);
    // One fault disables both parts: broken details also switch off a good heightmap. An empty
    // heightmap with good details leaves the asset and the details valid and only the heightmap
    // marked invalid.
    m_DetailDatabase.SetLayoutValid(m_LayoutValid);
    if (!m_LayoutValid)
    {
        const std::string text = "TerrainData \"" + std::string(GetName()) + "\" is broken: " + broken +
                                 "; the terrain is drawn empty.";
        ErrorStringObject(text.c_str(), GetInstanceID());
    }
    return m_LayoutValid;
}

void TerrainData::AfterLoadOnLoadingThread()
{
    Super::AfterLoadOnLoadingThread();
    // Only the splat and detail databases prepare work here; trees and heightmap wait for
    // AfterLoad.
    m_SplatDatabase.AfterLoadOnLoadingThread();
    m_DetailDatabase.AfterLoadOnLoadingThread();
}

void TerrainData::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Finishes what the loading thread began, so it must follow AfterLoadOnLoadingThread.
    m_SplatDatabase.AfterLoad();
    m_DetailDatabase.AfterLoad();
    // The tree database's refresh tells the users with 8.
    m_TreeDatabase.RefreshPrototypes();
    // Sent once the splat, detail and tree databases are refreshed. A Terrain reacts by clearing
    // its renderer sets, and later requests build them from the loaded data.
    NotifyUsers(kTerrainChangedFlushEverythingImmediately);
    m_Heightmap.AfterLoad();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_TreeDatabase.CheckConsistency();
    m_DetailDatabase.CheckConsistency();
}

void TerrainData::PrepareForDestroy()
{
    // Goes out first, while the databases still hold their contents for any user that looks at
    // them. The base class comes last.
    NotifyUsers(kTerrainChangedWillBeDestroyed);
    m_SplatDatabase.PrepareForDestroy();
    m_TreeDatabase.Cleanup();
    m_DetailDatabase.PrepareForDestroy();
    Super::PrepareForDestroy();
}

void TerrainData::AddUser(GameObject& user)
{
    const int32_t id = user.GetInstanceID();
    // Finds the first ID not below the new one, which is both the place to insert and the only
    // place a duplicate could be. With users 4 and 9, adding 7 gives 4, 7, 9; adding 9 again
    // changes nothing.
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (at == m_Users.end() || *at != id)
        m_Users.insert(at, id);
}

void TerrainData::RemoveUser(GameObject& user)
{
    const int32_t id = user.GetInstanceID();
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    // lower_bound may return the end or a larger ID, so both tests are needed before erasing. As a
    // user is listed once, one removal is enough however often it was added; an unknown user is
    // ignored.
    if (at != m_Users.end() && *at == id)
        m_Users.erase(at);
}

bool TerrainData::HasUser(GameObject& user) const
{
    // Valid only because AddUser keeps the list sorted.
    return std::binary_search(m_Users.begin(), m_Users.end(), user.GetInstanceID());
}

void TerrainData::NotifyUsers(int32_t flags)
{
    // A copy: a user may leave the set while it hears the message.
    const std::vector<int32_t> users = m_Users;
    // Since this walks the copy, a user removed by an earlier handler is still told, and one added
    // meanwhile is not.
    for (int32_t id : users)
    {
        auto* gameObject = dynamic_cast<GameObject*>(PPtrDereference(id));
        // The ID no longer leads to a game object. It is passed over but stays in m_Users, as only
        // RemoveUser takes entries out.
        if (gameObject == nullptr)
            continue;
        MessageData data;
        // Has to match the parameter type with which Terrain::InitializeClass registers its
        // handler.
        data.type = kTerrainChanged.parameterClassId;
        data.data = flags;
        gameObject->SendMessage(kTerrainChanged, data);
    }
}
