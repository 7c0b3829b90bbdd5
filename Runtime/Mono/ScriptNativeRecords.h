#pragma once
// The native records behind the script classes RectOffset and GUIStyle in the form the script
// serializer moves them. The records themselves belong to the immediate-mode GUI, a layer above
// the bridge: the layer that registers the script classes installs the GUI style copy functions.
// A RectOffset record is four int32 (left, right, top, bottom) and is copied as such.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>
#include <string>

struct ScriptRectOffsetData
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;
};

struct ScriptGUIStyleStateData
{
    int32_t m_Background = 0; // instance ID of a Texture2D
    ColorRGBAf m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// The serialized fields of a GUI style, in their stored order. The defaults are those of a new
// native style record: a read starts from them, so data lacking a field leaves the record's default.
struct ScriptGUIStyleData
{
    enum { kStateCount = 8, kOffsetCount = 4 };
    std::string m_Name;
    ScriptGUIStyleStateData m_States[kStateCount]; // normal, hover, active, focused, then the four "on" states
    ScriptRectOffsetData m_Offsets[kOffsetCount];  // border, margin, padding, overflow
    int32_t m_Font = 0;                            // instance ID of a Font
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    uint8_t m_WordWrap = 0;
    uint8_t m_RichText = 1;
    int32_t m_TextClipping = 0; // overflow
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset{0.0f, 0.0f};
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    uint8_t m_StretchWidth = 1;
    uint8_t m_StretchHeight = 0;
};

struct ScriptGUIStyleFunctions
{
    // Copies a native GUI style record (the address a managed GUIStyle keeps) into `out`.
    void (*toData)(const void* record, ScriptGUIStyleData& out) = nullptr;
    // Copies `data` into a native GUI style record.
    void (*fromData)(const ScriptGUIStyleData& data, void* record) = nullptr;
};

// Installs the copy functions; `functions` must outlive every transfer (a static). Null removes
// them: GUI style fields are then still streamed, as default styles, but not copied.
void SetScriptGUIStyleFunctions(const ScriptGUIStyleFunctions* functions);
const ScriptGUIStyleFunctions* GetScriptGUIStyleFunctions();
