/*
 * Turns the linked list of declared messages into a name-sorted table with dense indices, then
 * works out which class handles which message. Initialize must run first, because handlers are
 * stored by the index it assigns; InitializeClasses then copies the per-class records and computes
 * one support bit per class and message. Dispatch picks the handler at the message's index and
 * falls back to the class's catch-all handler. The functions at the end create, expose and destroy
 * the one shared instance.
 */
#include "Runtime/ObjectModel/MessageHandler.h"

#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// Two null pointers count as equal and a single null as different, so strcmp only ever sees two
// real strings.
bool SameText(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return std::strcmp(a, b) == 0;
}

void LogRegistryError(const std::string& text, int line)
{
    LogMessage(text.c_str(), 0, "", line, kLogError, 0);
}
} // namespace

// The map keys are the records' own messageName pointers, not copies of the text, so the names
// must outlive the map. Without a list, out is left empty.
void BuildMessageRegistry(MessageNameMap& out, int excludedValue)
{
    out.clear();
    const MessageList* list = GetMessageList();
    if (!list)
        return;
    for (const MessageListNode* node = list->First(); node != list->End(); node = node->next)
    {
        const MessageIdentifier& record = *node->record;
        // The division reduces the masked flag to 0 or 1, so excludedValue 0 keeps the records
        // without the flag and 1 keeps those with it.
        if ((record.options & kExcludeFromRegistry) / kExcludeFromRegistry != excludedValue)
            continue;
        auto found = out.find(record.messageName);
        if (found == out.end())
        {
            out.emplace(record.messageName, record);
            continue;
        }
        // The first definition in list order stays.
        const MessageIdentifier& first = found->second;
        const std::string definitions = std::string("There are conflicting definitions of the message: ") +
                                        record.messageName +
                                        ". The parameter of one message has to be the same across all "
                                        "definitions of that message.";
        // The three checks are independent, so one duplicate can log up to three errors; none of
        // them changes the entry that was kept.
        if (first.parameterClassId != record.parameterClassId)
            LogRegistryError(definitions, 56);
        if (!SameText(first.scriptParameterName, record.scriptParameterName))
            LogRegistryError(definitions, 64);
        if (first.options != record.options)
            LogRegistryError(std::string("There are conflicting options of the message: ") + record.messageName, 71);
    }
}

MessageHandler::MessageHandler() : m_SupportedLabel(kMemPermanent)
{
}

MessageHandler::~MessageHandler()
{
    if (m_SupportedWords)
        ORVEX_FREE(m_SupportedLabel, m_SupportedWords);
}

// Indices follow the map's order: records listed as "B", "A", "C" get 1, 0 and 2. A repeated call
// rebuilds the message tables but leaves class records and support bits as they were, so
// InitializeClasses has to follow it.
void MessageHandler::Initialize()
{
    // Referencing the engine's records keeps their translation unit, and so the records, linked in.
    (void)GetEngineMessages();

    MessageNameMap registry;
    BuildMessageRegistry(registry, 0);

    m_Messages.clear();
    m_NameIndex.clear();
    m_Messages.resize(registry.size());
    int index = 0;
    for (auto& entry : registry)
    {
        m_NameIndex.emplace(entry.first, index);
        m_Messages[size_t(index)] = entry.second;
        m_Messages[size_t(index)].messageID = index;
        ++index;
    }
    m_MessageCount = int(m_Messages.size());

    const MessageList* list = GetMessageList();
    if (!list)
        return;
    // Duplicates are missing from the table but still listed, so the lookup goes by name and gives
    // records of one name the same index. A record whose name is not in the table keeps the
    // messageID it had, which is -1 after construction.
    for (const MessageListNode* node = list->First(); node != list->End(); node = node->next)
    {
        auto found = m_NameIndex.find(node->record->messageName);
        if (found != m_NameIndex.end())
            node->record->messageID = found->second;
    }
}

// Rounds up to whole words: 33 bits need (33 + 31) / 32 = 2 words, while 0 bits need none and
// leave the pointer null. Old bits keep their flat position, not their class and message, so after
// a change of class count every bit must be set again, as InitializeClasses does.
void MessageHandler::ResizeSupportedBits(size_t bitCount)
{
    const size_t wordCount = (bitCount + 31) / 32;
    if (wordCount != m_SupportedWordCount)
    {
        uint32_t* words = nullptr;
        if (wordCount)
        {
            words = static_cast<uint32_t*>(ORVEX_MALLOC(m_SupportedLabel, wordCount * sizeof(uint32_t)));
            assert(words);
            // The copy below covers only the words both buffers have, so added words would hold
            // garbage without this.
            std::memset(words, 0, wordCount * sizeof(uint32_t));
            if (m_SupportedWords)
                std::memcpy(words, m_SupportedWords, std::min(wordCount, m_SupportedWordCount) * sizeof(uint32_t));
        }
        if (m_SupportedWords)
            ORVEX_FREE(m_SupportedLabel, m_SupportedWords);
        m_SupportedWords = words;
        m_SupportedWordCount = wordCount;
    }
    // For 70 bits the remainder is 6, so the last word is masked with 63 and keeps bits 0 to 5. A
    // remainder of 0 means a full last word or no words at all, and nothing is masked.
    m_SupportedBitCount = bitCount;
    // Bits past the end stay clear so a later growth starts from zero.
    if (bitCount % 32)
        m_SupportedWords[wordCount - 1] &= (1u << (bitCount % 32)) - 1u;
}

void MessageHandler::InitializeClasses(const std::vector<MessageHandlerClassRecord>& classes)
{
    m_Classes = classes;
    // Both counts must be in place before the loop: SetMessageBit checks against them and uses the
    // class count as its stride.
    m_ClassCount = int(m_Classes.size());
    m_MessageCount = int(m_Messages.size());
    ResizeSupportedBits(size_t(m_ClassCount) * size_t(m_MessageCount));

    for (int c = 0; c < m_ClassCount; ++c)
    {
        const MessageHandlerClassRecord& record = m_Classes[size_t(c)];
        for (int i = 0; i < m_MessageCount; ++i)
        {
            const MessageIdentifier& message = m_Messages[size_t(i)];
            if (!HasMessageCallback(record, message))
            {
                SetMessageBit(c, i, false);
                continue;
            }
            // A declared type of 0, or none stored at this index, is accepted for whatever the
            // message expects. With a declared 5 against a message type of 7, the error is logged
            // and the bit cleared, though the handler stays in the record.
            const int declared = size_t(i) < record.parameterTypes.size() ? record.parameterTypes[size_t(i)] : 0;
            if (declared != 0 && declared != message.parameterClassId)
            {
                char buffer[4096];
                std::snprintf(buffer, sizeof(buffer),
                              "The message: %s in the class with classID: %d uses a parameter type that is "
                              "different from the message's parameter type: %d != %d.",
                              message.messageName, c, declared, message.parameterClassId);
                LogMessage(buffer, 0, "", 150, kLogError, 0);
                SetMessageBit(c, i, false);
                continue;
            }
            SetMessageBit(c, i, true);
        }
    }
}

// Both vectors grow together so that one index is valid in each: index 4 on an empty record gives
// length 5 with slots 0 to 3 null. Registering an index again replaces its handler and type.
void MessageHandler::RegisterMessageCallback(MessageHandlerClassRecord& record, int messageIndex,
                                             MessageHandlerFunction handler, int parameterType)
{
    assert(messageIndex >= 0);
    const size_t needed = size_t(messageIndex) + 1;
    if (record.handlers.size() < needed)
    {
        record.handlers.resize(needed, nullptr);
        record.parameterTypes.resize(needed, 0);
    }
    record.handlers[size_t(messageIndex)] = handler;
    record.parameterTypes[size_t(messageIndex)] = parameterType;
}

void MessageHandler::RegisterAllMessagesCallback(MessageHandlerClassRecord& record, MessageHandlerFunction handler,
                                                 CanHandleMessageFunction canHandle)
{
    record.allMessagesHandler = handler;
    record.canHandleMessage = canHandle;
}

// The class's own handler wins over the parent's. Only the given parent is looked at, so handlers
// from further up arrive only if that parent was merged with its own parent first.
void MessageHandler::MergeParentCallbacks(MessageHandlerClassRecord& record, const MessageHandlerClassRecord& parent)
{
    const size_t length = std::max(record.handlers.size(), parent.handlers.size());
    record.handlers.resize(length, nullptr);
    record.parameterTypes.resize(length, 0);
    for (size_t i = 0; i < parent.handlers.size(); ++i)
    {
        if (record.handlers[i] == nullptr && parent.handlers[i] != nullptr)
        {
            record.handlers[i] = parent.handlers[i];
            // The type moves with its handler, since InitializeClasses checks the pair against the
            // message.
            record.parameterTypes[i] = i < parent.parameterTypes.size() ? parent.parameterTypes[i] : 0;
        }
    }
    if (!record.allMessagesHandler)
        record.allMessagesHandler = parent.allMessagesHandler;
}

// The range check also covers messageID -1 and records whose vector ends before the index; both
// mean no handler.
static bool HasHandlerAt(const MessageHandlerClassRecord& record, int messageIndex)
{
    return messageIndex >= 0 && size_t(messageIndex) < record.handlers.size() &&
           record.handlers[size_t(messageIndex)] != nullptr;
}

// Answers for the class as a whole, without a receiver, and so decides the initial support bits. A
// catch-all handler counts only for messages flagged kSendToScripts.
bool MessageHandler::HasMessageCallback(const MessageHandlerClassRecord& record, const MessageIdentifier& message)
{
    if (HasHandlerAt(record, message.messageID))
        return true;
    if (record.allMessagesHandler)
        return (message.options & kSendToScripts) != 0;
    return false;
}

// Answers for one receiver: a specific handler settles it, otherwise the class's query decides. A
// class with a catch-all handler but no query gets false here, even where HasMessageCallback
// returns true.
bool MessageHandler::WillHandleMessage(const MessageHandlerClassRecord& record, Object* receiver,
                                       const MessageIdentifier& message)
{
    if (HasHandlerAt(record, message.messageID))
        return true;
    if (!record.allMessagesHandler || (message.options & kSendToScripts) == 0)
        return false;
    if (!record.canHandleMessage)
        return false;
    // The query takes a non-const reference, so it needs a real object even though no message is
    // being sent.
    MessageData empty;
    return record.canHandleMessage(receiver, message.messageID, empty);
}

void MessageHandler::HandleMessage(const MessageHandlerClassRecord& record, Object* receiver, int messageIndex,
                                   MessageData& data)
{
    if (HasHandlerAt(record, messageIndex))
    {
        record.handlers[size_t(messageIndex)](receiver, messageIndex, data);
        return;
    }
    // The dispatcher only calls when the supported bit is set, which needs one or the other.
    assert(record.allMessagesHandler);
    if (record.allMessagesHandler)
        record.allMessagesHandler(receiver, messageIndex, data);
}

bool MessageHandler::WillHandleMessageForClass(Object* receiver, int classID, int messageIndex) const
{
    assert(classID >= 0 && classID < m_ClassCount);
    assert(messageIndex >= 0 && messageIndex < m_MessageCount);
    return WillHandleMessage(m_Classes[size_t(classID)], receiver, m_Messages[size_t(messageIndex)]);
}

// The support bit is not consulted here, so a message switched off with SetMessageBit still
// reaches its handler unless the caller tests the bit first.
void MessageHandler::HandleMessage(Object* receiver, int classID, int messageIndex, MessageData& data) const
{
    assert(classID >= 0 && classID < m_ClassCount);
    HandleMessage(m_Classes[size_t(classID)], receiver, messageIndex, data);
}

// The layout must match HasMessageBit: classes are adjacent within a message. With 40 classes,
// class 3 and message 2 give bit 3 + 40 * 2 = 83, which is bit 19 of word 2.
void MessageHandler::SetMessageBit(int classID, int messageIndex, bool on)
{
    assert(classID >= 0 && classID < m_ClassCount && messageIndex >= 0 && messageIndex < m_MessageCount);
    const size_t bit = size_t(classID) + size_t(m_ClassCount) * size_t(messageIndex);
    const uint32_t mask = 1u << (bit & 31);
    if (on)
        m_SupportedWords[bit >> 5] |= mask;
    else
        m_SupportedWords[bit >> 5] &= ~mask;
}

const char* MessageHandler::MessageName(int messageIndex) const
{
    assert(messageIndex >= 0 && messageIndex < m_MessageCount);
    return m_Messages[size_t(messageIndex)].messageName;
}

int MessageHandler::MessageParameterType(int messageIndex) const
{
    assert(messageIndex >= 0 && messageIndex < m_MessageCount);
    return m_Messages[size_t(messageIndex)].parameterClassId;
}

MessageIdentifier MessageHandler::MessageIdentifierOfIndex(int messageIndex) const
{
    assert(messageIndex >= 0 && messageIndex < m_MessageCount);
    return m_Messages[size_t(messageIndex)];
}

// Matches by text, not by pointer; name must not be null because the map's comparison hands it to
// strcmp.
int MessageHandler::MessageIndexOfName(const char* name) const
{
    auto found = m_NameIndex.find(name);
    return found == m_NameIndex.end() ? -1 : found->second;
}

static MessageHandler* s_MessageHandler = nullptr;

void InitializeMessageHandlers()
{
    assert(!s_MessageHandler);
    s_MessageHandler = ORVEX_NEW(MessageHandler, kMemNewDelete);
    s_MessageHandler->Initialize();
}

// Resetting the pointer makes a second call do nothing and lets InitializeMessageHandlers run
// again.
void CleanupMessageHandlers()
{
    if (!s_MessageHandler)
        return;
    ORVEX_DELETE(s_MessageHandler, kMemNewDelete);
    s_MessageHandler = nullptr;
}

MessageHandler* GetMessageHandlerPtr()
{
    return s_MessageHandler;
}

MessageHandler& GetMessageHandler()
{
    assert(s_MessageHandler);
    return *s_MessageHandler;
}

MessageIdentifier MessageIdentifierOfIndex(int messageIndex)
{
    return GetMessageHandler().MessageIdentifierOfIndex(messageIndex);
}
