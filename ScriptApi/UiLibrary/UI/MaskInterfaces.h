#pragma once
// The managed masking interfaces (OrvexEngine.UI): a mask answers whether it clips now, and a
// maskable graphic is told when a mask above it changed. The statics run an implementer's member by
// virtual dispatch; a managed exception raises.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
namespace UI
{
struct IMask : Managed::ObjectHeader
{
    static bool MaskEnabled(IMask* mask);

    static void RegisterManagedClass();
};

struct IMaskable : Managed::ObjectHeader
{
    static void ParentMaskStateChanged(IMaskable* maskable);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
