/*
 * Shows a sprite as a UI graphic, sizes it for layout and tests pointer hits against it. Property
 * setters store a value and mark the graphic dirty only on a change; the mesh is then built in
 * OnFillVBO, which passes a snapshot of the settings and of the sprite to ImageGeometry. An
 * override sprite, when set, takes the place of the assigned one for drawing and preferred size.
 * The hit test runs the other way, from a screen point back to a texture pixel. The rest registers
 * the class and its enums.
 */
#include "ScriptApi/UiLibrary/UI/Image.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace UI
{
namespace
{
constexpr uint32_t kSealedEnum = Managed::kTypeAttrPublic | Managed::kTypeAttrSealed;

// For settings that affect only the mesh. The dirty call is skipped when SetStruct reports no
// change, so assigning the same value again costs no rebuild.
template <typename T> void SetAndMarkVertices(Image* image, T& field, T value)
{
    if (SetPropertyUtility::SetStruct(field, value))
        Graphic::CallSetVerticesDirty(image);
}

float VectorPart(Vector2 v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
// For borders the index order is left, bottom, right, top, so i is the near side of axis i and i +
// 2 the far side.
float VectorPart(Vector4 v, int index)
{
    return v.get_Item(index);
}
void SetVectorPart(Vector2& v, int axis, float value)
{
    (axis == 0 ? v.x : v.y) = value;
}
} // namespace

void Image::set_sprite(Ref<Sprite> value)
{
    // A different sprite can change the texture and the preferred size as well as the mesh, so
    // marking the vertices alone would not be enough.
    if (SetPropertyUtility::SetClass(m_Sprite, value))
        Graphic::CallSetAllDirty(this);
}

// The one place that decides which sprite is drawn. Code that must agree with the picture on
// screen should ask here and not read m_Sprite.
Ref<Sprite> Image::get_overrideSprite() const
{
    return m_OverrideSprite ? m_OverrideSprite : m_Sprite;
}

void Image::set_overrideSprite(Ref<Sprite> value)
{
    if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
        Graphic::CallSetAllDirty(this);
}

void Image::set_type(Type value)
{
    SetAndMarkVertices(this, m_Type, value);
}
void Image::set_preserveAspect(bool value)
{
    SetAndMarkVertices(this, m_PreserveAspect, value);
}
void Image::set_fillCenter(bool value)
{
    SetAndMarkVertices(this, m_FillCenter, value);
}
void Image::set_fillMethod(FillMethod value)
{
    if (SetPropertyUtility::SetStruct(m_FillMethod, value))
    {
        Graphic::CallSetVerticesDirty(this);
        // An origin has meaning only within its fill method: 3 is in range for a radial fill but
        // not for a horizontal one. Starting again at 0 keeps it in range. Setting the same method
        // again leaves the origin alone.
        m_FillOrigin = 0;
    }
}
void Image::set_fillAmount(float value)
{
    // Clamped before the comparison, so setting 1.5 on an image already at 1 counts as no change.
    SetAndMarkVertices(this, m_FillAmount, Mathf::Clamp01(value));
}
void Image::set_fillClockwise(bool value)
{
    SetAndMarkVertices(this, m_FillClockwise, value);
}
void Image::set_fillOrigin(int32_t value)
{
    SetAndMarkVertices(this, m_FillOrigin, value);
}

Ref<Texture> Image::get_mainTexture()
{
    Ref<Sprite> sprite = get_overrideSprite();
    // The plain quad drawn without a sprite still needs a texture; a white one lets the graphic's
    // colour show unaltered.
    if (!sprite)
        return Ref<Texture>(s_WhiteTexture.Get());
    return Ref<Texture>(sprite->get_texture());
}

bool Image::get_hasBorder() const
{
    Ref<Sprite> sprite = get_overrideSprite();
    // The squared length is above 0 as soon as one of the four sides is non-zero.
    return sprite && sprite->get_border().get_sqrMagnitude() > 0.0f;
}

// Sprite pixels per canvas unit, with 100 standing in for a missing sprite or canvas. A sprite of
// 200 on a canvas of 100 gives 2, so 64 sprite pixels cover 32 units. The value is read from
// m_Sprite, not from the override, and divides sizes and borders throughout this class.
float Image::get_pixelsPerUnit()
{
    const float spritePixelsPerUnit = m_Sprite ? m_Sprite->get_pixelsPerUnit() : 100.0f;
    Ref<Canvas> canvas = get_canvas();
    const float referencePixelsPerUnit = canvas ? canvas->get_referencePixelsPerUnit() : 100.0f;
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

void Image::SetNativeSize()
{
    Ref<Sprite> sprite = get_overrideSprite();
    if (!sprite)
        return;
    const Rect rect = sprite->get_rect();
    const float pixelsPerUnit = get_pixelsPerUnit();
    Ref<RectTransform> rectTransform = get_rectTransform();
    // The anchors are brought together first: the size delta is added to the distance between
    // them, so only with equal anchors is it the size itself.
    rectTransform->set_anchorMax(rectTransform->get_anchorMin());
    rectTransform->set_sizeDelta(Vector2(rect.get_width() / pixelsPerUnit, rect.get_height() / pixelsPerUnit));
    Graphic::CallSetAllDirty(this);
}

// Copies out what the geometry code needs from the sprite. Without a sprite the default data is
// returned and the present flag is not set here.
ImageSpriteData Image::DrawnSpriteData() const
{
    ImageSpriteData data;
    Ref<Sprite> sprite = get_overrideSprite();
    if (!sprite)
        return data;
    Sprite* s = sprite.Get();
    data.present = true;
    data.size = s->get_rect().get_size();
    data.outerUV = Sprites::DataUtility::GetOuterUV(s);
    data.innerUV = Sprites::DataUtility::GetInnerUV(s);
    data.padding = Sprites::DataUtility::GetPadding(s);
    data.border = s->get_border();
    return data;
}

// Collects the current settings into one value, so the mesh generation works without access to the
// image. A new setting that affects the mesh must be copied here as well as marked dirty in its
// setter.
ImageMeshSettings Image::MeshSettings()
{
    ImageMeshSettings settings;
    settings.rect = GetPixelAdjustedRect();
    settings.pivot = get_rectTransform()->get_pivot();
    settings.color = Color32(get_color());
    settings.pixelsPerUnit = get_pixelsPerUnit();
    settings.type = m_Type;
    settings.preserveAspect = m_PreserveAspect;
    settings.fillCenter = m_FillCenter;
    settings.fillMethod = m_FillMethod;
    settings.fillAmount = m_FillAmount;
    settings.fillClockwise = m_FillClockwise;
    settings.fillOrigin = m_FillOrigin;
    return settings;
}

void Image::OnFillVBO(VertexList* vbo)
{
    // Without a sprite the base class draws its plain shape, and type, fill and borders have no
    // effect.
    if (!get_overrideSprite())
    {
        Graphic::OnFillVBO(vbo);
        return;
    }
    ImageGeometry::Generate(MeshSettings(), DrawnSpriteData(), vbo);
}

void Image::OnAfterDeserialize()
{
    // Stored data bypasses the setters, so ranges are restored here. Horizontal and vertical fills
    // have origins 0 and 1, the others 0 to 3: an origin of 2 is reset for a horizontal fill but
    // kept for a radial one. The fields are written directly, without marking the graphic dirty.
    const bool linear = m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical;
    if (m_FillOrigin < 0 || (linear && m_FillOrigin > 1) || m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp01(m_FillAmount);
}

float Image::get_preferredWidth()
{
    Ref<Sprite> sprite = get_overrideSprite();
    if (!sprite)
        return 0.0f;
    // Sliced and tiled images can stretch or repeat their middle, so they ask only for the
    // sprite's minimum size. Other types ask for the full sprite: 64 pixels at 2 pixels per unit
    // give 32.
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return Sprites::DataUtility::GetMinSize(sprite.Get()).x / get_pixelsPerUnit();
    return sprite->get_rect().get_width() / get_pixelsPerUnit();
}

// Makes the same choice as the width, on y.
float Image::get_preferredHeight()
{
    Ref<Sprite> sprite = get_overrideSprite();
    if (!sprite)
        return 0.0f;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return Sprites::DataUtility::GetMinSize(sprite.Get()).y / get_pixelsPerUnit();
    return sprite->get_rect().get_height() / get_pixelsPerUnit();
}

// Decides whether a point on the image counts as a hit by the alpha of the sprite pixel under it.
// The point goes from screen to local space, then to sprite pixels through MapCoordinate, then to
// texture coordinates. Where no alpha can be tested the answer is true, so the image stays
// hittable.
bool Image::IsRaycastLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    // A threshold of 1 or more turns the alpha test off, and the texture need not be readable
    // then.
    if (m_EventAlphaThreshold >= 1.0f)
        return true;
    Ref<Sprite> sprite = get_overrideSprite();
    if (!sprite)
        return true;
    Ref<RectTransform> rectTransform = get_rectTransform();
    Vector2 local(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform, screenPoint, eventCamera, local);
    const Rect rect = GetPixelAdjustedRect();
    const Vector2 pivot = rectTransform->get_pivot();
    // Local points are measured from the pivot; this moves the origin to the rect's lower left
    // corner. At width 200 and pivot 0.5, a local x of -50 becomes 50.
    local.x += pivot.x * rect.get_width();
    local.y += pivot.y * rect.get_height();
    // MapCoordinate reads m_Sprite without a check, and an override alone gets this far with
    // m_Sprite empty.
    if (!m_Sprite)
        return true;
    local = MapCoordinate(local, rect);

    // The sprite may fill only part of its texture, so the point is placed inside this part before
    // dividing by the whole texture's size.
    const Rect textureRect = sprite->get_textureRect();
    // A sprite without a texture raises the null reference, as a script's access would.
    Ref<Texture2D> texture = sprite->get_texture();
    // With a part from x 32 to 96 in a texture 128 wide, a local x of 16 is a quarter of the way:
    // 48 / 128 = 0.375.
    const float u = Mathf::Lerp(textureRect.get_x(), textureRect.get_xMax(), local.x / textureRect.get_width()) /
                    float(texture->get_width());
    const float v = Mathf::Lerp(textureRect.get_y(), textureRect.get_yMax(), local.y / textureRect.get_height()) /
                    float(texture->get_height());
    try
    {
        // An alpha equal to the threshold is a hit.
        return texture->GetPixelBilinear(u, v).a >= m_EventAlphaThreshold;
    }
    catch (const Managed::ManagedException& raised)
    {
        Managed::ExceptionObject* exception = raised.Get();
        // Only an OrvexException is taken as an unreadable texture: it is logged with the image as
        // context and counted as a hit. Other exceptions are rethrown unchanged.
        if (!Managed::ObjectIsInstance(exception, Managed::ClassOf<OrvexException>()))
            throw;
        const std::string message = exception->m_Message != nullptr ? Managed::StringToUTF8(exception->m_Message) : "";
        Debug::LogError(Managed::StringNew(("Using clickAlphaThreshold lower than 1 on Image whose sprite texture "
                                            "cannot be read. " +
                                            message + " Also make sure to disable sprite packing for this sprite.")
                                               .c_str()),
                        this);
        return true;
    }
}

// Converts a point measured from the rect's lower left corner into sprite pixels, undoing the
// stretching, slicing or tiling. m_Sprite must be set.
Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
{
    const Rect spriteRect = m_Sprite->get_rect();
    // The whole sprite is scaled to the rect, so a proportion is enough: 50 in a rect 200 wide is
    // 16 in a sprite 64 wide.
    if (m_Type == Type::Simple || m_Type == Type::Filled)
        return Vector2(local.x * spriteRect.get_width() / rect.get_width(),
                       local.y * spriteRect.get_height() / rect.get_height());
    const Vector4 border = m_Sprite->get_border();
    // Two measures of the same borders are kept: border in sprite pixels, adjusted in rect units
    // and fitted to the rect. Comparisons with the point use adjusted, results use border.
    const Vector4 adjusted = ImageGeometry::GetAdjustedBorders(border / get_pixelsPerUnit(), rect);
    for (int i = 0; i < 2; ++i)
    {
        const float at = VectorPart(local, i);
        const float size = VectorPart(rect.get_size(), i);
        const float spriteSize = VectorPart(spriteRect.get_size(), i);
        // Inside the near border the coordinate is kept as it is. This test precedes the one for
        // the far border, so the near side wins if both match.
        if (at <= VectorPart(adjusted, i))
            continue;
        if (size - at <= VectorPart(adjusted, i + 2))
        {
            // Keeps the distance to the far edge: 195 in a rect of 200, with a sprite of 64,
            // becomes 59, still 5 from the end.
            SetVectorPart(local, i, at - (size - spriteSize));
            continue;
        }
        if (m_Type == Type::Sliced)
        {
            // The middle is stretched, so its fraction carries over. With borders of 10 on both
            // sides, rect 200 and sprite 64, a point at 100 gives 0.5 and lands at 32, halfway
            // from 10 to 54.
            const float t =
                Mathf::InverseLerp(VectorPart(adjusted, i), size - VectorPart(adjusted, i + 2), at);
            SetVectorPart(local, i, Mathf::Lerp(VectorPart(border, i), spriteSize - VectorPart(border, i + 2), t));
        }
        else
        {
            // The middle repeats, so the distance past the near border wraps at the sprite's
            // middle size. With the same numbers 90 wraps at 44 to 2, and adding the border gives
            // 12.
            SetVectorPart(local, i,
                         Mathf::Repeat(at - VectorPart(adjusted, i),
                                       spriteSize - VectorPart(border, i) - VectorPart(border, i + 2)) +
                             VectorPart(border, i));
        }
    }
    return local;
}

// As with the enums below, the parameter only selects the overload. The slash in the registered
// name places the enum inside Image.
void RegisterManagedClass(ImageType*)
{
    Managed::ClassBuilder<ImageType>(kUiAssemblyFileName, kUiNamespace, "Image/Type", nullptr, kSealedEnum).Done();
}
void RegisterManagedClass(ImageFillMethod*)
{
    Managed::ClassBuilder<ImageFillMethod>(kUiAssemblyFileName, kUiNamespace, "Image/FillMethod", nullptr,
                                           kSealedEnum)
        .Done();
}
void RegisterManagedClass(Image::OriginHorizontal*)
{
    Managed::ClassBuilder<Image::OriginHorizontal>(kUiAssemblyFileName, kUiNamespace, "Image/OriginHorizontal",
                                                   nullptr, kSealedEnum)
        .Done();
}
void RegisterManagedClass(Image::OriginVertical*)
{
    Managed::ClassBuilder<Image::OriginVertical>(kUiAssemblyFileName, kUiNamespace, "Image/OriginVertical", nullptr,
                                                 kSealedEnum)
        .Done();
}
void RegisterManagedClass(Image::Origin90*)
{
    Managed::ClassBuilder<Image::Origin90>(kUiAssemblyFileName, kUiNamespace, "Image/Origin90", nullptr, kSealedEnum)
        .Done();
}
void RegisterManagedClass(Image::Origin180*)
{
    Managed::ClassBuilder<Image::Origin180>(kUiAssemblyFileName, kUiNamespace, "Image/Origin180", nullptr,
                                            kSealedEnum)
        .Done();
}
void RegisterManagedClass(Image::Origin360*)
{
    Managed::ClassBuilder<Image::Origin360>(kUiAssemblyFileName, kUiNamespace, "Image/Origin360", nullptr,
                                            kSealedEnum)
        .Done();
}

void Image::RegisterManagedClass()
{
    using namespace Managed;
    using I = Image;
    ClassRecord* receiver =
        ClassFromName(ImageFind(kEngineAssemblyFileName), "OrvexEngine", "ISerializationCallbackReceiver");
    // The interface is looked up by name and may not be registered yet. Registering the script API
    // classes can register Image along the way; the check on its record then prevents a second
    // registration. Otherwise the lookup is repeated.
    if (receiver == nullptr)
    {
        RegisterScriptApiClasses();
        if (ManagedClassSlot<Image>::s_Record != nullptr)
            return;
        receiver = ClassFromName(ImageFind(kEngineAssemblyFileName), "OrvexEngine", "ISerializationCallbackReceiver");
    }
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    ClassBuilder<I> builder(kUiAssemblyFileName, kUiNamespace, "Image", ClassOf<MaskableGraphic>());
    builder.Interface(ClassOf<ICanvasRaycastFilter>()).Interface(ClassOf<ILayoutElement>());
    // If the interface still isn't found, the class is registered without it.
    if (receiver != nullptr)
        builder.Interface(receiver);
    // The override sprite and the alpha threshold are registered without SerializeField, unlike
    // the eight fields before them. OnFillVBO is protected and virtual for managed code.
    builder.Field("m_Sprite", &I::m_Sprite, kFieldPrivate, {stored}, {"m_Frame"})
        .Field("m_Type", &I::m_Type, kFieldPrivate, {stored})
        .Field("m_PreserveAspect", &I::m_PreserveAspect, kFieldPrivate, {stored})
        .Field("m_FillCenter", &I::m_FillCenter, kFieldPrivate, {stored})
        .Field("m_FillMethod", &I::m_FillMethod, kFieldPrivate, {stored})
        .Field("m_FillAmount", &I::m_FillAmount, kFieldPrivate, {stored})
        .Field("m_FillClockwise", &I::m_FillClockwise, kFieldPrivate, {stored})
        .Field("m_FillOrigin", &I::m_FillOrigin, kFieldPrivate, {stored})
        .Field("m_OverrideSprite", &I::m_OverrideSprite, kFieldPrivate)
        .Field("m_EventAlphaThreshold", &I::m_EventAlphaThreshold, kFieldPrivate)
        .Method<&I::get_mainTexture>("get_mainTexture", member)
        .Method<&I::SetNativeSize>("SetNativeSize", member)
        .Method<&I::OnFillVBO>("OnFillVBO", callback)
        .Method<&I::OnBeforeSerialize>("OnBeforeSerialize", member)
        .Method<&I::OnAfterDeserialize>("OnAfterDeserialize", member)
        .Method<&I::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", member)
        .Method<&I::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", member)
        .Method<&I::get_minWidth>("get_minWidth", member)
        .Method<&I::get_preferredWidth>("get_preferredWidth", member)
        .Method<&I::get_flexibleWidth>("get_flexibleWidth", member)
        .Method<&I::get_minHeight>("get_minHeight", member)
        .Method<&I::get_preferredHeight>("get_preferredHeight", member)
        .Method<&I::get_flexibleHeight>("get_flexibleHeight", member)
        .Method<&I::get_layoutPriority>("get_layoutPriority", member)
        .Method<&I::IsRaycastLocationValid>("IsRaycastLocationValid", member)
        .Method<&I::get_sprite>("get_sprite")
        .Method<&I::set_sprite>("set_sprite")
        .Method<&I::get_overrideSprite>("get_overrideSprite")
        .Method<&I::set_overrideSprite>("set_overrideSprite")
        .Method<&I::get_type>("get_type")
        .Method<&I::set_type>("set_type")
        .Method<&I::get_preserveAspect>("get_preserveAspect")
        .Method<&I::set_preserveAspect>("set_preserveAspect")
        .Method<&I::get_fillCenter>("get_fillCenter")
        .Method<&I::set_fillCenter>("set_fillCenter")
        .Method<&I::get_fillMethod>("get_fillMethod")
        .Method<&I::set_fillMethod>("set_fillMethod")
        .Method<&I::get_fillAmount>("get_fillAmount")
        .Method<&I::set_fillAmount>("set_fillAmount")
        .Method<&I::get_fillClockwise>("get_fillClockwise")
        .Method<&I::set_fillClockwise>("set_fillClockwise")
        .Method<&I::get_fillOrigin>("get_fillOrigin")
        .Method<&I::set_fillOrigin>("set_fillOrigin")
        .Method<&I::get_eventAlphaThreshold>("get_eventAlphaThreshold")
        .Method<&I::set_eventAlphaThreshold>("set_eventAlphaThreshold")
        .Method<&I::get_hasBorder>("get_hasBorder")
        .Method<&I::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
