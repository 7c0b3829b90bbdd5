#pragma once
// Engine messages: the static records that name a notification sent to the components of a game
// object. Every record constructed adds itself to the process-wide message list; at engine start the
// handler registry (MessageHandler.h) sorts the list's names and writes each record's index.

#include <cstddef>
#include <cstdint>

// The three-word record every message carries. type is a class ID when data is an object, or one of
// the parameter codes below. data and extra are pointer-sized so that they can carry a pointer.
struct MessageData
{
    int type = 0;
    intptr_t data = 0;
    intptr_t extra = 0;
};

// Option bits of a message.
enum MessageOptions : int
{
    kSendToScripts = 1,        // a class's catch-all (script) handler applies to it
    kExcludeFromRegistry = 2,  // never indexed; its index stays -1
    kDontSendToDisabled = 4,   // not delivered to the script of a disabled behaviour
};

// Parameter-type codes; below 100000 the parameter type is the class ID of the object argument.
enum MessageParameterCode : int
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,  // data 1 for true
    kMessageParameterFloat = 100002,
    kMessageParameterControllerColliderHit = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterVelocityChange = 100005,
    kMessageParameterAnimatorMoveBuiltin = 100006,
    kMessageParameterCollision2D = 100007,
    kMessageParameterAudioMixerFloat = 100008,
    kMessageParameterAudioMixerToggle = 100009,
};

struct MessageIdentifier
{
    const char* messageName = nullptr;
    const char* scriptParameterName = nullptr;  // script type an integer argument converts to, or null
    int messageID = -1;                          // registry index; -1 until assigned, or for ever
    int parameterClassId = 0;
    int options = 0;

    MessageIdentifier() = default;
    // Stores the fields with index -1 and appends the record to the message list.
    MessageIdentifier(const char* name, int options, int parameterType = 0,
                      const char* scriptParameterType = nullptr);
    // Copies are plain values: they are not on the message list.
    MessageIdentifier(const MessageIdentifier&) = default;
    MessageIdentifier& operator=(const MessageIdentifier&) = default;
};

// A node of the circular doubly linked message list; the list object is its sentinel.
struct MessageListNode
{
    MessageListNode* prev;
    MessageListNode* next;
    MessageIdentifier* record;
};

struct MessageList
{
    MessageListNode* prev;  // last node
    MessageListNode* next;  // first node
    size_t size;

    const MessageListNode* First() const { return next; }
    const MessageListNode* End() const { return reinterpret_cast<const MessageListNode*>(this); }
};

// The list of every constructed record in construction order; null before the first record and
// after ClearMessageList.
MessageList* GetMessageList();
// Frees the nodes and the list (shutdown). Records constructed afterwards start a new list.
void ClearMessageList();
// Takes one record off the list (a record whose storage ends before the process does, as in tests).
void RemoveFromMessageList(MessageIdentifier* record);
