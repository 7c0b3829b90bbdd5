#pragma once
// Image: the UI graphic that draws a sprite in its rect, stretched (simple), nine-sliced, tiled
// or partly revealed (filled), through ImageGeometry. The drawn sprite is the override sprite
// while it lives, else the sprite; pixels per unit and the hit test's mapping use the sprite
// itself. It sizes itself to its sprite on request, answers its preferred sizes to the layout,
// and with an alpha threshold below 1 refuses hits on pixels more transparent than that.
// Loading brings the fill origin and amount into range; the setters store as given, and a radial
// fill whose origin was set out of range draws nothing.

#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/UI/ImageGeometry.h"
#include "ScriptApi/UiLibrary/UI/MaskableGraphic.h"

#include <cstdint>

namespace OrvexEngine
{
struct Sprite;
struct Texture;

namespace UI
{
struct Image : MaskableGraphic
{
    using Type = ImageType;
    using FillMethod = ImageFillMethod;
    enum class OriginHorizontal : int32_t
    {
        Left = 0,
        Right = 1,
    };
    enum class OriginVertical : int32_t
    {
        Bottom = 0,
        Top = 1,
    };
    enum class Origin90 : int32_t
    {
        BottomLeft = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomRight = 3,
    };
    enum class Origin180 : int32_t
    {
        Bottom = 0,
        Left = 1,
        Top = 2,
        Right = 3,
    };
    enum class Origin360 : int32_t
    {
        Bottom = 0,
        Right = 1,
        Top = 2,
        Left = 3,
    };

    // Serialized.
    Ref<Sprite> m_Sprite;
    Type m_Type = Type::Simple;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    int32_t m_FillOrigin = 0;

    Ref<Sprite> m_OverrideSprite;
    float m_EventAlphaThreshold = 1.0f;

    Ref<Sprite> get_sprite() const { return m_Sprite; }
    void set_sprite(Ref<Sprite> value);
    // The drawn sprite.
    Ref<Sprite> get_overrideSprite() const;
    void set_overrideSprite(Ref<Sprite> value);
    Type get_type() const { return m_Type; }
    void set_type(Type value);
    bool get_preserveAspect() const { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() const { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod get_fillMethod() const { return m_FillMethod; }
    // A different method also puts the origin back to 0.
    void set_fillMethod(FillMethod value);
    float get_fillAmount() const { return m_FillAmount; }
    // Clamped to 0..1.
    void set_fillAmount(float value);
    bool get_fillClockwise() const { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t get_fillOrigin() const { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);
    float get_eventAlphaThreshold() const { return m_EventAlphaThreshold; }
    void set_eventAlphaThreshold(float value) { m_EventAlphaThreshold = value; }

    // The drawn sprite's texture, or the white texture without one.
    Ref<Texture> get_mainTexture();
    bool get_hasBorder() const;
    // The sprite's pixels per unit (100 without one) over the canvas's reference (100 without one).
    float get_pixelsPerUnit();

    // Nothing without a drawn sprite; else anchors collapsed and the size of the sprite's rect.
    void SetNativeSize();
    void OnFillVBO(VertexList* vbo);

    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    // Layout element: preferred sizes from the sprite (the border sizes when sliced or tiled).
    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() const { return 0.0f; }
    float get_preferredWidth();
    float get_flexibleWidth() const { return -1.0f; }
    float get_minHeight() const { return 0.0f; }
    float get_preferredHeight();
    float get_flexibleHeight() const { return -1.0f; }
    int32_t get_layoutPriority() const { return 0; }

    // The alpha hit test.
    bool IsRaycastLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera);

    // What the geometry reads: the drawn sprite's data, and the rect and settings.
    ImageSpriteData DrawnSpriteData() const;
    ImageMeshSettings MeshSettings();

    static void RegisterManagedClass();

private:
    Vector2 MapCoordinate(Vector2 local, Rect rect);
};

void RegisterManagedClass(Image::OriginHorizontal*);
void RegisterManagedClass(Image::OriginVertical*);
void RegisterManagedClass(Image::Origin90*);
void RegisterManagedClass(Image::Origin180*);
void RegisterManagedClass(Image::Origin360*);
void RegisterManagedClass(ImageType*);
void RegisterManagedClass(ImageFillMethod*);
} // namespace UI
} // namespace OrvexEngine
