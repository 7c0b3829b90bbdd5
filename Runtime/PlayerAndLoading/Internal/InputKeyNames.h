#pragma once
// The input manager's class-level key-name tables (code to name, name to code). Built by the
// class's initialisation, destroyed by its clean-up; a lookup while they are absent builds them.

namespace InputKeyNames
{
void Create();
void Destroy();
} // namespace InputKeyNames
