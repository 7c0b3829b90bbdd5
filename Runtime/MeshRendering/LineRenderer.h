#pragma once
// LineRenderer (class ID 120): a polyline drawn as a band that always faces the camera, width and
// colour interpolated from the first point to the last. Points are world positions, or positions
// in the game object's space when m_UseWorldSpace is off. The width never enlarges the bounds.
// Main thread only.

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/LineBuilder.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

class LineRenderer : public Renderer
{
    ORVEX_OBJECT_CLASS(LineRenderer, Renderer, 120, false)
    ORVEX_DECLARE_TRANSFER
public:
    LineRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LineRenderer() override;

    void Reset() override;
    void AfterLoad(int mode) override;
    void UpdateTransformInfo() override;
    void UpdateSceneState() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    void SetPositions(const Vector3f* points, int count);
    const dynamic_array<Vector3f>& GetPositions() const { return m_Positions; }
    void SetUseWorldSpace(bool on);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetWidth(float start, float end);
    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end);
    const LineParameters& GetParameters() const { return m_Parameters; }

    static void InitializeClass();

private:
    LineParameters m_Parameters;
    dynamic_array<Vector3f> m_Positions;
    bool m_UseWorldSpace = false;
};
