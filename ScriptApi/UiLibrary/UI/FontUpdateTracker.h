#pragma once
// FontUpdateTracker: per font, the enabled UI texts that use it; when a dynamic font rebuilds its
// glyph texture every text of that font regenerates. It reaches its texts through IFontTrackedText,
// which the UI text implements (scripts see nothing of it). Fonts stay entered for the whole run;
// lists that empty stay. Main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstddef>

namespace OrvexEngine
{
namespace UI
{
class IFontTrackedText
{
public:
    // The text's managed object (kept alive while tracked; equal objects are one text).
    virtual Managed::ObjectHeader* GetTrackedObject() = 0;
    // The font of the text's font data.
    virtual Ref<Font> GetTrackedFont() = 0;
    virtual void FontTextureChanged() = 0;

protected:
    ~IFontTrackedText() = default;
};

// How a managed text implements the interface: a member of the text whose owner the text's
// constructor binds; it forwards to the owner's get_font and FontTextureChanged.
template <typename Owner> class FontTrackedTextLink final : public IFontTrackedText
{
public:
    void Bind(Owner* owner) { m_Owner = owner; }
    Managed::ObjectHeader* GetTrackedObject() override { return m_Owner; }
    Ref<Font> GetTrackedFont() override { return m_Owner->get_font(); }
    void FontTextureChanged() override { m_Owner->FontTextureChanged(); }

private:
    Owner* m_Owner = nullptr;
};

struct FontUpdateTracker : Managed::ObjectHeader
{
    // Enters the text under its font (nothing for a null or destroyed font; once per text).
    static void TrackText(IFontTrackedText* text);
    static void UntrackText(IFontTrackedText* text);
    // Every text of the font, in list order, is told of the rebuild (the handler of the font's
    // texture-rebuilt event); a font never entered does nothing.
    static void RebuildForFont(Ref<Font> font);
    // Subscribes RebuildForFont to the scripts' Font.textureRebuilt, once for the run (at library
    // registration and when the first text is tracked).
    static void ListenToFontRebuilds();
    // How many texts the font lists, and how many fonts were entered (tests).
    static size_t TrackedCount(Ref<Font> font);
    static size_t FontCount();
    // Tests: forgets every font and text.
    static void ClearForTests();

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
