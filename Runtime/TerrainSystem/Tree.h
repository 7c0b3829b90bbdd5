#pragma once
// Tree (class 193): the component of a tree prefab's game object, next to its renderer. Each time
// the renderer is about to be drawn it refreshes the renderer's wind constants: the simple wind
// vector "_Wind" from the scene's wind zones, or, with a wind asset, the full constant set of the
// tree-wind manager, computed once per time value for all trees of one LOD group that share the
// asset. Main thread only.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/SceneLighting/SpeedTreeWindManager.h"

class SpeedTreeWindAsset;

class Tree : public Component
{
    ORVEX_OBJECT_CLASS(Tree, Component, 193, false)
    ORVEX_DECLARE_TRANSFER
public:
    Tree(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Tree() override;

    static void InitializeClass();
    // Asks for the will-render message (16).
    int GetMessageInterest() override { return 16; }
    // Clears the mesh renderer's property block and wind flag.
    void WillDestroy() override;

    void OnWillRenderObject();

    void SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset> asset) { m_SpeedTreeWindAsset = asset; }
    PPtr<SpeedTreeWindAsset> GetSpeedTreeWindAsset() const { return m_SpeedTreeWindAsset; }
    float GetWindTime() const { return m_WindTime; }
    const SpeedTreeWindParams& GetWindParams() const { return m_WindParams; }

private:
    // The wind-asset path; returns whether the block's wind is live.
    bool UpdateSpeedTreeWind(SpeedTreeWindAsset& asset);

    PPtr<SpeedTreeWindAsset> m_SpeedTreeWindAsset;
    float m_WindTime = -1.0f;
    SpeedTreeWindParams m_WindParams;
};
