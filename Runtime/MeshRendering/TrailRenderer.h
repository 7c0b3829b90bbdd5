#pragma once
// TrailRenderer (class ID 96): a fading ribbon behind a moving game object. Each frame it records
// the object's world position once it has moved far enough, forgets positions older than m_Time
// seconds and draws the rest, newest first and starting at the object, as a camera-facing strip
// with a five-colour gradient. With m_Autodestruct its game object is destroyed once the ribbon
// has existed and died away (only while playing). Points exist at run time only. Main thread only.

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/LineBuilder.h"

#include <list>

// The fixed five-colour record of the stored form (not the keyed gradient).
struct TrailGradient
{
    ColorRGBA32 colors[5];
    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TrailRenderer : public Renderer
{
    ORVEX_OBJECT_CLASS(TrailRenderer, Renderer, 96, false)
    ORVEX_DECLARE_TRANSFER
public:
    TrailRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    void Reset() override;
    void UpdateTransformInfo() override;
    // The per-frame update: expire, record, arm or autodestruct.
    void UpdateSceneState() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    // The transform moved (the transform-changed message).
    void OnTransformChanged();

    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    void SetAutodestruct(bool on) { m_Autodestruct = on; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetWidth(float start, float end);
    void SetColor(int index, const ColorRGBA32& color) { m_Colors.colors[index] = color; }
    const ColorRGBA32& GetColor(int index) const { return m_Colors.colors[index]; }
    bool IsArmed() const { return m_Armed; }
    // The recorded positions, newest first.
    const std::list<Vector3f>& GetPoints() const { return m_Points; }
    const LineBounds& GetBounds() const { return m_Bounds; }

    static void InitializeClass();

private:
    bool m_PositionPending = false;
    bool m_Armed = false;
    std::list<Vector3f> m_Points;
    std::list<float> m_Times;
    LineBounds m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    TrailGradient m_Colors;
    LineParameters m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
};
