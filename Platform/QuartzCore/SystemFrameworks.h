#pragma once
// The system's loadable frameworks and the running program's symbols, as the rendering-API
// probe looks them up. This system has no such framework (no Metal), so every look-up finds
// nothing unless a test makes it answer.

namespace QuartzCore
{
// A framework bundle found at a path.
class FrameworkBundle;

// The bundle of the framework at that path ("/System/Library/Frameworks/Metal.framework"), or
// null when the system has none. The caller owns it (ReleaseFrameworkBundle).
FrameworkBundle* CreateFrameworkBundle(const char* path);
void ReleaseFrameworkBundle(FrameworkBundle* bundle);
// Loads the framework's code; false when it cannot be loaded.
bool LoadFrameworkBundle(FrameworkBundle* bundle);
// Unloads it again; nothing happens for null or a bundle that is not loaded.
void UnloadFrameworkBundle(FrameworkBundle* bundle);
bool IsFrameworkBundleLoaded(const FrameworkBundle* bundle);
const char* GetFrameworkBundlePath(const FrameworkBundle* bundle);

// A function of the running program by name (the program's own dynamic symbols, looked up
// lazily and locally), or null.
void* LookUpProgramSymbol(const char* name);

// Tests: make a framework path exist (loadable or not), and a symbol answer with an address.
// A null address takes the symbol away again. ResetSystemFrameworks forgets both.
void AddSystemFrameworkForTesting(const char* path, bool loadable);
void SetProgramSymbolForTesting(const char* name, void* address);
void ResetSystemFrameworksForTesting();
} // namespace QuartzCore
