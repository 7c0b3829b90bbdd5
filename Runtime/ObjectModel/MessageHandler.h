#pragma once
// The engine-message registry: message indices in name order, the handlers each class registered per
// message, and one bit per (class, message) saying whether instances of the class handle it. Built
// on the main thread at start-up and read-only afterwards, except for bits that subsystems switch.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"

#include <cassert>
#include <cstring>
#include <map>
#include <vector>

class Object;

using MessageHandlerFunction = void (*)(Object* receiver, int messageIndex, MessageData& data);
using CanHandleMessageFunction = bool (*)(Object* receiver, int messageIndex, MessageData& data);

// What one class registered; indexed by message index.
struct MessageHandlerClassRecord
{
    std::vector<MessageHandlerFunction> handlers;  // null where the class has none
    std::vector<int> parameterTypes;               // declared types, 0 where not declared
    MessageHandlerFunction allMessagesHandler = nullptr;
    CanHandleMessageFunction canHandleMessage = nullptr;
};

struct MessageNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using MessageNameMap = std::map<const char*, MessageIdentifier, MessageNameLess>;

// Collects the listed records whose (options & 2) / 2 equals excludedValue into out, by name; a later
// record of a known name is compared with the first and any conflict logged, the first stays.
void BuildMessageRegistry(MessageNameMap& out, int excludedValue);

class MessageHandler
{
public:
    MessageHandler();
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Assigns the indices: names ascending byte-wise; writes each listed record's index.
    void Initialize();
    // Adopts the per-class records (index = class ID) and fills the supported bits.
    void InitializeClasses(const std::vector<MessageHandlerClassRecord>& classes);

    static void RegisterMessageCallback(MessageHandlerClassRecord& record, int messageIndex,
                                        MessageHandlerFunction handler, int parameterType);
    static void RegisterAllMessagesCallback(MessageHandlerClassRecord& record, MessageHandlerFunction handler,
                                            CanHandleMessageFunction canHandle);
    // Fills what the class leaves empty from its parent; the can-handle query is not inherited.
    static void MergeParentCallbacks(MessageHandlerClassRecord& record, const MessageHandlerClassRecord& parent);
    static bool HasMessageCallback(const MessageHandlerClassRecord& record, const MessageIdentifier& message);
    static bool WillHandleMessage(const MessageHandlerClassRecord& record, Object* receiver,
                                  const MessageIdentifier& message);
    // Calls the class's handler at the index, else its catch-all handler.
    static void HandleMessage(const MessageHandlerClassRecord& record, Object* receiver, int messageIndex,
                              MessageData& data);

    bool WillHandleMessageForClass(Object* receiver, int classID, int messageIndex) const;
    void HandleMessage(Object* receiver, int classID, int messageIndex, MessageData& data) const;

    // One bit test: whether instances of the class handle the message.
    bool HasMessageBit(int classID, int messageIndex) const
    {
        assert(classID >= 0 && classID < m_ClassCount && messageIndex >= 0 && messageIndex < m_MessageCount);
        const uint32_t bit = uint32_t(classID) + uint32_t(m_ClassCount) * uint32_t(messageIndex);
        return (m_SupportedWords[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Switches a class's handling of a message off or back on.
    void SetMessageBit(int classID, int messageIndex, bool on);

    const char* MessageName(int messageIndex) const;
    int MessageParameterType(int messageIndex) const;
    MessageIdentifier MessageIdentifierOfIndex(int messageIndex) const;
    // The index of a name, or -1.
    int MessageIndexOfName(const char* name) const;

    int GetClassCount() const { return m_ClassCount; }
    int GetMessageCount() const { return m_MessageCount; }
    const MessageHandlerClassRecord& GetClassRecord(int classID) const { return m_Classes[size_t(classID)]; }

private:
    void ResizeSupportedBits(size_t bitCount);

    // Supported bits: label, words, bit count, word count.
    MemLabelIdentifier m_SupportedLabel;
    uint32_t* m_SupportedWords = nullptr;
    size_t m_SupportedBitCount = 0;
    size_t m_SupportedWordCount = 0;

    std::vector<MessageHandlerClassRecord> m_Classes;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_Messages;
    std::map<const char*, int, MessageNameLess> m_NameIndex;
};

// The process-wide registry: created (new/delete label) and indexed at engine start right after the
// class registration, destroyed with the game-object class clean-up.
void InitializeMessageHandlers();
void CleanupMessageHandlers();
// Null outside that span.
MessageHandler* GetMessageHandlerPtr();
MessageHandler& GetMessageHandler();
// A copy of the registry's record at an index.
MessageIdentifier MessageIdentifierOfIndex(int messageIndex);
