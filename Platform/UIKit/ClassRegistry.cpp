/*
 * Maps class names to factory functions in one process-wide table, so that an object can be made
 * from a name known only at run time. Null names are ignored when registering or removing and
 * count as unknown in lookups.
 */
#include "Platform/UIKit/ClassRegistry.h"

#include <map>
#include <string>

namespace UIKit
{
namespace
{
// Made on first use: registrations run from static initialisers in any order.
std::map<std::string, DelegateFactory>& Classes()
{
    // Never deleted, so code that runs during static destruction can still use the map.
    static auto* s_Classes = new std::map<std::string, DelegateFactory>;
    return *s_Classes;
}
} // namespace

void RegisterDelegateClass(const char* name, DelegateFactory factory)
{
    if (name == nullptr || factory == nullptr)
        return;
    Classes()[name] = factory;
}

void UnregisterDelegateClass(const char* name)
{
    if (name != nullptr)
        Classes().erase(name);
}

bool IsDelegateClassRegistered(const char* name)
{
    return name != nullptr && Classes().count(name) != 0;
}

ApplicationDelegate* CreateDelegateOfClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto found = Classes().find(name);
    return found == Classes().end() ? nullptr : found->second();
}
} // namespace UIKit
