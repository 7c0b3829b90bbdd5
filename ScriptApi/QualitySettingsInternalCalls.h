#pragma once
// The 4 internal calls of OrvexEngine.QualitySettings: the level names, choosing a level, and the
// current level's master texture limit and anti-aliasing.

// Adds the QualitySettings calls to the internal-call table.
void RegisterQualitySettingsInternalCalls();
