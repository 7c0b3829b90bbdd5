#pragma once
// A shared, reference-counted name. Names found in the common-string block (field and type names,
// "Base", "m_Name") are plain pointers into it: never counted, never copied, never freed. Any
// other text gets one counted copy that every handle shares. Copies and releases may happen on
// any thread.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <cstdint>

class ConstantString
{
public:
    // A reset handle: the block's empty string.
    ConstantString();
    ConstantString(const char* text, MemLabelIdentifier label);
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString();

    // Points at the block's copy of the text when there is one, else at a new counted copy
    // allocated with the label.
    void Create(const char* text, MemLabelIdentifier label);
    // Shares the other handle's text.
    void Assign(const ConstantString& other);
    // Back to the block's empty string.
    void Reset();

    const char* c_str() const { return m_Buffer; }
    bool IsCommon() const;
    bool empty() const { return m_Buffer == nullptr || m_Buffer[0] == '\0'; }

    // Handles of a counted copy sharing this text (0 for block texts and null); for tests.
    uint32_t GetRefCount() const;

private:
    void Release();

    const char* m_Buffer;
};
