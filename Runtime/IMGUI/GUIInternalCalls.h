#pragma once
// The natives of the GUI's drawn controls, modal window, materials and default skin, of the
// layout engine's window rectangle, and of the scripts' GUIStyle drawing and measuring. Contents
// arrive as script GUIContent objects (converted by GUIContent::TempFromManaged: a null one warns
// and draws nothing); styles as the address of a native GUIStyle (a null address raises
// System.NullReferenceException rather than crash). Every native works on the GUI state, so one
// called while there is none raises System.NullReferenceException. Main thread only.

// Registers "OrvexEngine.GUI::INTERNAL_CALL_DoLabel(OrvexEngine.Rect&,OrvexEngine.GUIContent,
// System.IntPtr)", "INTERNAL_CALL_DoButton(..same..)", "get_blendMaterial()", "get_blitMaterial()",
// "INTERNAL_CALL_DoModalWindow(System.Int32,OrvexEngine.Rect&,OrvexEngine.GUI/WindowFunction,
// OrvexEngine.GUIContent,OrvexEngine.GUIStyle,OrvexEngine.GUISkin)";
// "OrvexEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)",
// "INTERNAL_CALL_Internal_MoveWindow(System.Int32,OrvexEngine.Rect&)";
// "OrvexEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)";
// "OrvexEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", "INTERNAL_CALL_Internal_Draw2(
// System.IntPtr,OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,System.Boolean)",
// "SetDefaultFont(OrvexEngine.Font)", "INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,
// OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,OrvexEngine.Vector2&)",
// "Internal_CalcSize(System.IntPtr,OrvexEngine.GUIContent,OrvexEngine.Vector2&)",
// "Internal_CalcHeight(System.IntPtr,OrvexEngine.GUIContent,System.Single)",
// "Internal_CalcMinMaxWidth(System.IntPtr,OrvexEngine.GUIContent,System.Single&,System.Single&)".
void RegisterGUIInternalCalls();
