/*
 * Keeps every constructed message record in a circular doubly linked list, in construction order.
 * The list head doubles as the sentinel node, so an empty list points at itself and linking needs
 * no special case at either end. Nodes only borrow their records, so a record that dies before the
 * list is cleared has to be removed first.
 */
#include "Runtime/ObjectModel/MessageIdentifier.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>
#include <cstddef>

// Zero-initialised before any static constructor runs, so records of any translation unit may
// append during static construction.
static MessageList* s_MessageList = nullptr;

static MessageListNode* AsNode(MessageList* list)
{
    // Only prev and next are checked to line up, so record must not be read through the result.
    return reinterpret_cast<MessageListNode*>(list);
}

MessageIdentifier::MessageIdentifier(const char* name, int messageOptions, int parameterType,
                                     const char* scriptParameterType)
    : messageName(name), scriptParameterName(scriptParameterType), messageID(-1),
      parameterClassId(parameterType), options(messageOptions)
{
    static_assert(offsetof(MessageList, prev) == offsetof(MessageListNode, prev) &&
                      offsetof(MessageList, next) == offsetof(MessageListNode, next),
                  "the list is the sentinel node of its own ring");
    if (!s_MessageList)
    {
        s_MessageList = new MessageList;
        s_MessageList->prev = AsNode(s_MessageList);
        s_MessageList->next = AsNode(s_MessageList);
        s_MessageList->size = 0;
    }
    void* block = ORVEX_MALLOC(kMemPermanent, sizeof(MessageListNode));
    assert(block);
    auto* node = static_cast<MessageListNode*>(block);
    node->record = this;
    node->next = AsNode(s_MessageList);
    node->prev = s_MessageList->prev;
    // The old tail must be linked to the node before the sentinel's prev is overwritten, or it
    // could no longer be reached from here.
    s_MessageList->prev->next = node;
    s_MessageList->prev = node;
    ++s_MessageList->size;
}

MessageList* GetMessageList()
{
    return s_MessageList;
}

void ClearMessageList()
{
    if (!s_MessageList)
        return;
    MessageListNode* node = s_MessageList->next;
    while (node != AsNode(s_MessageList))
    {
        // Read before the free, since the node's memory is gone afterwards.
        MessageListNode* next = node->next;
        ORVEX_FREE(kMemPermanent, node);
        node = next;
    }
    delete s_MessageList;
    s_MessageList = nullptr;
}

// Unlinks the first node holding this record and frees the node, not the record.
void RemoveFromMessageList(MessageIdentifier* record)
{
    if (!s_MessageList)
        return;
    for (MessageListNode* node = s_MessageList->next; node != AsNode(s_MessageList); node = node->next)
    {
        if (node->record != record)
            continue;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        --s_MessageList->size;
        ORVEX_FREE(kMemPermanent, node);
        return;
    }
}
