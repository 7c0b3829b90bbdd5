#pragma once
// How a scripting-API member reaches its native: a slot per internal call, holding the full text
// with its argument types ("OrvexEngine.Object::Destroy(OrvexEngine.Object,System.Single)") and the
// function, resolved by name on the first call and kept until the process ends. Members that call
// the same native share its slot. The first call resolves through the internal-call table (the
// full text, else the text up to its "("), which raises System.MissingMethodException naming the
// call when nothing is registered under the name or it was registered with another C++ type.
//
//   InternalCallSlot<void(ScriptingObjectPtr, float)> s_Destroy{
//       "OrvexEngine.Object::Destroy(OrvexEngine.Object,System.Single)"};
//   s_Destroy(object, t);
//
// Slots are namespace-scope objects; each links itself into one process-wide list at static
// initialisation, which the tests walk.

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"

#include <atomic>
#include <utility>

class InternalCallSlotBase
{
public:
    InternalCallSlotBase(const char* text, const InternalCallSignature* signature);
    InternalCallSlotBase(const InternalCallSlotBase&) = delete;
    InternalCallSlotBase& operator=(const InternalCallSlotBase&) = delete;

    const char* GetText() const { return m_Text; }
    // The function, resolved on first use. Scripts run on the main thread; a second thread that
    // races the first resolution resolves the same function and stores it again, harmlessly: the
    // slot is one atomic word (release store, acquire load), so the race is no data race.
    InternalCallFunction GetFunction()
    {
        InternalCallFunction f = m_Function.load(std::memory_order_acquire);
        return f != nullptr ? f : Resolve();
    }
    // Null until the first call.
    InternalCallFunction PeekFunction() const { return m_Function.load(std::memory_order_acquire); }
    // Puts a stand-in in the slot (tests of what a member does with a native's answer); answers the
    // function it held, which puts the real one back. Null makes the next call resolve again.
    InternalCallFunction Exchange(InternalCallFunction function)
    {
        return m_Function.exchange(function, std::memory_order_acq_rel);
    }

    // The process's slots, in no particular order.
    static InternalCallSlotBase* First() { return s_First; }
    InternalCallSlotBase* Next() const { return m_Next; }

private:
    InternalCallFunction Resolve();

    const char* m_Text;
    const InternalCallSignature* m_Signature;
    std::atomic<InternalCallFunction> m_Function{nullptr};
    InternalCallSlotBase* m_Next;
    // Constant-initialised, so slots of every file link in whatever order their files start.
    static inline InternalCallSlotBase* s_First = nullptr;
};

template <typename Signature> class InternalCallSlot;

template <typename R, typename... A> class InternalCallSlot<R(A...)> : public InternalCallSlotBase
{
public:
    explicit InternalCallSlot(const char* text) : InternalCallSlotBase(text, InternalCallSignatureOf<R(A...)>::Get()) {}

    R operator()(A... args) { return reinterpret_cast<R (*)(A...)>(GetFunction())(std::forward<A>(args)...); }
};
