#pragma once
// The natives of the scripts' Event and of GUIUtility's copy buffer.
// - An Event owns one native InputEvent record, its address in the IntPtr field "m_Ptr": "Init"
//   makes it (type Ignore), "Cleanup" frees it; the getters read the record (an event without one
//   raises System.NullReferenceException). "PopEvent" moves the oldest event of the frame's input
//   event queue into the given event's record, false (and the event untouched) when it is empty.
// - The copy buffer is one process-wide engine text, empty at start; it is not the system's
//   clipboard.

#include <string>

// Registers "OrvexEngine.Event::Init()", "Cleanup()", "get_rawType()", "get_modifiers()",
// "get_character()", "get_keyCode()", "PopEvent(OrvexEngine.Event)" and
// "OrvexEngine.GUIUtility::get_systemCopyBuffer()", "set_systemCopyBuffer(System.String)".
void RegisterGUIScriptInternalCalls();

// The copy buffer, UTF-8 (tests).
std::string& GUICopyBuffer();
