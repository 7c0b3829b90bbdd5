#pragma once
// The internal calls of OrvexEngine.Mesh (12): creation from a script, the seven data setters with
// their readability test, bounds and MarkDynamic.

// Adds every Mesh internal call to the internal-call table.
void RegisterMeshInternalCalls();
