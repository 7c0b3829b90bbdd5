#pragma once
// SceneSettings (class ID 29, level manager 18): a scene's precomputed occlusion data as the occlusion
// module loaded it, and the two reference arrays that map the data's object and portal numbers to
// the scene's renderers and portals. The bytes are the module's business; the renderer scene
// re-orders its static part after every change (RendererScene::OcclusionDataChanged).
// OcclusionArea (192) carries editor data only; OcclusionPortal (41) opens and closes a portal.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class OcclusionPortal;
class Renderer;
struct OcclusionData;

class SceneSettings : public LevelGameManager
{
    ORVEX_OBJECT_CLASS(SceneSettings, LevelGameManager, 29, false)
    ORVEX_DECLARE_TRANSFER
public:
    SceneSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SceneSettings() override;

    // Lets the renderer scene forget the data first when it uses it, unloads it, leaves slot 18.
    void PrepareForDestroy() override;
    // The renderer scene rebuilds its static part at the next camera render.
    void AfterLoad(int mode) override;
    // Whether occlusion data is loaded.
    bool HasSceneData() const override;

    // Null when the scene has none.
    OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    // Unloads what is loaded, then loads `size` bytes through the module (nothing for 0 bytes);
    // the data stays null when the module refuses them or is absent.
    void SetOcclusionData(const uint8_t* bytes, size_t size);

    dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    const dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    dynamic_array<PPtr<OcclusionPortal>>& GetPVSPortalsArray() { return m_PVSPortalsArray; }
    const dynamic_array<PPtr<OcclusionPortal>>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

private:
    void UnloadOcclusionData();

    OcclusionData* m_OcclusionData = nullptr;
    dynamic_array<PPtr<Renderer>> m_PVSObjectsArray;
    dynamic_array<PPtr<OcclusionPortal>> m_PVSPortalsArray;
};

// The loaded scene's settings (manager slot 18), or null.
SceneSettings* GetSceneSettingsPtr();

class OcclusionArea : public Component
{
    ORVEX_OBJECT_CLASS(OcclusionArea, Component, 192, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kVersion = 2;

    OcclusionArea(MemLabelIdentifier label, ObjectCreationMode mode);
    ~OcclusionArea() override;
    void Reset() override;

    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    bool IsViewVolume() const { return m_IsViewVolume; }

private:
    Vector3f m_Size{0.0f, 0.0f, 0.0f};
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    bool m_IsViewVolume = false;
};

class OcclusionPortal : public Component
{
    ORVEX_OBJECT_CLASS(OcclusionPortal, Component, 41, false)
    ORVEX_DECLARE_TRANSFER
public:
    OcclusionPortal(MemLabelIdentifier label, ObjectCreationMode mode);
    ~OcclusionPortal() override;

    // Sets the gate to the effective open state (nothing while the portal index is -1).
    void AfterLoad(int mode) override;
    // A deactivated portal's gate opens.
    void Deactivate(int mode) override;

    // True without a game object, with an inactive one, or when m_Open is set.
    bool IsOpen() const;
    bool GetOpen() const { return m_Open; }
    // Stores m_Open and passes the effective state to the portal's gate.
    void SetOpen(bool open);
    int GetPortalIndex() const { return m_PortalIndex; }
    // Set by the occlusion module when it builds the gate state.
    void SetPortalIndex(int index) { m_PortalIndex = index; }
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }

private:
    void ApplyGate(bool open);

    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    int32_t m_PortalIndex = -1;
    bool m_Open = true;
};
