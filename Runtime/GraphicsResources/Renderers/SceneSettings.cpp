/*
 * Hands a scene's precomputed occlusion bytes to the occlusion module and back, and passes the
 * state of occlusion portals on to the renderer scene. Reading ends in SetOcclusionData, which
 * swaps the module's handle, and AfterLoad then announces the change to the renderer scene.
 * Release runs the other way round: the renderer scene is told first and the module unloads
 * afterwards. A portal keeps its own open flag and forwards the effective state once it has a
 * portal index.
 */
#include "Runtime/GraphicsResources/Renderers/SceneSettings.h"

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cstring>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(SceneSettings)
ORVEX_IMPLEMENT_OBJECT_CLASS(OcclusionArea)
ORVEX_IMPLEMENT_OBJECT_CLASS(OcclusionPortal)

namespace
{
// The object model cannot see these classes: this target provides the class table's lines 29, 41
// and 192.
const bool s_OcclusionClassesProvided = []
{
    ProvideEngineClassRegistration(
        ClassRegistration{SceneSettings::kClassID, &SceneSettings::RegisterClass, nullptr, nullptr, nullptr});
    ProvideEngineClassRegistration(
        ClassRegistration{OcclusionArea::kClassID, &OcclusionArea::RegisterClass, nullptr, nullptr, nullptr});
    ProvideEngineClassRegistration(ClassRegistration{
        OcclusionPortal::kClassID, &OcclusionPortal::RegisterClass, nullptr, nullptr, nullptr});
    // Nothing depends on the value: initializing the constant is what runs the three calls above
    // during static initialization.
    return true;
}();
} // namespace

// ---- SceneSettings ----

SceneSettings::SceneSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_PVSObjectsArray(kMemPVS), m_PVSPortalsArray(kMemPVS)
{
}

// Releases no occlusion data, because the handle is a raw pointer; PrepareForDestroy has to run
// before the object goes.
SceneSettings::~SceneSettings() = default;

void SceneSettings::PrepareForDestroy()
{
    UnloadOcclusionData();
    Super::PrepareForDestroy();
}

void SceneSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // SetOcclusionData does not announce a new handle, so the renderer scene learns of freshly
    // read data here, and also when the scene has none.
    GetRendererScene().OcclusionDataChanged();
}

bool SceneSettings::HasSceneData() const
{
    return m_OcclusionData != nullptr;
}

void SceneSettings::UnloadOcclusionData()
{
    // Makes repeated calls harmless, since the handle is set to null at the end.
    if (m_OcclusionData == nullptr)
        return;
    // The scene must never keep data that is gone (at shutdown it may be gone itself).
    RendererScene* scene = GetRendererScenePtr();
    // The renderer scene may be using another object's data, which this unload must not disturb.
    if (scene != nullptr && scene->GetOcclusionData() == m_OcclusionData)
        scene->OcclusionDataChanged();
    if (IUmbra* umbra = GetUmbraModule())
        umbra->UnloadOcclusionData(m_OcclusionData);
    m_OcclusionData = nullptr;
}

void SceneSettings::SetOcclusionData(const uint8_t* bytes, size_t size)
{
    // The old data goes before the input is checked, so empty input clears the scene. For the same
    // reason `bytes` must not point into the loaded data.
    UnloadOcclusionData();
    IUmbra* umbra = GetUmbraModule();
    if (size == 0 || bytes == nullptr || umbra == nullptr)
        return;
    m_OcclusionData = umbra->LoadOcclusionData(bytes, size);
}

template <class TransferFunction> void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Stays empty when no data is loaded, so a write still emits the field, with zero bytes.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (transfer.IsWriting() && m_OcclusionData != nullptr)
    {
        if (IUmbra* umbra = GetUmbraModule())
        {
            // The handle points at the blob as loaded.
            const size_t size = umbra->GetOcclusionDataSize(m_OcclusionData);
            if (bytes.resize_uninitialized(size) && size != 0)
                std::memcpy(bytes.data(), m_OcclusionData, size);
        }
    }
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    if (transfer.IsReading())
    {
        // Only SafeReadTransfer can report the field as absent, and then the loaded data stays.
        // With the other readers an empty array counts as present and unloads it.
        bool present = true;
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            present = transfer.DidReadLastField();
        if (present)
            SetOcclusionData(bytes.data(), bytes.size());
    }
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

ORVEX_IMPLEMENT_TRANSFER(SceneSettings)

SceneSettings* GetSceneSettingsPtr()
{
    // The class ID is compared before the static_cast, so another kind of object in the slot gives
    // null instead of a bad pointer.
    Object* manager = ManagerPtrByIndex(kManagerIndexSceneSettings);
    return manager != nullptr && manager->GetClassID() == SceneSettings::kClassID
               ? static_cast<SceneSettings*>(manager)
               : nullptr;
}

// ---- OcclusionArea ----

OcclusionArea::OcclusionArea(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

OcclusionArea::~OcclusionArea() = default;

void OcclusionArea::Reset()
{
    Super::Reset();
    // These differ from the member initializers, which leave a zero size and no view volume until
    // Reset or a read replaces them.
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_IsViewVolume = true;
}

template <class TransferFunction> void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Align();
}

ORVEX_IMPLEMENT_TRANSFER(OcclusionArea)

// ---- OcclusionPortal ----

OcclusionPortal::OcclusionPortal(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode)
{
}

OcclusionPortal::~OcclusionPortal() = default;

template <class TransferFunction> void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The flag comes before the vectors and is padded at once; this order is the serialized
    // layout, so moving a line changes the format.
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

ORVEX_IMPLEMENT_TRANSFER(OcclusionPortal)

bool OcclusionPortal::IsOpen() const
{
    return GetGameObjectPtr() == nullptr || !IsActive() || m_Open;
}

void OcclusionPortal::ApplyGate(bool open)
{
    // Without an index the change survives only in m_Open, and SetPortalIndex does not apply it to
    // the gate.
    if (m_PortalIndex == -1)
        return;
    GetRendererScene().SetPortalOpen(m_PortalIndex, open);
}

void OcclusionPortal::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    ApplyGate(IsOpen());
}

void OcclusionPortal::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // Passes true outright instead of IsOpen(), so the result does not depend on whether the base
    // call already made the object inactive.
    ApplyGate(true);
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    // Closing an inactive portal stores false but still sends true; the stored value takes effect
    // when AfterLoad or SetOpen next runs on the active portal.
    ApplyGate(IsOpen());
}
