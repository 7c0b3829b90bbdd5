// Stream-reading a 60-bone human avatar against copying its bytes; and the override controller's
// clip list over 200 clips and 200 pairs against copying the base list.

#include "Runtime/AnimationData/AnimatorOverrideController.h"
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kAvatarBenchBones = 60;
constexpr int kOverrideBenchClips = 200;

// Registration has to come first, because Produce finds the class by its ID. The caller owns the
// object and ends it with DestroySingleObject.
template <class T> T* ProduceForBench()
{
    ClipTest::EnsureClassesRegistered();
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Every part is taken from the avatar's own allocator, so the constant and all it points to share
// one lifetime. The human gets a skeleton of its own with the same bones as the avatar's.
void FillBenchAvatar(Avatar& avatar)
{
    mecanim::AvatarConstant& constant = avatar.NewConstant();
    mecanim::memory::ChainedAllocator& allocator = avatar.GetAllocator();
    mecanim::Skeleton* skeleton = mecanim::CreateSkeleton(kAvatarBenchBones, kAvatarBenchBones, allocator);
    mecanim::Skeleton* humanSkeleton = mecanim::CreateSkeleton(kAvatarBenchBones, kAvatarBenchBones, allocator);
    for (uint32_t i = 0; i < kAvatarBenchBones; ++i)
    {
        // Both skeletons get the IDs 1000 to 1059 in the same order, so bone i of one corresponds
        // to bone i of the other.
        skeleton->m_ID[i] = humanSkeleton->m_ID[i] = 1000 + i;
        // The first number is the parent: -1 for bone 0, 58 for bone 59. The bones thus form one
        // chain, 60 deep, without branches.
        skeleton->m_Node[i] = humanSkeleton->m_Node[i] = {int32_t(i) - 1, int32_t(i)};
    }
    constant.m_AvatarSkeleton.Set(skeleton);
    constant.m_AvatarSkeletonPose.Set(mecanim::CreateSkeletonPose(*skeleton, allocator));
    constant.m_DefaultPose.Set(mecanim::CreateSkeletonPose(*skeleton, allocator));
    constant.m_SkeletonNameIDArray.Resize(kAvatarBenchBones, &allocator);
    mecanim::Human* human = allocator.Construct<mecanim::Human>();
    human->m_Skeleton.Set(humanSkeleton);
    human->m_SkeletonPose.Set(mecanim::CreateSkeletonPose(*humanSkeleton, allocator));
    human->m_LeftHand.Set(allocator.Construct<mecanim::Hand>());
    human->m_RightHand.Set(allocator.Construct<mecanim::Hand>());
    constant.m_Human.Set(human);
    // The forward array must be built first, as the reverse one is derived from it.
    mecanim::SkeletonBuildIndexArray(*humanSkeleton, *skeleton, constant.m_HumanSkeletonIndexArray, allocator);
    mecanim::SkeletonBuildReverseIndexArray(constant.m_HumanSkeletonIndexArray, kAvatarBenchBones, kAvatarBenchBones,
                                    constant.m_HumanSkeletonReverseIndexArray, allocator);
    // Measured last, when all parts are attached; an earlier call would miss those added after it.
    avatar.m_AvatarSize = avatar.MeasureConstantSize();
}

// Builds an avatar, writes it and destroys it again, so only the bytes are left. CompleteWriting
// has to come before the blocks are collected, since it finishes the output. The writer holds the
// bytes itself, which is why the avatar can go first.
std::vector<uint8_t> AvatarBenchBytes()
{
    Avatar* avatar = ProduceForBench<Avatar>();
    FillBenchAvatar(*avatar);
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    avatar->TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    DestroySingleObject(avatar);
    return ClipTest::CollectBlocks(writer);
}

void BM_AvatarStreamRead(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = AvatarBenchBytes();
    std::vector<uint8_t> copy(bytes);
    // The block is one byte longer than the data, and the cacher is told both sizes: the length
    // that may be read and the size of the block.
    copy.resize(bytes.size() + 1);
    Avatar* avatar = ProduceForBench<Avatar>();
    for (auto _ : state)
    {
        uint8_t* block = copy.data();
        // The cacher takes an array of block pointers; here the address of the single pointer
        // serves as an array of one. Cacher and transfer are made anew in each pass, so their
        // setup is part of the measured time.
        MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, bytes.size());
        // Every pass reads into the same avatar, so from the second on an existing constant is
        // replaced.
        avatar->TransferStreamRead(transfer);
        benchmark::DoNotOptimize(transfer.EndRead());
    }
    // Counts the same number of bytes as the memcpy baseline, so the two rates can be compared
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    DestroySingleObject(avatar);
}
BENCHMARK(BM_AvatarStreamRead)->Unit(benchmark::kMicrosecond);

void BM_AvatarBytesMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = AvatarBenchBytes();
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        // Keeps the compiler from treating the copies as unused and removing them.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_AvatarBytesMemcpy)->Unit(benchmark::kMicrosecond);

// The scene owns its base controller, override controller and clips through raw pointers. The
// controllers refer to the clips by instance ID, so the clips have to exist for as long as the
// benchmark asks for them.
struct OverrideBenchScene
{
    OverrideBenchScene()
    {
        base = ProduceForBench<ControllerProbe>();
        for (int i = 0; i < kOverrideBenchClips; ++i)
        {
            clips.push_back(ProduceForBench<AnimationClip>());
            base->m_AnimationClips.push_back(PPtr<AnimationClip>(clips.back()->GetInstanceID()));
        }
        over = ProduceForBench<AnimatorOverrideController>();
        over->SetController(PPtr<RuntimeAnimatorController>(base->GetInstanceID()));
        // Each clip replaced by the next one: every pair is found and its override resolves.
        for (int i = 0; i < kOverrideBenchClips; ++i)
            over->m_Clips.push_back({base->m_AnimationClips[i],
                                     base->m_AnimationClips[(i + 1) % kOverrideBenchClips]});
    }
    ~OverrideBenchScene()
    {
        // Users go before what they use: first the override controller, then its base, then the
        // clips, so nothing left standing refers to a destroyed object.
        DestroySingleObject(over);
        DestroySingleObject(base);
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
    }
    ControllerProbe* base;
    AnimatorOverrideController* over;
    std::vector<AnimationClip*> clips;
};

void BM_OverrideGetAnimationClips(benchmark::State& state)
{
    // Built before the loop and torn down after it, so neither is timed.
    OverrideBenchScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.over->GetAnimationClips().data());
}
BENCHMARK(BM_OverrideGetAnimationClips)->Unit(benchmark::kMicrosecond);

void BM_OverrideBaseListCopy(benchmark::State& state)
{
    OverrideBenchScene scene;
    // Declared outside the loop, so each pass assigns 200 references over those of the pass
    // before.
    AnimationClipVector copy;
    for (auto _ : state)
    {
        copy = scene.base->GetAnimationClips();
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_OverrideBaseListCopy)->Unit(benchmark::kMicrosecond);
} // namespace
