#pragma once
// The scripts' GUI skin: a script-serialized asset of twenty built-in styles, custom styles and
// the text-editing settings, with its styles found by name ignoring case (ASCII folding) through
// a cache built when the skin is enabled and after each assignment through a property. The
// built-in default skin is GUIUtility::GetDefaultSkin's; GUI::skin makes a skin current. Main
// thread only.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace OrvexEngine
{
struct Font;
struct GUIStyle;

// A skin's text-editing settings.
struct GUISettings : Managed::ObjectHeader
{
    bool m_DoubleClickSelectsWord = true;
    bool m_TripleClickSelectsLine = true;
    Color m_CursorColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_CursorFlashSpeed = -1.0f;
    Color m_SelectionColor{0.5f, 0.5f, 1.0f, 1.0f};

    static GUISettings* New();
    bool get_doubleClickSelectsWord() const { return m_DoubleClickSelectsWord; }
    bool get_tripleClickSelectsLine() const { return m_TripleClickSelectsLine; }
    Color get_cursorColor() const { return m_CursorColor; }
    float get_cursorFlashSpeed() const { return m_CursorFlashSpeed; }
    Color get_selectionColor() const { return m_SelectionColor; }

    static void RegisterManagedClass();
};

// Called with no arguments when a skin becomes current.
struct SkinChangedDelegate : Managed::DelegateObject
{
    static SkinChangedDelegate* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    static void RegisterManagedClass();
};

struct GUISkin : ScriptableObject
{
    Ref<Font> m_Font;
    GUIStyle* m_box;
    GUIStyle* m_button;
    GUIStyle* m_toggle;
    GUIStyle* m_label;
    GUIStyle* m_textField;
    GUIStyle* m_textArea;
    GUIStyle* m_window;
    GUIStyle* m_horizontalSlider;
    GUIStyle* m_horizontalSliderThumb;
    GUIStyle* m_verticalSlider;
    GUIStyle* m_verticalSliderThumb;
    GUIStyle* m_horizontalScrollbar;
    GUIStyle* m_horizontalScrollbarThumb;
    GUIStyle* m_horizontalScrollbarLeftButton;
    GUIStyle* m_horizontalScrollbarRightButton;
    GUIStyle* m_verticalScrollbar;
    GUIStyle* m_verticalScrollbarThumb;
    GUIStyle* m_verticalScrollbarUpButton;
    GUIStyle* m_verticalScrollbarDownButton;
    GUIStyle* m_ScrollView;
    Managed::Array<GUIStyle*>* m_CustomStyles;
    GUISettings* m_Settings;
    // Run time: style name -> style, ignoring case, in first-entered order; null until built.
    Managed::DictionaryObject* styles;

    static inline GUIStyle* ms_Error = nullptr;
    static inline SkinChangedDelegate* m_SkinChanged = nullptr;
    static inline GUISkin* current = nullptr;

    // New settings, the base constructor, one null custom style.
    GUISkin();

    void OnEnable();
    // Logs "custom styles is null" without custom styles, then builds the style cache.
    void Apply();
    void BuildStyleCache();

    Ref<Font> get_font();
    void set_font(Ref<Font> value);

    GUIStyle* get_box() { return m_box; }
    void set_box(GUIStyle* value);
    GUIStyle* get_button() { return m_button; }
    void set_button(GUIStyle* value);
    GUIStyle* get_toggle() { return m_toggle; }
    void set_toggle(GUIStyle* value);
    GUIStyle* get_label() { return m_label; }
    void set_label(GUIStyle* value);
    GUIStyle* get_textField() { return m_textField; }
    void set_textField(GUIStyle* value);
    GUIStyle* get_textArea() { return m_textArea; }
    void set_textArea(GUIStyle* value);
    GUIStyle* get_window() { return m_window; }
    void set_window(GUIStyle* value);
    GUIStyle* get_horizontalSlider() { return m_horizontalSlider; }
    void set_horizontalSlider(GUIStyle* value);
    GUIStyle* get_horizontalSliderThumb() { return m_horizontalSliderThumb; }
    void set_horizontalSliderThumb(GUIStyle* value);
    GUIStyle* get_verticalSlider() { return m_verticalSlider; }
    void set_verticalSlider(GUIStyle* value);
    GUIStyle* get_verticalSliderThumb() { return m_verticalSliderThumb; }
    void set_verticalSliderThumb(GUIStyle* value);
    GUIStyle* get_horizontalScrollbar() { return m_horizontalScrollbar; }
    void set_horizontalScrollbar(GUIStyle* value);
    GUIStyle* get_horizontalScrollbarThumb() { return m_horizontalScrollbarThumb; }
    void set_horizontalScrollbarThumb(GUIStyle* value);
    GUIStyle* get_horizontalScrollbarLeftButton() { return m_horizontalScrollbarLeftButton; }
    void set_horizontalScrollbarLeftButton(GUIStyle* value);
    GUIStyle* get_horizontalScrollbarRightButton() { return m_horizontalScrollbarRightButton; }
    void set_horizontalScrollbarRightButton(GUIStyle* value);
    GUIStyle* get_verticalScrollbar() { return m_verticalScrollbar; }
    void set_verticalScrollbar(GUIStyle* value);
    GUIStyle* get_verticalScrollbarThumb() { return m_verticalScrollbarThumb; }
    void set_verticalScrollbarThumb(GUIStyle* value);
    GUIStyle* get_verticalScrollbarUpButton() { return m_verticalScrollbarUpButton; }
    void set_verticalScrollbarUpButton(GUIStyle* value);
    GUIStyle* get_verticalScrollbarDownButton() { return m_verticalScrollbarDownButton; }
    void set_verticalScrollbarDownButton(GUIStyle* value);
    GUIStyle* get_scrollView() { return m_ScrollView; }
    void set_scrollView(GUIStyle* value);
    Managed::Array<GUIStyle*>* get_customStyles() { return m_CustomStyles; }
    void set_customStyles(Managed::Array<GUIStyle*>* value);
    GUISettings* get_settings() { return m_Settings; }

    // The error style (stretch height, red text), made on first use.
    static GUIStyle* get_error();

    // Never null: a missing style warns "Unable to find style '<name>' in skin '<skin>' <event
    // type>" and gives the error style.
    GUIStyle* GetStyle(Managed::StringObject* styleName);
    // Null when absent; a destroyed skin logs "GUISkin is NULL" and gives null. A null name raises
    // System.ArgumentNullException.
    GUIStyle* FindStyle(Managed::StringObject* styleName);
    // The styles in the order their names were first entered (an enumerator of GUIStyle).
    Managed::DictionaryValueEnumerator* GetEnumerator();

    // Makes this the current skin: the default font, then the skin-changed delegate.
    void MakeCurrent();

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
