/*
 * Carries script messages from the threads that queue them to the main thread. Enqueue and Append
 * add to m_Messages under the lock; Deliver swaps that list with the empty m_Delivering and hands
 * the batch to DeliverOne, which finds the object and calls its scripts. Because the two lists
 * trade places, a batch stays untouched while new messages gather in the other list.
 */
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include "Runtime/Mono/ScriptableObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"

#include <cassert>
#include <utility>

void NativeMessageQueue::Enqueue(const char* objectName, const char* methodName, const char* text)
{
    // The texts are copied before the lock is taken, so the lock covers just the move into the
    // list.
    NativeMessage message{objectName ? objectName : "", methodName ? methodName : "", text ? text : ""};
    NativeMessageQueue& queue = GetNativeMessageQueue();
    MutexAutoLock lock(queue.m_Lock);
    queue.m_Messages.push_back(std::move(message));
}

void NativeMessageQueue::Append(int count, const NativeMessage* messages)
{
    // Returns before messages is read, so the pointer may be null when the count is zero or
    // negative.
    if (count <= 0)
        return;
    MutexAutoLock lock(m_Lock);
    m_Messages.insert(m_Messages.end(), messages, messages + count);
}

size_t NativeMessageQueue::GetQueuedCount()
{
    MutexAutoLock lock(m_Lock);
    return m_Messages.size();
}

std::vector<NativeMessage> NativeMessageQueue::TakeQueuedForTesting()
{
    std::vector<NativeMessage> taken;
    MutexAutoLock lock(m_Lock);
    taken.swap(m_Messages);
    return taken;
}

void NativeMessageQueue::Deliver()
{
    // Once per frame from the loop; a script that ran the loop again would deliver out of order.
    assert(!m_IsDelivering);
    m_IsDelivering = true;
    for (int round = 0; round < kMaxDeliveryRounds; ++round)
    {
        {
            MutexAutoLock lock(m_Lock);
            if (m_Messages.empty())
                break;
            // m_Delivering is empty here, since the round before cleared it. Without that clear,
            // the swap would put delivered messages back into the queue.
            m_Delivering.swap(m_Messages);
        }
        // Scripts run without the lock: they may queue (joining the next round) or wait for a
        // thread that queues.
        for (const NativeMessage& message : m_Delivering)
            DeliverOne(message);
        m_Delivering.clear();
    }
    m_IsDelivering = false;
}

void NativeMessageQueue::DeliverOne(const NativeMessage& message)
{
    // The lookup happens at delivery, not at queueing, so an object created in between, even by an
    // earlier message of the same batch, can still receive its message.
    Transform* transform = FindTransformByRootPath(message.objectName.c_str());
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        PrintConsole("SendMessage: object %s not found!\n", message.objectName.c_str());
        return;
    }
    ScriptingStringPtr argument = ScriptingStringNewLength(message.text.data(), int(message.text.size()));
    if (!SendMessageToScripts(*gameObject, message.methodName, argument))
        PrintConsole("SendMessage: object %s does not have receiver for function %s!\n",
                     message.objectName.c_str(), message.methodName.c_str());
}

NativeMessageQueue& GetNativeMessageQueue()
{
    // A function-local static: made once even when two threads queue first together.
    static NativeMessageQueue* queue = new NativeMessageQueue();
    return *queue;
}

void DeliverNativeMessages()
{
    GetNativeMessageQueue().Deliver();
}
