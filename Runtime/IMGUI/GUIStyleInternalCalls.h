#pragma once
// The natives of the scripts' GUIStyle, GUIStyleState and RectOffset that make, free and read the
// native records. Each managed object keeps the address of its record in its IntPtr field
// "m_Ptr": Init makes a record (a default GUIStyle, a state with no background and opaque black
// text, an offset of zeros) when the field is empty, Cleanup frees it and clears the field (a
// second Cleanup does nothing). Cleanup runs from the finalizers, on the collector's thread: the
// records are plain data that nothing else refers to. A state or offset that is part of a style
// is never freed here (its wrapper does not call Cleanup). The readers raise
// System.NullReferenceException "GetRef" for an object without a record.

// Registers "OrvexEngine.GUIStyle::Init()", "Cleanup()", "get_name()", "set_name(System.String)",
// "GetStyleStatePtr(System.Int32)", "GetRectOffsetPtr(System.Int32)", "get_imagePosition()",
// "get_wordWrap()", "get_fixedWidth()", "get_fixedHeight()", "get_stretchWidth()",
// "set_stretchWidth(System.Boolean)", "get_stretchHeight()", "set_stretchHeight(System.Boolean)";
// "OrvexEngine.GUIStyleState::Init()", "Cleanup()", "GetBackgroundInternal()",
// "INTERNAL_set_textColor(OrvexEngine.Color&)"; "OrvexEngine.RectOffset::Init()", "Cleanup()",
// "INTERNAL_CALL_Remove(OrvexEngine.RectOffset,OrvexEngine.Rect&)".
void RegisterGUIStyleInternalCalls();
