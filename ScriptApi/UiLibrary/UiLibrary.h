#pragma once
// The UI library's managed image and its one registration point.

constexpr const char* kUiAssemblyFileName = "OrvexEngine.UI.dll";
constexpr const char* kUiNamespace = "OrvexEngine.UI";

// Registers the UI library's classes (idempotent).
void RegisterUiLibraryClasses();
