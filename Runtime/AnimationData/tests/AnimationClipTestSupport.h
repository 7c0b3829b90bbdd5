/*
 * Produces registered objects and carries them through the serializer in memory, so that a test
 * deals with byte vectors instead of writers, cachers and transfers. Writing goes through a block
 * writer whose blocks are joined into one vector; reading wraps such a vector as a single block
 * and hands it to the matching transfer. The clip functions are thin forms of the object
 * templates, apart from the type-tree pair, where ClipTypeTree describes the layout that
 * SafeReadClip then follows. The log capture is shared static state, so one listener at a time can
 * be used.
 */
#pragma once
// Shared by the clip tests: classes registered once, clips made and destroyed, what is logged, and
// the transfer round trips of one clip.

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/tests/ControllerProbe.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace ClipTest
{
// The lookup of the clip class tells whether registration has been done, so repeated calls skip
// it. ControllerProbe is added by hand because tests also produce it by its class ID.
inline void EnsureClassesRegistered()
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(AnimationClip::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterClassRegistration(ClassRegistration{ControllerProbe::kClassID, &ControllerProbe::RegisterClass,
                                                    &ControllerProbe::InitializeClass, nullptr, nullptr});
        // With the message table, so users hear what their clips, avatars and controllers say.
        RegisterAllClassesAndMessages();
    }
}

// Owns one clip for the length of a scope. Copying is deleted because two holders would destroy
// the same object twice.
class ClipHolder
{
public:
    ClipHolder()
    {
        EnsureClassesRegistered();
        m_Clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Clip->Reset();
    }
    ~ClipHolder() { DestroySingleObject(m_Clip); }
    ClipHolder(const ClipHolder&) = delete;
    ClipHolder& operator=(const ClipHolder&) = delete;
    AnimationClip* operator->() const { return m_Clip; }
    AnimationClip& operator*() const { return *m_Clip; }

private:
    AnimationClip* m_Clip;
};

struct LoggedMessage
{
    std::string text;
    int mode;
};

// The callback is a plain function without a context, so the messages live in a static list. A new
// listener empties that list, and the end of any listener removes the callback, so two must not
// overlap.
class LoggedMessages
{
public:
    LoggedMessages()
    {
        All().clear();
        SetLogCallback(&Capture, true);
    }
    ~LoggedMessages() { SetLogCallback(nullptr, true); }
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;
    static std::vector<LoggedMessage>& All()
    {
        static std::vector<LoggedMessage> messages;
        return messages;
    }
    // Counts messages, not occurrences: a message that has the text twice adds 1. An empty text is
    // found in each message and so gives the full count.
    size_t CountContaining(const std::string& part) const
    {
        size_t n = 0;
        for (const LoggedMessage& m : All())
            n += m.text.find(part) != std::string::npos;
        return n;
    }
    size_t Count() const { return All().size(); }

private:
    static void Capture(const std::string& message, const std::string&, int mode) { All().push_back({message, mode}); }
};

inline std::vector<uint8_t> CollectBlocks(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.FileLength());
    // The quotient picks the block and the remainder the place in it, so byte kBlockSize is the
    // first of block 1. The file length sets the end, since the last block need not be full.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// An object's stream bytes, in the native or the swapped byte order.
template <class T> std::vector<uint8_t> WriteObjectStream(T& object, UInt32 flags = 0, bool swapped = false)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(flags | kSwapEndianess);
        transfer.SetupWrite(writer);
        object.Transfer(transfer);
        // Writing must be completed before the blocks are collected below.
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(flags);
        transfer.SetupWrite(writer);
        object.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    return CollectBlocks(writer);
}

// Reads the bytes into the object; answers the bytes read.
template <class T> size_t ReadObjectStream(T& object, const std::vector<uint8_t>& bytes, bool swapped = false, UInt32 flags = 0)
{
    std::vector<uint8_t> copy(bytes);
    // The block is one byte longer than the stream, so the end position bytes.size() still falls
    // in block 0, the one block there is. It also gives an empty stream a valid pointer.
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(flags | kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        object.TransferStreamReadSwapped(transfer);
        // A caller compares this with the size of its input to see whether the read stopped short
        // of the end.
        return transfer.EndRead();
    }
    StreamReadTransfer transfer(flags);
    transfer.SetupRead(cacher, 0, bytes.size());
    object.TransferStreamRead(transfer);
    return transfer.EndRead();
}

inline std::vector<uint8_t> WriteClip(AnimationClip& clip, UInt32 flags = 0, bool swapped = false)
{
    return WriteObjectStream(clip, flags, swapped);
}

inline size_t ReadClip(AnimationClip& clip, const std::vector<uint8_t>& bytes, bool swapped = false, UInt32 flags = 0)
{
    return ReadObjectStream(clip, bytes, swapped, flags);
}

// The tree must describe the layout in which the bytes were written. Swapped bytes need
// kSwapEndianess in the flags, since there is no separate argument for them.
inline void SafeReadClip(AnimationClip& clip, const TypeTree& tree, const std::vector<uint8_t>& bytes, UInt32 flags = 0)
{
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), flags);
    clip.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

// The layout depends on the clip's own state and on the flags, so both have to match those used
// for writing. Clearing first lets a tree be used again.
inline void ClipTypeTree(AnimationClip& clip, TypeTree& tree, UInt32 flags = 0)
{
    tree.Clear();
    TypeTreeTransfer transfer(tree, flags, &clip, sizeof(AnimationClip));
    clip.TransferTypeTree(transfer);
}

// Whether the tree has a node of that name.
inline bool TreeHasField(const TypeTree& tree, const char* name)
{
    // Goes through the nodes of every depth and compares whole names, so a nested field counts as
    // well.
    for (size_t i = 0; i < tree.NodeCount(); ++i)
        if (std::string(tree.GetString(tree.NodeAt(i).m_NameStrOffset)) == name)
            return true;
    return false;
}

// The angle grows by 0.5 per key whatever the times are: y is 0, then about 0.479, then about
// 0.841, with w as the cosine, so each key is a unit quaternion. Curves with the same number of
// keys thus hold the same rotations.
inline QuaternionCurve RotationAboutY(const std::string& path, std::initializer_list<float> times)
{
    QuaternionCurve curve;
    curve.path = path;
    std::vector<KeyframeQuat> keys;
    float angle = 0;
    for (float t : times)
    {
        keys.emplace_back(t, Quaternionf(0, std::sin(angle), 0, std::cos(angle)));
        angle += 0.5f;
    }
    curve.curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}
} // namespace ClipTest
