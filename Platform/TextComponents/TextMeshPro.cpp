/*
 * Draws a text in the world through the MeshRenderer on its game object. Setters store a value and
 * call SetDirty, which queues the text for the canvas registry's graphic pass; Rebuild then makes
 * the mesh and latches the change. UpdateMesh takes a laid-out mesh from the text cache, copies it
 * transformed into a mesh this text owns and hands that to the renderer. Font texture changes come
 * in through the font tracker while the text is enabled. During a pass nothing can be queued, so
 * the mesh is rebuilt at once there.
 */
#include "Platform/TextComponents/TextMeshPro.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"

namespace TMPro
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Ref;
namespace UI = OrvexEngine::UI;

namespace
{
// HideAndDontSave: the own mesh is never saved or shown in lists.
constexpr int kOwnMeshHideFlags = 61;

// The interface is declared in the managed registration below, so this passes the object's header
// address on and is no C++ base conversion. Registering and unregistering must both use it, to
// name the same element.
UI::ICanvasElement* AsCanvasElement(TextMeshPro* text)
{
    return reinterpret_cast<UI::ICanvasElement*>(static_cast<Managed::ObjectHeader*>(text));
}

::Font* NativeFont(const Ref<OrvexEngine::Font>& font)
{
    // A null wrapper, a destroyed font and an object of another type all end as null, which
    // callers must handle.
    return dynamic_cast<::Font*>(NativeOf(font.Get()));
}

::GameObject* NativeGameObject(const TextMeshPro* text)
{
    auto* component = dynamic_cast<::Component*>(NativeOf(text));
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}
} // namespace

Managed::StringObject* TextMeshPro::get_text() const
{
    return m_Text != nullptr ? m_Text : Managed::StringNew("");
}

// Null and "" count as the same text, so going from one to the other causes no rebuild.
void TextMeshPro::set_text(Managed::StringObject* value)
{
    if (SameText(m_Text, value))
        return;
    m_Text = value != nullptr && value->m_Length > 0 ? value : Managed::StringNew("");
    SetDirty();
}

void TextMeshPro::SetText(Managed::StringObject* format, double number)
{
    set_text(FormatWithNumber(format, number));
}

void TextMeshPro::set_color(Color value)
{
    if (m_Color.r == value.r && m_Color.g == value.g && m_Color.b == value.b && m_Color.a == value.a)
        return;
    m_Color = value;
    SetDirty();
}

// Setting true does more than raise the flag: it also queues a mesh rebuild, and does nothing on
// an inactive text. Setting false drops both a pending and a latched change.
void TextMeshPro::set_hasChanged(bool value)
{
    if (value)
        SetDirty();
    else
        m_Changed.Clear();
}

void TextMeshPro::set_font(Ref<OrvexEngine::Font> value)
{
    if (OrvexEngine::Object::CompareBaseObjects(m_Font.Get(), value.Get()))
        return;
    // Untracked while m_Font is still the old font and tracked again after the change. An inactive
    // text stays untracked until OnEnable.
    UI::FontUpdateTracker::UntrackText(&m_Tracking);
    m_Font = value;
    if (IsActive())
        UI::FontUpdateTracker::TrackText(&m_Tracking);
    SetDirty();
}

void TextMeshPro::set_fontSize(int32_t value)
{
    if (m_FontSize == value)
        return;
    m_FontSize = value;
    SetDirty();
}

void TextMeshPro::set_fontStyle(FontStyles value)
{
    if (m_FontStyle == value)
        return;
    m_FontStyle = value;
    SetDirty();
}

void TextMeshPro::set_alignment(int32_t value)
{
    if (m_Alignment == value)
        return;
    m_Alignment = value;
    SetDirty();
}

void TextMeshPro::set_enableWordWrapping(bool value)
{
    if (m_WordWrapping == value)
        return;
    m_WordWrapping = value;
    SetDirty();
}

void TextMeshPro::OnEnable()
{
    // The tracking entry must know its text before it is handed to the tracker.
    m_Tracking.Bind(this);
    UI::FontUpdateTracker::TrackText(&m_Tracking);
    SetupMeshRenderer();
    SetDirty();
}

void TextMeshPro::OnDisable()
{
    UI::FontUpdateTracker::UntrackText(&m_Tracking);
    // Removals are refused while a pass walks its queue; the queued rebuild then only redraws.
    if (!UI::CanvasUpdateRegistry::IsRebuildingGraphics() && !UI::CanvasUpdateRegistry::IsRebuildingLayout())
        UI::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsCanvasElement(this));
}

void TextMeshPro::OnDestroy()
{
    // GetOrMakeMesh made this mesh for this text alone, so it is destroyed here; the id is then
    // cleared.
    if (::Mesh* mesh = GetMesh())
        DestroySingleObject(mesh);
    m_Mesh = 0;
}

void TextMeshPro::Rebuild(UI::CanvasUpdate update)
{
    if (update != UI::CanvasUpdate::PreRender)
        return;
    // UpdateMesh clears the flag, so a text already rebuilt in this pass by a font texture change
    // isn't built twice.
    if (m_MeshDirty)
        UpdateMesh();
    // Outside the test, because a change can still be pending when the mesh is already up to date.
    m_Changed.Latch();
}

void TextMeshPro::FontTextureChanged()
{
    // A destroyed text that is still tracked takes itself off the list here.
    if (IsDestroyed())
    {
        UI::FontUpdateTracker::UntrackText(&m_Tracking);
        return;
    }
    if (!IsActive())
        return;
    if (UI::CanvasUpdateRegistry::IsRebuildingGraphics() || UI::CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateMesh();
    else
        SetDirty();
}

void TextMeshPro::SetDirty()
{
    // Setters have stored their value by now, and OnEnable calls this again, so changes made while
    // inactive show once the text is enabled.
    if (!IsActive())
        return;
    m_Changed.Mark();
    m_MeshDirty = true;
    // Registering is refused inside the graphic pass: rebuild at once there.
    if (UI::CanvasUpdateRegistry::IsRebuildingGraphics())
    {
        // No Rebuild can be queued for this pass, so both of its steps, mesh and latch, are done
        // here.
        UpdateMesh();
        m_Changed.Latch();
        return;
    }
    UI::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsCanvasElement(this));
}

::Mesh* TextMeshPro::GetMesh() const
{
    // m_Mesh is an instance id, not a pointer. When it gives no mesh, GetOrMakeMesh makes a new
    // one.
    return DereferenceAs<::Mesh>(m_Mesh);
}

::Mesh* TextMeshPro::GetOrMakeMesh()
{
    if (::Mesh* mesh = GetMesh())
        return mesh;
    auto* mesh =
        static_cast<::Mesh*>(::Object::Produce(::Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->AfterLoad(4);
    mesh->SetHideFlags(kOwnMeshHideFlags);
    m_Mesh = mesh->GetInstanceID();
    return mesh;
}

// Runs on enable and after each mesh update, so a renderer added later, or a mesh made anew, is
// still connected. Without a renderer it does nothing.
void TextMeshPro::SetupMeshRenderer()
{
    ::GameObject* gameObject = NativeGameObject(this);
    if (gameObject == nullptr)
        return;
    auto* renderer = static_cast<MeshRenderer*>(gameObject->QueryComponentExactClass(MeshRenderer::kClassID));
    if (renderer == nullptr)
        return;
    if (::Mesh* mesh = GetOrMakeMesh())
        renderer->SetSharedMesh(PPtr<::Mesh>(mesh->GetInstanceID()));
    // The count is tested before slot 0 is read. The font's material only fills a slot whose
    // material can't be found; one that is there is kept.
    if (renderer->GetMaterialCount() > 0 &&
        DereferenceAs<::Material>(renderer->GetMaterial(0).GetInstanceID()) == nullptr)
        if (::Font* font = NativeFont(m_Font))
            renderer->SetMaterial(font->m_DefaultMaterial, 0);
}

// Lays the text out, places it by its anchor and writes the result into the own mesh. Works
// without a font or text: length is then 0 or the scale 1.
void TextMeshPro::UpdateMesh()
{
    m_MeshDirty = false;
    ::Mesh* mesh = GetOrMakeMesh();
    if (mesh == nullptr)
        return;
    ::Font* font = NativeFont(m_Font);
    const Color32 color(m_Color);
    // Anchors run row by row from 0 to 8; other values fall back to 0. The remainder by 3 is the
    // column: 5 gives 2, the right one.
    const int32_t anchor = m_Alignment >= 0 && m_Alignment <= 8 ? m_Alignment : 0;
    const int alignment = anchor % 3;
    const int32_t length = m_Text != nullptr ? m_Text->m_Length : 0;
    const auto* units = length > 0 ? reinterpret_cast<const uint16_t*>(m_Text->Chars()) : nullptr;
    // The world text has no rectangle to wrap in: m_WordWrapping is kept for the model only.
    // A bitmap font has its own size and style only.
    const bool dynamic = font != nullptr && font->IsDynamic();
    TextMeshCacheEntry* entry =
        GetTextMesh(units, length, font, anchor, alignment, 0.0f, 4.0f, 1.0f, true, false,
                    ColorRGBA32(color.r, color.g, color.b, color.a), dynamic ? m_FontSize : 0,
                    dynamic ? static_cast<int>(m_FontStyle) & 3 : 0);
    // The entry's size is in the layout's own units; it is scaled by k only further down.
    const float w = entry->bounds.width;
    const float h = entry->bounds.height;
    Vector2f o = GetTextAnchorOffset(*entry, Rectf(0.0f, 0.0f, -w, 2.0f * h));
    // Adds half the width for the middle column and all of it for the right one: with w = 40, 20
    // or 40, and nothing for the left.
    if (alignment == 1)
        o.x += w * 0.5f;
    else if (alignment == 2)
        o.x += w;
    const float k = font != nullptr ? font->m_PixelScale : 1.0f;
    Matrix4x4f translate, scale, matrix;
    // The offset is in layout units like the vertices, so it takes the same k.
    translate.SetTranslate(Vector3f(o.x * k, o.y * k, 0.0f));
    // Negative y turns the layout upside down for the world: with k = 0.1 the point (10, 20)
    // becomes (1, -2) before the offset.
    scale.SetScale(Vector3f(k, -k, k));
    MultiplyMatrices4x4(&translate, &scale, &matrix);
    if (entry->mesh != nullptr)
    {
        // The entry belongs to the cache, so its mesh is only read; the transform goes into the
        // copy.
        mesh->CopyTransformed(*entry->mesh, matrix);
        AABB bounds;
        TransformAABBSlow(entry->mesh->GetLocalAABB(), matrix, bounds);
        mesh->SetBounds(bounds);
    }
    else
        mesh->Clear(false);
    SetupMeshRenderer();
}

void TextMeshPro::RegisterManagedClass()
{
    using namespace Managed;
    using T = TextMeshPro;
    // Marks the seven fields registered below as serialized. The mesh id, dirty flag, latch and
    // tracking entry are left out, being rebuilt at run time.
    ClassRecord* stored = ClassOf<OrvexEngine::SerializeField>();
    // Also used for Rebuild, get_transform and IsDestroyed, which the canvas registry's interface
    // needs as virtual methods.
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = kMethodPrivate;
    ClassBuilder<T>(kTextComponentsAssemblyFileName, kTextComponentsNamespace, "TextMeshPro",
                    ClassOf<OrvexEngine::MonoBehaviour>())
        .Interface(ClassOf<UI::ICanvasElement>())
        .Field("m_Text", &T::m_Text, kFieldPrivate, {stored})
        .Field("m_Font", &T::m_Font, kFieldPrivate, {stored})
        .Field("m_FontSize", &T::m_FontSize, kFieldPrivate, {stored})
        .Field("m_FontStyle", &T::m_FontStyle, kFieldPrivate, {stored})
        .Field("m_Alignment", &T::m_Alignment, kFieldPrivate, {stored})
        .Field("m_WordWrapping", &T::m_WordWrapping, kFieldPrivate, {stored})
        .Field("m_Color", &T::m_Color, kFieldPrivate, {stored})
        .Method<&T::get_text>("get_text", member)
        .Method<&T::set_text>("set_text", member)
        .Method<&T::SetText>("SetText")
        .Method<&T::get_color>("get_color", member)
        .Method<&T::set_color>("set_color", member)
        .Method<&T::get_hasChanged>("get_hasChanged")
        .Method<&T::set_hasChanged>("set_hasChanged")
        .Method<&T::get_font>("get_font")
        .Method<&T::set_font>("set_font")
        .Method<&T::get_fontSize>("get_fontSize")
        .Method<&T::set_fontSize>("set_fontSize")
        .Method<&T::get_fontStyle>("get_fontStyle")
        .Method<&T::set_fontStyle>("set_fontStyle")
        .Method<&T::get_alignment>("get_alignment")
        .Method<&T::set_alignment>("set_alignment")
        .Method<&T::get_enableWordWrapping>("get_enableWordWrapping")
        .Method<&T::set_enableWordWrapping>("set_enableWordWrapping")
        .Method<&T::OnEnable>("OnEnable", callback)
        .Method<&T::OnDisable>("OnDisable", callback)
        .Method<&T::OnDestroy>("OnDestroy", callback)
        .Method<&T::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", callback)
        .Method<&T::Rebuild>("Rebuild", member)
        .Method<&T::Element_get_transform>("get_transform", member)
        .Method<&T::IsDestroyed>("IsDestroyed", member)
        .Done();
}
} // namespace TMPro
