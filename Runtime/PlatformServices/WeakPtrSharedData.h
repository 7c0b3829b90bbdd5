#pragma once
// The shared record through which weak references learn that their target is gone. The target's
// owner creates it (one reference, its own) and clears the target when the target dies; every
// weak reference holds a counted reference, and the last Release frees the record.

#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"

#include <atomic>

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(void* target) : m_Target(target) {}
    ~WeakPtrSharedData() override;

    // Null once the owner has cleared it.
    virtual void* GetTarget() const { return m_Target.load(std::memory_order_acquire); }
    void ClearTarget() { m_Target.store(nullptr, std::memory_order_release); }

private:
    // Holders on other threads (audio) read it while the owner clears it.
    std::atomic<void*> m_Target;
};
