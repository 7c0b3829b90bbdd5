#pragma once
// TMPro.TextMeshPro: the kit's text in the 3D world (the crate points). It shares the UI text's
// model (text, font, size, style, alignment, word wrapping, SetText, hasChanged) and draws as the
// engine's TextMesh does: the text mesh generator lays the text out, the result is copied into a
// hidden mesh of its own (scaled by the font's pixel scale, y up, anchored at the origin) and handed
// to the game object's MeshRenderer, whose empty first material slot takes the font's material.
// Changes queue it with the canvas update registry, whose graphic pass rebuilds the mesh and
// latches hasChanged; a rebuild of its font's glyph texture rebuilds it too. Main thread only.

#include "Platform/TextComponents/FontStyles.h"
#include "Platform/TextComponents/Internal/TextModel.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"

#include <cstdint>

class Mesh;

namespace TMPro
{
struct TextMeshPro : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Text = nullptr;
    OrvexEngine::Ref<OrvexEngine::Font> m_Font;
    int32_t m_FontSize = 36;
    FontStyles m_FontStyle = FontStyles::Normal;
    int32_t m_Alignment = 0; // a TextAnchor
    bool m_WordWrapping = true;
    OrvexEngine::Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};

    // Not saved.
    ChangeLatch m_Changed;
    bool m_MeshDirty = false;
    int32_t m_Mesh = 0; // instance ID of the own mesh
    OrvexEngine::UI::FontTrackedTextLink<TextMeshPro> m_Tracking;

    TextMeshPro() { m_Tracking.Bind(this); }

    Managed::StringObject* get_text() const;
    void set_text(Managed::StringObject* value);
    // The format with each "{0}" replaced by the number.
    void SetText(Managed::StringObject* format, double number);
    OrvexEngine::Color get_color() const { return m_Color; }
    void set_color(OrvexEngine::Color value);
    // True through the updates of the frame after the graphic pass that saw a change.
    bool get_hasChanged() const { return m_Changed.Read(); }
    // True queues a rebuild and is seen as a change; false forgets any change.
    void set_hasChanged(bool value);
    OrvexEngine::Ref<OrvexEngine::Font> get_font() const { return m_Font; }
    void set_font(OrvexEngine::Ref<OrvexEngine::Font> value);
    int32_t get_fontSize() const { return m_FontSize; }
    void set_fontSize(int32_t value);
    FontStyles get_fontStyle() const { return m_FontStyle; }
    void set_fontStyle(FontStyles value);
    int32_t get_alignment() const { return m_Alignment; }
    void set_alignment(int32_t value);
    bool get_enableWordWrapping() const { return m_WordWrapping; }
    void set_enableWordWrapping(bool value);

    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnDidApplyAnimationProperties() { SetDirty(); }

    // ICanvasElement: the graphic pass (PreRender) rebuilds the mesh and latches a change.
    void Rebuild(OrvexEngine::UI::CanvasUpdate update);
    OrvexEngine::Ref<OrvexEngine::Transform> Element_get_transform() const { return get_transform(); }
    bool IsDestroyed() const { return !OrvexEngine::Ref<const TextMeshPro>(this); }

    // The font tracker's notice: rebuilds at once inside an update pass, else queues a rebuild.
    void FontTextureChanged();
    // Marks a change of what the text shows and queues the rebuild (nothing while inactive).
    void SetDirty();
    // Lays the text out into the own mesh now.
    void UpdateMesh();
    // The own mesh (null before the first rebuild).
    ::Mesh* GetMesh() const;

    static void RegisterManagedClass();

private:
    bool IsActive() const { return get_isActiveAndEnabled(); }
    ::Mesh* GetOrMakeMesh();
    void SetupMeshRenderer();
};
} // namespace TMPro
