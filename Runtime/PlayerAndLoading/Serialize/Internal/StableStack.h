#pragma once
// A stack whose entries never move: the first kChunk entries live inside the object, later ones
// in chunks that are kept until the stack is destroyed. Pushing and popping at a chunk border
// allocates nothing (unlike std::deque, which frees and allocates a node there), and a stack that
// stays within the first chunk never allocates.

#include <cstddef>
#include <memory>
#include <vector>

template <class T, size_t kChunk = 16> class StableStack
{
public:
    StableStack() = default;
    StableStack(const StableStack&) = delete;
    StableStack& operator=(const StableStack&) = delete;

    bool empty() const { return m_Size == 0; }
    size_t size() const { return m_Size; }
    void clear() { m_Size = 0; }

    [[gnu::always_inline]] void push_back(const T& value)
    {
        if (m_Size >= kChunk && (m_Size - kChunk) / kChunk >= m_More.size())
            Grow();
        At(m_Size) = value;
        ++m_Size;
    }
    void pop_back() { --m_Size; }
    T& back() { return At(m_Size - 1); }

private:
    [[gnu::noinline]] void Grow() { m_More.emplace_back(new T[kChunk]); }
    T& At(size_t i) { return i < kChunk ? m_First[i] : m_More[(i - kChunk) / kChunk][(i - kChunk) % kChunk]; }

    T m_First[kChunk];
    std::vector<std::unique_ptr<T[]>> m_More;
    size_t m_Size = 0;
};
