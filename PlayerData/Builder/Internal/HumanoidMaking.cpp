/*
 * Builds an avatar's constant from a JSON bone table in two stages. First the whole table is read
 * into plain entries and checked; then the skeletons, poses and human description are allocated
 * from the avatar's own allocator, filled and linked. A bone's position in the table is its node
 * index everywhere: in both skeletons, in the poses and in the human bone indexes. Parents must
 * come before their children, which lets paths be built in one forward pass.
 */
#include "PlayerData/Builder/Internal/HumanoidMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimationData/Mecanim/SimdMath.h"
#include "Runtime/AnimatorStateMachines/Human/HumanBody.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

#include <cmath>
#include <vector>

namespace
{
// Radians per degree: 90 becomes about 1.5708, and the default limit of 57.29578 becomes 1.
constexpr float kDegrees = 3.14159265f / 180.0f;
const char* const kShape =
    "a humanoid \"make\" is {\"humanoid\": {\"bones\": [{\"name\", \"parent\", \"position\", "
    "\"rotation\", \"human\", \"min\", \"max\", \"length\"}, ...], \"leaveOut\": [names]}}";

// One checked bone of the table, with angles already in radians. The parent and human fields use
// -1 for none.
struct BoneEntry
{
    std::string name;
    int32_t parent = -1;
    mecanim::xform x;
    int human = -1; // 0 to 53: body bones, then left and right hand bones
    mecanim::float4 min{-1, -1, -1, 0};
    mecanim::float4 max{1, 1, 1, 0};
    // Kept when the source gives no "length".
    float length = 0.1f;
};

// An absent value succeeds and leaves out alone, so callers load it with defaults first. On
// failure, out may already hold some of the new numbers.
bool ReadNumbers(const JsonValue* value, size_t count, float* out)
{
    if (value == nullptr)
        return true;
    if (!value->IsArray() || value->Size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (!(*value)[i].IsNumber() || !std::isfinite((*value)[i].AsDouble()))
            return false;
        out[i] = float((*value)[i].AsDouble());
    }
    return true;
}

// The match is exact, including case and spaces. The index returned is also the bone's slot in
// nodeOfHuman, so the order of the name list fixes the layout of that array.
int HumanBoneNumber(const std::string& name)
{
    mecanim::InitHumanNames();
    const std::vector<std::string>& names = mecanim::GetHumanBoneNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i);
    return -1;
}

bool ReadBone(const JsonValue& value, int32_t index, BoneEntry& bone, std::string& why)
{
    const std::string where = "bone " + std::to_string(index) + " at " + value.Where() + ": ";
    // The comma expression sets why and then yields false, so the error text and the result come
    // from one statement. The same form is used for the other errors here.
    if (!value.IsObject())
        return (why = where + kShape), false;
    // Most members are optional, so a misspelt one would otherwise fall back to its default
    // unnoticed.
    for (const auto& [key, member] : value.Members())
        if (key != "name" && key != "parent" && key != "position" && key != "rotation" && key != "human" &&
            key != "min" && key != "max" && key != "length")
            return (why = where + "unknown member \"" + key + "\"; " + kShape), false;
    const JsonValue* name = value.Find("name");
    const JsonValue* parent = value.Find("parent");
    if (name == nullptr || !name->IsString() || name->AsString().empty() || parent == nullptr ||
        !parent->IsInteger())
        return (why = where + "a bone needs a \"name\" and a \"parent\""), false;
    bone.name = name->AsString();
    // The last test ties the root to index 0 in both directions: bone 0 must have parent -1 and no
    // other bone may. Bone 2 may thus name 0 or 1, but not -1, 2 or 3. The range is checked on the
    // 64-bit value, before it is narrowed.
    if (parent->AsInt64() < -1 || parent->AsInt64() >= index || (index == 0) != (parent->AsInt64() == -1))
        return (why = where +
                      "the first bone is the root (parent -1); every other bone's parent is an earlier bone"),
               false;
    bone.parent = int32_t(parent->AsInt64());
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float min[3] = {-57.29578f, -57.29578f, -57.29578f};
    float max[3] = {57.29578f, 57.29578f, 57.29578f};
    if (!ReadNumbers(value.Find("position"), 3, position) ||
        !ReadNumbers(value.Find("rotation"), 4, rotation) || !ReadNumbers(value.Find("min"), 3, min) ||
        !ReadNumbers(value.Find("max"), 3, max))
        return (why = where + "\"position\", \"min\" and \"max\" are three numbers, \"rotation\" four"),
               false;
    // The quaternion need not have unit length, because it is normalized below; [0, 0, 0, 2]
    // becomes the identity. A squared length near zero has no direction to normalize and is
    // refused.
    const float length2 = rotation[0] * rotation[0] + rotation[1] * rotation[1] + rotation[2] * rotation[2] +
                          rotation[3] * rotation[3];
    if (!(length2 > 1e-6f))
        return (why = where + "\"rotation\" is not a rotation"), false;
    bone.x.t = mecanim::float4{position[0], position[1], position[2], 0};
    bone.x.q = mecanim::math::normalize(mecanim::float4{rotation[0], rotation[1], rotation[2], rotation[3]});
    bone.min = mecanim::float4{min[0] * kDegrees, min[1] * kDegrees, min[2] * kDegrees, 0};
    bone.max = mecanim::float4{max[0] * kDegrees, max[1] * kDegrees, max[2] * kDegrees, 0};
    if (const JsonValue* length = value.Find("length"))
    {
        // Zero is allowed; the negated comparison also turns away NaN.
        if (!length->IsNumber() || !(length->AsDouble() >= 0) || !std::isfinite(length->AsDouble()))
            return (why = where + "\"length\" is a number of 0 or more"), false;
        bone.length = float(length->AsDouble());
    }
    if (const JsonValue* human = value.Find("human"))
    {
        // HumanBoneNumber gives -1 for an unknown name, so the assignment and the check share one
        // condition.
        if (!human->IsString() || (bone.human = HumanBoneNumber(human->AsString())) < 0)
            return (why = where +
                          "\"human\" names one of the human bones (\"Hips\" ... \"Right Little Distal\")"),
                   false;
    }
    return true;
}
} // namespace

bool MakeHumanoidAvatar(Avatar& avatar, const JsonValue& make, std::string& why)
{
    // With a size of 1, "humanoid" must be the only member of the make.
    const JsonValue* humanoid = make.Find("humanoid");
    if (make.Size() != 1 || humanoid == nullptr || !humanoid->IsObject())
        return (why = kShape), false;
    const JsonValue* bonesValue = humanoid->Find("bones");
    const JsonValue* leaveOut = humanoid->Find("leaveOut");
    // The expected member count is one for "bones" plus one if "leaveOut" is present, so an
    // unknown member shows up as a count that does not match.
    if (bonesValue == nullptr || !bonesValue->IsArray() || bonesValue->Size() == 0 ||
        humanoid->Size() != 1u + (leaveOut != nullptr ? 1u : 0u) ||
        (leaveOut != nullptr && !leaveOut->IsArray()))
        return (why = kShape), false;
    if (bonesValue->Size() > 4096)
        return (why = "a humanoid has at most 4096 bones"), false;

    // nodeOfHuman maps a human bone number to its node, or -1 for none. Body bones come first,
    // then the left hand, then the right hand.
    std::vector<BoneEntry> bones(bonesValue->Size());
    int nodeOfHuman[mecanim::kHumanBoneCount + 2 * mecanim::kHandBoneCount];
    for (int& node : nodeOfHuman)
        node = -1;
    for (size_t i = 0; i < bones.size(); ++i)
    {
        if (!ReadBone((*bonesValue)[i], int32_t(i), bones[i], why))
            return false;
        if (bones[i].human >= 0)
        {
            // A human bone can map to one node only; without this check a second entry would
            // silently replace the first.
            if (nodeOfHuman[bones[i].human] >= 0)
                return (why = "human bone \"" + mecanim::GetHumanBoneNames()[bones[i].human] +
                              "\" is given twice"),
                       false;
            nodeOfHuman[bones[i].human] = int(i);
        }
    }
    // Runs after all bones are read, so it clears only the human mapping; the bone itself keeps
    // its node, path and pose. Leaving out a bone that the table never mapped changes nothing, as
    // its slot is already -1.
    if (leaveOut != nullptr)
        for (size_t i = 0; i < leaveOut->Size(); ++i)
        {
            const JsonValue& entry = (*leaveOut)[i];
            const int bone = entry.IsString() ? HumanBoneNumber(entry.AsString()) : -1;
            if (bone != mecanim::human::kChest && bone != mecanim::human::kNeck &&
                bone != mecanim::human::kLeftShoulder && bone != mecanim::human::kRightShoulder)
                return (why = "\"leaveOut\" names Chest, Neck, LeftShoulder or RightShoulder"), false;
            nodeOfHuman[bone] = -1;
        }

    // Up to here the avatar is untouched. Failures from this point on, such as a path given twice,
    // return after the avatar already has its new constant.
    mecanim::AvatarConstant& constant = avatar.NewConstant();
    mecanim::memory::ChainedAllocator& allocator = avatar.GetAllocator();
    const uint32_t count = uint32_t(bones.size());
    // The first is the avatar's skeleton, the second the human's. They are filled with the same
    // nodes, IDs and axes but are separate objects.
    mecanim::Skeleton* skeletons[2] = {mecanim::CreateSkeleton(count, count, allocator),
                                       mecanim::CreateSkeleton(count, count, allocator)};
    if (skeletons[0] == nullptr || skeletons[1] == nullptr)
        return (why = "out of memory"), false;
    std::vector<std::string> paths(count);
    avatar.m_TOS.clear();
    // The empty path has its own entry, besides one for each bone.
    avatar.m_TOS[mecanim::CRCKey("")] = "";
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoneEntry& bone = bones[i];
        // The parent's path is ready because parents come earlier: "Hips" under "Root" becomes
        // "Root/Hips", and its child "Spine" becomes "Root/Hips/Spine".
        paths[i] = bone.parent < 0 ? bone.name : paths[bone.parent] + "/" + bone.name;
        // The table is keyed by checksum, so each path needs a checksum of its own. Equal names
        // are fine under different parents, but not under the same one.
        if (avatar.m_TOS.count(mecanim::CRCKey(paths[i].c_str())) != 0)
            return (why = "bone path \"" + paths[i] + "\" is given twice"), false;
        avatar.m_TOS[mecanim::CRCKey(paths[i].c_str())] = paths[i];
        for (mecanim::Skeleton* skeleton : skeletons)
        {
            skeleton->m_Node[i].m_ParentId = bone.parent;
            // Every node has its own axes entry at the same index, which is why the skeletons were
            // created with count axes as well as count nodes.
            skeleton->m_Node[i].m_AxesId = int32_t(i);
            skeleton->m_ID[i] = mecanim::CRCKey(paths[i].c_str());
            mecanim::Axes& axes = skeleton->m_AxesArray[i];
            axes.m_Type = 1;
            axes.m_Limit.m_Min = bone.min;
            axes.m_Limit.m_Max = bone.max;
            axes.m_Length = bone.length;
        }
    }
    // Three copies of the same local pose: the avatar skeleton's pose, the default pose and the
    // human skeleton's pose.
    mecanim::SkeletonPose* poses[3] = {mecanim::CreateSkeletonPose(*skeletons[0], allocator),
                                       mecanim::CreateSkeletonPose(*skeletons[0], allocator),
                                       mecanim::CreateSkeletonPose(*skeletons[1], allocator)};
    // The global pose is needed only to work out the root transform, so it comes from a local
    // allocator and takes no room in the avatar's.
    mecanim::memory::ChainedAllocator scratch;
    mecanim::SkeletonPose* global = mecanim::CreateSkeletonPose(*skeletons[1], scratch);
    mecanim::Human* human = allocator.Construct<mecanim::Human>();
    mecanim::Hand* hands[2] = {allocator.Construct<mecanim::Hand>(), allocator.Construct<mecanim::Hand>()};
    if (poses[0] == nullptr || poses[1] == nullptr || poses[2] == nullptr || global == nullptr ||
        human == nullptr || hands[0] == nullptr || hands[1] == nullptr ||
        !constant.m_SkeletonNameIDArray.Resize(count, &allocator))
        return (why = "out of memory"), false;
    for (uint32_t i = 0; i < count; ++i)
    {
        for (mecanim::SkeletonPose* pose : poses)
            pose->m_X[i] = bones[i].x;
        // This is the checksum of the bare name, unlike m_ID, which uses the full path: "Hips"
        // here, "Root/Hips" there.
        constant.m_SkeletonNameIDArray[i] = mecanim::CRCKey(bones[i].name.c_str());
    }
    constant.m_AvatarSkeleton.Set(skeletons[0]);
    constant.m_AvatarSkeletonPose.Set(poses[0]);
    constant.m_DefaultPose.Set(poses[1]);

    human->m_Skeleton.Set(skeletons[1]);
    human->m_SkeletonPose.Set(poses[2]);
    for (int b = 0; b < mecanim::kHumanBoneCount; ++b)
        human->m_HumanBoneIndex[b] = nodeOfHuman[b];
    // The hand slots follow the body slots, side 0 being the left. Both hand objects are linked
    // even when empty; the flag tells whether at least one of a hand's bones is mapped.
    for (int side = 0; side < 2; ++side)
    {
        bool any = false;
        for (int k = 0; k < mecanim::kHandBoneCount; ++k)
        {
            hands[side]->m_HandBoneIndex[k] =
                nodeOfHuman[mecanim::kHumanBoneCount + side * mecanim::kHandBoneCount + k];
            any = any || hands[side]->m_HandBoneIndex[k] >= 0;
        }
        (side == 0 ? human->m_LeftHand : human->m_RightHand).Set(hands[side]);
        (side == 0 ? human->m_HasLeftHand : human->m_HasRightHand) = any;
    }
    // Needs the body and hand indexes filled in above, and sees them after leaveOut has been
    // applied.
    if (!mecanim::HumanIsSound(*human))
        return (why = "the bones lack a human bone every humanoid needs (legs, feet, spine, head, arms, "
                      "hands)"),
               false;
    // The body transform of the reference pose, measured with an identity reference orientation so
    // that the reference pose's body rotation reads as the identity.
    mecanim::SkeletonPoseComputeGlobal(*skeletons[1], *poses[2], *global);
    // Reads the global pose filled by the call above, so the two calls must stay in this order.
    mecanim::human::HumanComputeRootX(human->m_RootX, *human, *global);
    constant.m_Human.Set(human);
    // The reverse array is built from the forward one, so the order of the two calls matters; if
    // the first fails, the second is not run.
    if (!mecanim::SkeletonBuildIndexArray(*skeletons[1], *skeletons[0], constant.m_HumanSkeletonIndexArray,
                                          allocator) ||
        !mecanim::SkeletonBuildReverseIndexArray(constant.m_HumanSkeletonIndexArray, count, count,
                                                 constant.m_HumanSkeletonReverseIndexArray, allocator))
        return (why = "out of memory"), false;
    return true;
}
