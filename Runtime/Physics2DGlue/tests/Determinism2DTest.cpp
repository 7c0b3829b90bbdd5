// One scene of 40 boxes, polygons and edges falling through two triggers into a bin, built twice
// in one process with different allocation patterns between its objects: the same messages, pair
// by pair and step by step, and bit-identical poses after 300 steps. (Instance IDs differ between
// the two builds, so the order across pairs, which follows the pair map's buckets, may differ; the
// order within a pair is fixed.)
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/CircleCollider2D.h"
#include "Runtime/Physics2DGlue/EdgeCollider2D.h"
#include "Runtime/Physics2DGlue/PolygonCollider2D.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

namespace
{
// A message described by names, not instance IDs or pointers, since those differ between the two
// builds and names do not.
struct HeardMessage
{
    int step;
    std::string pair;     // the two game objects' names, in name order
    std::string receiver; // the receiving game object's name
    int message;
};

std::vector<HeardMessage>& Heard()
{
    static std::vector<HeardMessage> heard;
    return heard;
}
// Set by Run before each step and read by RecordByName, which has no other way to know the step.
int& CurrentStep()
{
    static int step = 0;
    return step;
}

bool IsContactMessage2D(int index)
{
    for (const MessageIdentifier* m : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D,
                                       &kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D})
        if (m->messageID == index)
            return true;
    return false;
}

// Logs a message under a key that is the same for both receivers of a pair. A collision record
// names both colliders, but a trigger message carries only the other one, so the receiver's own
// name completes the pair. That works because each probe shares its object with the collider.
void RecordByName(Component& receiver, int index, MessageData& data)
{
    if (!IsContactMessage2D(index))
        return;
    const std::string self = receiver.GetName();
    std::string first;
    std::string second;
    if (data.type == kMessageParameterCollision2D)
    {
        const auto& record = *reinterpret_cast<const ContactRecord2D*>(data.data);
        first = record.colliderA->GetName();
        second = record.colliderB->GetName();
    }
    else
    {
        first = self;
        second = reinterpret_cast<Collider2D*>(data.data)->GetName();
    }
    // Puts the names in string order: a record holding "Piece 3" and "Bin floor" gives "Bin
    // floor|Piece 3" whichever side is A.
    if (second < first)
        std::swap(first, second);
    Heard().push_back(HeardMessage{CurrentStep(), first + "|" + second, self, index});
}

class Determinism2DTest : public Physics2DFixture
{
protected:
    // Three floats with no padding between them, so the poses can be compared byte by byte.
    struct Pose
    {
        float x, y, angle;
    };

    // Builds the scene; `noise` allocates between the objects so their memory differs per build.
    std::vector<Rigidbody2D*> Build(int noise)
    {
        // Held until Build returns, so the blocks keep their places while the rest of the scene is
        // allocated around them.
        std::vector<std::unique_ptr<char[]>> junk;
        auto scatter = [&] {
            // With noise 7 this takes blocks of 64, 112 and so on up to 352 bytes; with noise 0 it
            // takes nothing and adds no filler object.
            for (int i = 0; i < noise; ++i)
                junk.push_back(std::make_unique<char[]>(size_t(64 + 48 * i)));
            if (noise > 0)
                MakeGameObject("Filler");
        };
        // The bin: an edge floor and two box walls, all on the ground body.
        GameObject& floor = MakeGameObject("Bin floor");
        auto& edge = static_cast<EdgeCollider2D&>(AddComponent(floor, EdgeCollider2D::kClassID));
        // Four points make three segments: a floor at height 0 from -5 to 5 and two sides leaning
        // outward up to height 8, which steer the pieces inward.
        const Vector2f points[4] = {{-6, 8}, {-5, 0}, {5, 0}, {6, 8}};
        edge.SetPoints(points, 4);
        AddComponent(floor, MessageProbe::kClassID);
        Activate(floor);
        scatter();
        for (int i = 0; i < 2; ++i)
        {
            GameObject& zone = MakeGameObject(i == 0 ? "Upper zone" : "Lower zone");
            // The zones cover heights 13.5 to 14.5 and 8.5 to 9.5, below the lowest pieces at 16,
            // so pieces falling to the bin pass through both.
            zone.GetTransform().SetPosition(Vector3f(0.0f, i == 0 ? 14.0f : 9.0f, 0.0f));
            auto& box = static_cast<BoxCollider2D&>(AddComponent(zone, BoxCollider2D::kClassID));
            box.SetSize(Vector2f(12.0f, 1.0f));
            box.SetIsTrigger(true);
            AddComponent(zone, MessageProbe::kClassID);
            Activate(zone);
            scatter();
        }
        std::vector<Rigidbody2D*> bodies;
        for (int i = 0; i < 40; ++i)
        {
            const std::string name = "Piece " + std::to_string(i);
            GameObject& piece = MakeGameObject(name.c_str());
            // Five rows of eight: piece 0 starts at (-4, 16) and piece 39, in column 7 of row 4,
            // at (3.7, 21.2). Names and places depend on i alone, so both builds match.
            piece.GetTransform().SetPosition(Vector3f(-4.0f + float(i % 8) * 1.1f, 16.0f + float(i / 8) * 1.3f, 0.0f));
            bodies.push_back(&static_cast<Rigidbody2D&>(AddComponent(piece, Rigidbody2D::kClassID)));
            switch (i % 3)
            {
            case 0:
                static_cast<BoxCollider2D&>(AddComponent(piece, BoxCollider2D::kClassID)).SetSize(Vector2f(0.8f, 0.6f));
                break;
            case 1:
                AddComponent(piece, PolygonCollider2D::kClassID);
                piece.GetTransform().SetLocalScale(Vector3f(0.4f, 0.4f, 1.0f));
                break;
            default:
                static_cast<CircleCollider2D&>(AddComponent(piece, CircleCollider2D::kClassID)).SetRadius(0.35f);
                break;
            }
            AddComponent(piece, MessageProbe::kClassID);
            Activate(piece);
            scatter();
        }
        return bodies;
    }

    std::vector<Pose> Run(const std::vector<Rigidbody2D*>& bodies)
    {
        for (int step = 0; step < 300; ++step)
        {
            CurrentStep() = step;
            Manager().FixedStep();
        }
        // Read from the library's bodies after the last step, so no conversion through the
        // transforms can hide a difference. The order follows the piece index, which lines the two
        // runs up.
        std::vector<Pose> poses;
        for (const Rigidbody2D* body : bodies)
            poses.push_back(Pose{body->GetBody()->GetPosition().x, body->GetBody()->GetPosition().y,
                                 body->GetBody()->GetAngle()});
        return poses;
    }

    // Used between the two builds inside one test, so the second does not start among the first
    // one's objects. The list is emptied so that the objects already deactivated are not handled
    // again.
    void TearDownScene()
    {
        for (GameObject* gameObject : m_Activated)
            gameObject->Deactivate(0);
        m_Activated.clear();
        RecreateWorldIfEmpty();
    }
};

// Per step, per pair, in send order.
std::vector<HeardMessage> Canonical(std::vector<HeardMessage> heard)
{
    // The sort must be stable: messages with equal step and pair keep their send order, which is
    // part of what is compared. Only the order across pairs is evened out.
    std::stable_sort(heard.begin(), heard.end(), [](const HeardMessage& a, const HeardMessage& b) {
        return std::tie(a.step, a.pair) < std::tie(b.step, b.pair);
    });
    return heard;
}
} // namespace

TEST_F(Determinism2DTest, TwoBuildsSendTheSameMessagesAndEndInTheSamePoses)
{
    SceneTest::SetProbeCallback(&RecordByName);
    std::vector<std::vector<HeardMessage>> messages;
    std::vector<std::vector<Pose>> poses;
    for (int noise : {0, 7})
    {
        Heard().clear();
        // The body pointers serve only this call, since the scene is torn down below; the poses
        // are plain copies and outlive it.
        poses.push_back(Run(Build(noise)));
        messages.push_back(Canonical(Heard()));
        TearDownScene();
    }
    ASSERT_EQ(poses[0].size(), 40u);
    // Compares bits, which is stricter than comparing floats: even 0 and -0 would count as
    // different.
    EXPECT_EQ(std::memcmp(poses[0].data(), poses[1].data(), poses[0].size() * sizeof(Pose)), 0);
    ASSERT_EQ(messages[0].size(), messages[1].size());
    // Rules out a match between two nearly empty logs. The equal sizes asserted above also let one
    // index walk both lists.
    EXPECT_GT(messages[0].size(), 100u);
    for (size_t i = 0; i < messages[0].size(); ++i)
    {
        const HeardMessage& a = messages[0][i];
        const HeardMessage& b = messages[1][i];
        ASSERT_TRUE(a.step == b.step && a.pair == b.pair && a.receiver == b.receiver && a.message == b.message)
            << "message " << i << ": step " << a.step << " " << a.pair << " to " << a.receiver << " against step "
            << b.step << " " << b.pair << " to " << b.receiver;
    }
    // Both triggers were crossed.
    int triggerEnters = 0;
    for (const HeardMessage& m : messages[0])
        triggerEnters += m.message == kOnTriggerEnter2D.messageID ? 1 : 0;
    EXPECT_GT(triggerEnters, 40);
}
