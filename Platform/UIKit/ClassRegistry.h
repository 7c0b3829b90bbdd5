#pragma once
// Classes made from their names: the application's delegate class is named at the main loop's
// start and made here. A class registers a factory under its name once (at static
// initialisation through ClassRegistration, or by hand before the main loop).

namespace UIKit
{
class ApplicationDelegate;

using DelegateFactory = ApplicationDelegate* (*)();

// Registers (or replaces) the factory for that name. Main thread or static initialisation.
void RegisterDelegateClass(const char* name, DelegateFactory factory);
void UnregisterDelegateClass(const char* name);
bool IsDelegateClassRegistered(const char* name);
// A new object of that class (owned by the caller); null when the name is unknown.
ApplicationDelegate* CreateDelegateOfClass(const char* name);

// A static registration: `static UIKit::ClassRegistration s_Reg("MyDelegate", &MakeMyDelegate);`
struct ClassRegistration
{
    ClassRegistration(const char* name, DelegateFactory factory) { RegisterDelegateClass(name, factory); }
};
} // namespace UIKit
