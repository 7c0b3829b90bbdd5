#pragma once

namespace OrvexEngine
{
// Registers the shells that have no public C++ type (the value types, attributes, yield
// instructions and static classes the engine looks up).
void RegisterEngineShells();
} // namespace OrvexEngine
