#pragma once

namespace Managed
{
struct ClassRecord;
}

namespace OrvexEngine
{
// The AnimatorStateInfo value type (registered on first use; the state-machine callbacks take it).
Managed::ClassRecord* AnimatorStateInfoClass();

// Registers the shells that have no public C++ type (the value types, attributes, yield
// instructions and static classes the engine looks up).
void RegisterEngineShells();

// OrvexEngine.UserAuthorizationDialog: its fields and empty members (nothing on this platform asks).
void RegisterUserAuthorizationDialog();
} // namespace OrvexEngine
