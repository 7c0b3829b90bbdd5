#pragma once
// OrvexEngine.Gradient: owns a native gradient from its constructor (Init) to its finalizer
// (Cleanup); the script serializer fills the record through m_Ptr. Its two natives are
// GradientInternalCalls.cpp's.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
struct Gradient : Managed::ObjectHeader
{
    void* m_Ptr; // the native gradient; an IntPtr to scripts

    Gradient(const Gradient&) = delete;
    // The finalizer: Cleanup, then the root finalizer even when Cleanup raised; the exception
    // leaves afterwards.
    ~Gradient() noexcept(false);

    void Construct(); // Init
    static Gradient* New();
    void Init();
    void Cleanup();

    static void RegisterManagedClass();
};
} // namespace OrvexEngine

// Registers "OrvexEngine.Gradient::Init" and "::Cleanup"; RegisterScriptApiClasses calls it with
// the class, since the script serializer constructs gradients wherever the class exists.
void RegisterGradientInternalCalls();
