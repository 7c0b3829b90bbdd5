#pragma once
// Lens flares: chains of screen-aligned textured quads on the line from a bright source's screen
// position through the screen centre. A `Flare` asset (class 121) describes the elements and the
// texture they are cut from; `LensFlare` components (123) and lights place flares in the one
// global FlareManager, which is also the flare interface lights reach it through. Cameras whose
// game object carries an enabled `FlareLayer` (124) keep a fade value per flare, driven by a
// viewport test and a physics ray, and draw the flares after the scene. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/SceneLighting/LightManagers.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Material;
class Texture;
struct VertexChannelBindings;

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;
    float m_Size = 0.5f;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 0.0f};
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(FlareElement) == 32, "elements are stored as they are");

struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "flares stream 24-byte vertices");

class Flare : public NamedObject
{
    ORVEX_OBJECT_CLASS(Flare, NamedObject, 121, false)
    ORVEX_DECLARE_TRANSFER
public:
    Flare(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Flare() override;

    void Reset() override;
    void AfterLoad(int mode) override;

    // The cell of the texture an image index covers: [uMin, uMax] x [vMin, vMax] as (x, y, z, w).
    static void GetImageCell(int layout, uint32_t image, float hx, float hy, float out[4]);
    // Writes 4 vertices per element for a camera-space position, a brightness and a record colour.
    void BuildVertices(const Vector3f& p, float brightness, const ColorRGBAf& sourceColor, float hx, float hy,
                       bool linearColorSpace, FlareVertex* out) const;

    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;
    Vector2f m_HalfTexel{0.0f, 0.0f};
};

class FlareManager : public IFlareManager
{
public:
    struct Record
    {
        ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
        Vector3f position{0.0f, 0.0f, 0.0f};
        int32_t flare = 0;
        uint32_t ignoreLayers = 0xFFFFFFFFu;
        float brightness = 0.0f;
        float fadeSpeed = 3.0f;
        bool directional = false;
        bool used = false;
    };

    int AddFlare() override;
    // The layer mask lights pass is not kept.
    void UpdateFlare(int handle, PPtr<Flare> flare, const Vector3f& positionOrDirection, bool directional,
                     float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask,
                     uint32_t ignoreLayerMask) override;
    void DeleteFlare(int handle) override;

    void AddCamera(const Camera* camera);
    void RemoveCamera(const Camera* camera);
    // Fades the current camera's values, then draws its visible flares.
    void RenderFlares();
    void UpdateVisibility(const Camera& camera);
    // Strictly inside the viewport (a point flare also nearer than the far plane).
    static bool IsOnScreen(const Vector3f& viewportPoint, bool directional, float farClip);
    // Where a record draws in camera space: a direction at twice the near distance against it.
    static Vector3f CameraSpacePosition(const Record& record, const Matrix4x4f& worldToCamera, float nearClip);

    std::vector<Record>& GetRecords() { return m_Records; }
    // Null when the camera has no fade values.
    std::vector<float>* GetFades(const Camera* camera);
    // Pass set-ups of the last RenderFlares.
    int GetLastPassSetups() const { return m_LastPassSetups; }

private:
    std::vector<Record> m_Records;
    std::map<const Camera*, std::vector<float>> m_Fades;
    int m_LastPassSetups = 0;
};

// The one manager (made and installed as the flare interface on first call); looks the material
// up again while it is missing.
FlareManager& GetFlareManager();
Material* GetFlareMaterial();
// One fade step toward the target: in by `step`, out by half of it, within [0, 1].
float StepFlareFade(float value, float target, float step);

class LensFlare : public Behaviour
{
    ORVEX_OBJECT_CLASS(LensFlare, Behaviour, 123, false)
    ORVEX_DECLARE_TRANSFER
public:
    LensFlare(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LensFlare() override;

    static void InitializeClass();

    void Reset() override;
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void UpdateFlareRecord();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 0.0f};
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    BitField m_IgnoreLayers{6u};
    int m_Handle = -1;
    bool m_Directional = false;
};

class FlareLayer : public Behaviour
{
    ORVEX_OBJECT_CLASS(FlareLayer, Behaviour, 124, false)
public:
    FlareLayer(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~FlareLayer() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The camera whose fade values the layer added, removed with them even when the camera has
    // gone from the game object first.
    const Camera* m_Camera = nullptr;
};
