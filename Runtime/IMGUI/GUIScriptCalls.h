#pragma once
// The natives of GUIUtility's copy buffer: one process-wide engine text, empty at start; it is
// not the system's clipboard. (The scripts' Event has its natives in EventInternalCalls.h.)

#include <string>

// Registers "OrvexEngine.GUIUtility::get_systemCopyBuffer()", "set_systemCopyBuffer(System.String)".
void RegisterGUIScriptInternalCalls();

// The copy buffer, UTF-8 (tests).
std::string& GUICopyBuffer();
