#pragma once
// OrvexEngine.UI.FontData: the stored font settings of a UI text (a plain serializable class). Its
// properties store without checks; loading clamps the three sizes to 0..300. The enumerations are
// kept as their 32-bit values (FontStyle, TextAnchor and the two wrap modes).

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct FontData : Managed::ObjectHeader
{
    Ref<Font> m_Font;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    bool m_BestFit;
    int32_t m_MinSize;
    int32_t m_MaxSize;
    int32_t m_Alignment;
    bool m_RichText;
    int32_t m_HorizontalOverflow;
    int32_t m_VerticalOverflow;
    float m_LineSpacing;

    // A new record each time: size 14, line spacing 1, sizes 10..40, rich text, the rest zero.
    static FontData* get_defaultFontData();

    Ref<Font> get_font() { return m_Font; }
    void set_font(Ref<Font> value) { m_Font = value; }
    int32_t get_fontSize() { return m_FontSize; }
    void set_fontSize(int32_t value) { m_FontSize = value; }
    int32_t get_fontStyle() { return m_FontStyle; }
    void set_fontStyle(int32_t value) { m_FontStyle = value; }
    bool get_bestFit() { return m_BestFit; }
    void set_bestFit(bool value) { m_BestFit = value; }
    int32_t get_minSize() { return m_MinSize; }
    void set_minSize(int32_t value) { m_MinSize = value; }
    int32_t get_maxSize() { return m_MaxSize; }
    void set_maxSize(int32_t value) { m_MaxSize = value; }
    int32_t get_alignment() { return m_Alignment; }
    void set_alignment(int32_t value) { m_Alignment = value; }
    bool get_richText() { return m_RichText; }
    void set_richText(bool value) { m_RichText = value; }
    int32_t get_horizontalOverflow() { return m_HorizontalOverflow; }
    void set_horizontalOverflow(int32_t value) { m_HorizontalOverflow = value; }
    int32_t get_verticalOverflow() { return m_VerticalOverflow; }
    void set_verticalOverflow(int32_t value) { m_VerticalOverflow = value; }
    float get_lineSpacing() { return m_LineSpacing; }
    void set_lineSpacing(float value) { m_LineSpacing = value; }

    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
