#pragma once
// A fixed list of function slots: no allocation and no lookup when it is invoked. Registering
// takes the first empty slot and is dropped silently when every slot is taken; unregistering
// clears every slot that holds the function. Filled on the main thread during start-up and object
// construction, without locks.

template <typename... Args> class CallbackArray
{
public:
    using FunctionType = void (*)(Args...);
    static constexpr int kMaxCallbacks = 22;

    constexpr CallbackArray() = default;

    // False when the list was full and the function was dropped.
    bool Register(FunctionType function)
    {
        for (FunctionType& slot : m_Slots)
        {
            if (slot == nullptr)
            {
                slot = function;
                return true;
            }
        }
        return false;
    }

    void Unregister(FunctionType function)
    {
        for (FunctionType& slot : m_Slots)
        {
            if (slot == function)
                slot = nullptr;
        }
    }

    // The non-null slots in slot order.
    void Invoke(Args... args) const
    {
        for (FunctionType slot : m_Slots)
        {
            if (slot != nullptr)
                slot(args...);
        }
    }

    bool IsRegistered(FunctionType function) const
    {
        for (FunctionType slot : m_Slots)
        {
            if (slot == function)
                return true;
        }
        return false;
    }

    int GetCount() const
    {
        int count = 0;
        for (FunctionType slot : m_Slots)
            count += slot != nullptr ? 1 : 0;
        return count;
    }

    FunctionType GetSlot(int index) const { return m_Slots[index]; }
    void Clear()
    {
        for (FunctionType& slot : m_Slots)
            slot = nullptr;
    }

private:
    FunctionType m_Slots[kMaxCallbacks] = {};
};
