#pragma once
// The scripting API's yield instructions and the managed faces of coroutines and asynchronous
// operations. A coroutine (a C++20 coroutine returning Managed::Enumerator) yields one of these,
// or null, and the engine's coroutine step picks the wait from the object's class:
//
//   Managed::Enumerator Blink::Run()
//   {
//       co_yield OrvexEngine::WaitForSeconds::New(0.5f);
//       co_yield nullptr;              // the next frame
//   }
//
// The engine reads WaitForSeconds through "m_Seconds" and the two wrappers through "m_Ptr".

#include "Platform/ManagedRuntime/ManagedObject.h"

class AsyncOperation;
class Coroutine;

namespace OrvexEngine
{
struct YieldInstruction : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};

// Waits for the given seconds of game time, counted from the frame that yields it.
struct WaitForSeconds : YieldInstruction
{
    float m_Seconds = 0.0f;

    static WaitForSeconds* New(float seconds);
    static void RegisterManagedClass();
};

// Resumes after the next fixed step.
struct WaitForFixedUpdate : YieldInstruction
{
    static WaitForFixedUpdate* New();
    static void RegisterManagedClass();
};

// Resumes at the end of this frame, after rendering.
struct WaitForEndOfFrame : YieldInstruction
{
    static WaitForEndOfFrame* New();
    static void RegisterManagedClass();
};

// The managed face of a started coroutine; yielding it waits until that coroutine ends.
struct Coroutine : YieldInstruction
{
    void* m_Ptr = nullptr; // the engine's coroutine record

    // The finalizer (collector thread): ReleaseCoroutine, which hands the record back on the main
    // thread.
    ~Coroutine();
    static void RegisterManagedClass();

private:
    void ReleaseCoroutine();
};

// The managed face of an engine operation that runs over several frames; yielding it waits until
// the operation is done.
struct AsyncOperation : YieldInstruction
{
    void* m_Ptr = nullptr; // the engine operation; this object holds one reference to it

    // A new object of `klass` (null: AsyncOperation) for the operation, taking a reference to it.
    static AsyncOperation* Wrap(::AsyncOperation* operation, Managed::ClassRecord* klass = nullptr);
    // Without an engine operation both raise System.NullReferenceException.
    bool get_isDone();
    float get_progress();
    // The finalizer (collector thread): the reference goes back on the main thread.
    ~AsyncOperation();
    static void RegisterManagedClass();
};

struct AssetBundle;
struct Object;

// Members are AssetBundle.cpp's.
struct AssetBundleCreateRequest : AsyncOperation
{
    // The created bundle (OrvexEngine.AssetBundle), or null.
    Managed::ObjectHeader* get_assetBundle();
    void DisableCompatibilityChecks();
    static void RegisterManagedClass();
};

// Members are AssetBundle.cpp's.
struct AssetBundleRequest : AsyncOperation
{
    AssetBundle* m_AssetBundle = nullptr;
    Managed::StringObject* m_Path = nullptr;
    Managed::ObjectHeader* m_Type = nullptr; // System.Type

    // The bundle's LoadAsset (m_Path, m_Type); a null bundle raises System.NullReferenceException.
    Object* get_asset();
    Managed::Array<Object*>* get_allAssets();
    static void RegisterManagedClass();
};

// Members are Resources.cpp's.
struct ResourceRequest : AsyncOperation
{
    Managed::StringObject* m_Path = nullptr;
    Managed::ObjectHeader* m_Type = nullptr; // System.Type

    // Resources.Load (m_Path, m_Type): read before the load is done, it completes the load at once.
    Object* get_asset();
    static void RegisterManagedClass();
};

// Registers every class above (once).
void RegisterCoroutineClasses();
} // namespace OrvexEngine

// The native of OrvexEngine.Coroutine ("ReleaseCoroutine").
void RegisterCoroutineInternalCalls();
