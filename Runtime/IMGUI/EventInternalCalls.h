#pragma once
// The natives of the scripts' Event, and of GUI's and GUIUtility's members that only read or write
// a word of the GUI state.
// - An Event owns one native InputEvent record, its address in the IntPtr field "m_Ptr": "Init"
//   makes it (type Ignore), "Cleanup" frees it; neither raises. Every other member of an event
//   without a record raises System.NullReferenceException "GetRef". "get_type" is the type as the
//   GUI state filters it; "Use" stores Used (12). "PopEvent" moves the oldest event of the frame's
//   input event queue into the given event's record, false (and the event untouched) when it is
//   empty. "Internal_SetNativeEvent" makes a record the GUI state's current event.
// - GUI's colour, changed and enabled words and GUIUtility's control IDs, hot and keyboard
//   control and GUI depth are the GUI state's (GUIState.h); "Internal_ExitGUI" does nothing here
//   (the script side throws).
// Main thread only.

// Registers "OrvexEngine.Event::Init()", "Cleanup()", "get_rawType()", "get_type()",
// "Internal_GetMousePosition(OrvexEngine.Vector2&)", "get_modifiers()", "get_character()",
// "get_commandName()", "get_keyCode()", "Internal_SetNativeEvent(System.IntPtr)", "Use()",
// "PopEvent(OrvexEngine.Event)"; "OrvexEngine.GUI::INTERNAL_get_color(OrvexEngine.Color&)",
// "INTERNAL_set_color(OrvexEngine.Color&)", "set_changed(System.Boolean)",
// "set_enabled(System.Boolean)"; "OrvexEngine.GUIUtility::GetControlID(System.Int32,
// OrvexEngine.FocusType)", "Internal_SetHotControl(System.Int32)", "get_keyboardControl()",
// "set_keyboardControl(System.Int32)", "Internal_ExitGUI()", "Internal_GetGUIDepth()".
void RegisterEventInternalCalls();
