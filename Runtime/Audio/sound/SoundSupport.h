#pragma once
// What the sound manager and its channels share: the intrusive lists, the typed user data handed
// to the kit, the main-thread check, the loop guard and the kit-error line.

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstddef>
#include <cstdint>

// A node of a circular list; linked into at most one list at a time.
template <class T> struct SoundListNode
{
    SoundListNode() = default;
    explicit SoundListNode(T* owner) : data(owner) {}
    SoundListNode(const SoundListNode&) = delete;
    SoundListNode& operator=(const SoundListNode&) = delete;
    ~SoundListNode() { Unlink(); }

    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        prev->next = next;
        next->prev = prev;
        prev = next = this;
    }

    SoundListNode* prev = this;
    SoundListNode* next = this;
    T* data = nullptr;
};

// A circular list with a head node; insertion unlinks the node from wherever it was and appends it.
template <class T> class SoundList
{
public:
    using Node = SoundListNode<T>;
    SoundList() = default;
    SoundList(const SoundList&) = delete;
    SoundList& operator=(const SoundList&) = delete;
    ~SoundList() { Clear(); }

    bool empty() const { return m_Head.next == &m_Head; }
    Node* begin() { return m_Head.next; }
    Node* end() { return &m_Head; }
    T* front() { return empty() ? nullptr : m_Head.next->data; }
    void PushBack(Node& node)
    {
        node.Unlink();
        node.prev = m_Head.prev;
        node.next = &m_Head;
        m_Head.prev->next = &node;
        m_Head.prev = &node;
    }
    bool Contains(const Node& node) const
    {
        for (const Node* at = m_Head.next; at != &m_Head; at = at->next)
            if (at == &node)
                return true;
        return false;
    }
    size_t size() const
    {
        size_t count = 0;
        for (const Node* at = m_Head.next; at != &m_Head; at = at->next)
            ++count;
        return count;
    }
    // Unlinks every node without touching their owners.
    void Clear()
    {
        while (!empty())
            m_Head.next->Unlink();
    }

private:
    Node m_Head;
};

// The user data the kit's sounds and channels carry: a tag (the CRC-32 of the type text) that code
// receiving a kit object checks before it trusts the pointer.
struct SoundUserDataGeneric
{
    uint32_t tag = 0;
    void* object = nullptr;
    const char* typeText = nullptr;
};

// The texts and their tags, computed once.
extern const char* const kSoundInstanceUserDataText;
extern const char* const kSoundChannelUserDataText;
uint32_t SoundInstanceUserDataTag();
uint32_t SoundChannelUserDataTag();

// Logs "Function %s may only be called from main thread!" and stops the process off the main thread.
void AssertMainThread(const char* signature);
#define ORVEX_SOUND_MAIN_THREAD() AssertMainThread(__PRETTY_FUNCTION__)

// A loop that may wait on the kit: after 15 seconds it prints and logs "Stuck in loop at %s line %d"
// and exits the process with status 1.
class SoundLoopGuard
{
public:
    SoundLoopGuard(const char* file, int line);
    void Check();

private:
    double m_Start;
    const char* m_File;
    int m_Line;
};

// "%s(%d) : Error executing %s (%s)" as an error.
void LogSoundKitError(const char* file, int line, const char* call, FMOD::RESULT result);
