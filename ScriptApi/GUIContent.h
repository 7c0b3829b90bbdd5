#pragma once
// OrvexEngine.GUIContent: the text, image and tooltip every immediate-mode control takes. The GUI
// natives read its three fields in place (Runtime/IMGUI/GUIContent.h converts it for one call).
// `Temp` hands out one shared scratch content instead of allocating; GUIUtility's end of a pass
// clears the scratch contents so they keep no text or texture alive between passes.
// Main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"

namespace OrvexEngine
{
struct Texture;

struct GUIContent : Managed::ObjectHeader
{
    Managed::StringObject* m_Text;
    Ref<Texture> m_Image;
    Managed::StringObject* m_Tooltip;

    // The class's statics, made on first use (the class initialiser): a content with empty text,
    // passed where there is no content, and the three scratch contents.
    static GUIContent* none;
    static GUIContent* s_Text;
    static GUIContent* s_Image;
    static GUIContent* s_TextImage;

    // Empty text and tooltip, no image (the managed parameterless constructor).
    GUIContent();
    GUIContent(const GUIContent&) = delete;
    GUIContent& operator=(const GUIContent&) = delete;
    // That text, an empty tooltip.
    void Construct(Managed::StringObject* text);
    // Copies text, image and tooltip; a null `src` raises System.NullReferenceException.
    void Construct(GUIContent* src);
    static GUIContent* New();
    static GUIContent* New(Managed::StringObject* text);

    Managed::StringObject* get_text() const { return m_Text; }
    void set_text(Managed::StringObject* value) { m_Text = value; }

    static GUIContent* get_none();
    // s_Text with text `t` and an empty tooltip: shared, valid until the next call.
    static GUIContent* Temp(Managed::StringObject* t);
    // The scratch contents drop their texts and images.
    static void ClearStaticCache();

    static void RegisterManagedClass();

private:
    static void EnsureStatics();
};
} // namespace OrvexEngine
