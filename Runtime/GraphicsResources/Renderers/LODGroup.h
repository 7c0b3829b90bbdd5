#pragma once
// LODGroup (class ID 205): the renderers of one object grouped into levels of detail. Each LOD
// names its renderers and the screen-relative height down to which it is used. The group keeps an
// entry in the global LOD group manager, which turns the heights into camera distances, and marks
// each of its renderers' scene nodes with the group's entry index and the LODs the renderer is in.
//
// m_ManagerIndex: -1 not registered; 0 registered while disabled (no manager entry); >= 1 the entry.

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class MinMaxAABB;

enum LODFadeMode : int32_t
{
    kLODFadeModeNone = 0,
    kLODFadeModeByPosition = 1, // fade by the position inside the LOD's band
    kLODFadeModeCrossFade = 2,  // cross-fade with the next LOD
};

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LOD
{
    // Used while the object's height on screen, relative to the screen height, is above this.
    float screenRelativeHeight = 0.0f;
    int32_t fadeMode = kLODFadeModeNone;
    // With cross-fading: the part of the LOD's band used for the fade.
    float fadeTransitionWidth = 0.0f;
    dynamic_array<LODRenderer> renderers{MemLabelIdentifier(kMemDynamicArray)};

    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LODGroup : public Component, public IRendererLODGroup
{
    ORVEX_OBJECT_CLASS(LODGroup, Component, 205, false)
    ORVEX_DECLARE_TRANSFER
public:
    using LODArray = std::vector<LOD>;

    LODGroup(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LODGroup() override;

    void Reset() override;
    // Three LODs at 0.6, 0.3 and 0.1.
    void ResetWithContext() override;
    // The component check, then at most eight LODs.
    void CheckConsistency() override;
    // The player's loader runs no consistency pass, so this runs CheckConsistency first.
    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    // Leaves the manager: a group destroyed while active would leave its entry behind.
    void PrepareForDestroy() override;

    void RegisterWithManager();
    void UnregisterFromManager();
    void RegisterRenderers();
    void UnregisterRenderers();

    // IRendererLODGroup: bit i for every LOD i that lists the renderer; the manager index (0 while
    // disabled); forget a renderer that is being destroyed.
    uint32_t GetLODMaskForRenderer(const Renderer& renderer) const override;
    uint16_t GetLODGroupIndex() const override { return m_ManagerIndex > 0 ? uint16_t(m_ManagerIndex) : 0; }
    void RemoveRendererFromGroup(Renderer& renderer) override { RemoveRenderer(renderer); }
    // The renderer's LOD mask and this group's manager index.
    void GetLODInfoForRenderer(const Renderer& renderer, uint32_t& outMask, int& outManagerIndex) const;
    // The renderer is being destroyed: forget it (the last one takes its place).
    void RemoveRenderer(Renderer& renderer);
    // The manager moved this group's entry; the renderers' nodes follow.
    void SetManagerIndex(int index);
    int GetManagerIndex() const { return m_ManagerIndex; }

    // Largest absolute component of the lossy scale.
    float GetWorldSpaceScale() const;
    float GetWorldSpaceSize() const;
    Vector3f GetWorldReferencePoint() const;
    // The LODs' renderer bounds in the group's local space; the empty box without any.
    MinMaxAABB GetLocalBounds() const;
    // The same into `out`: every resolving renderer of every level, through the group's
    // world-to-local matrix (so nested groups measure in their own space).
    void CalculateLocalBounds(MinMaxAABB& out) const;

    // "OnTransformChanged": bit 3 (8) recomputes the whole entry, else only the reference point.
    void OnTransformChanged(int flags);

    const LODArray& GetLODs() const { return m_LODs; }
    LODArray& GetLODsForEdit() { return m_LODs; }
    void SetLODs(const LODArray& lods) { m_LODs = lods; }
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    bool GetEnabled() const { return m_Enabled != 0; }
    // Takes effect at the next registration.
    void SetEnabled(bool enabled) { m_Enabled = enabled ? 1 : 0; }
    const dynamic_array<Renderer*>& GetRenderers() const { return m_Renderers; }

    static void InitializeClass();

private:
    Vector3f m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Size = 1.0f;
    LODArray m_LODs;
    int32_t m_ManagerIndex = -1;
    uint8_t m_Enabled = 1;
    dynamic_array<Renderer*> m_Renderers{MemLabelIdentifier(kMemDynamicArray)};
};
