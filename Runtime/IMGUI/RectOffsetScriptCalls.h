#pragma once
// The natives of the scripts' RectOffset: a managed offset keeps the address of its native record
// (a ::RectOffset of GUIStyle.h) in its IntPtr field "m_Ptr", and these read and write the record's
// four sides. An offset without a record (or a null one) raises System.NullReferenceException.

// Registers "OrvexEngine.RectOffset::get_left()" and the rest: left, right, top and bottom (get
// and set), horizontal (left + right) and vertical (top + bottom).
void RegisterRectOffsetInternalCalls();
