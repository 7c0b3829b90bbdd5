/*
 * Checks reference counting, share groups and the API mask on the recording backend, which needs
 * no driver. The fixture selects that backend before a test makes contexts, and goes back to EGL
 * only after the current context is cleared and the live count is zero.
 */
#include "Platform/QuartzCore/GLESContext.h"

#include <gtest/gtest.h>

using QuartzCore::GLESBackend;
using QuartzCore::GLESContext;

namespace
{
// The recording backend: the same holding rules, no driver.
class RecordingGLESContextTest : public ::testing::Test
{
protected:
    void SetUp() override { QuartzCore::SetGLESBackend(GLESBackend::kRecording); }
    void TearDown() override
    {
        GLESContext::SetCurrent(nullptr);
        EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), 0);
        QuartzCore::SetSupportedGLESAPIs((1u << 2) | (1u << 3));
        QuartzCore::SetGLESBackend(GLESBackend::kEGL);
    }
};

TEST_F(RecordingGLESContextTest, ContextsAreRecordsThatFollowTheHoldingRules)
{
    GLESContext* first = GLESContext::Create(3);
    ASSERT_NE(first, nullptr);
    // A recording context has no driver object behind it, so its native handle is null.
    EXPECT_EQ(first->GetNativeHandle(), nullptr);
    GLESContext* second = GLESContext::Create(2, first->GetShareGroup());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetAPI(), 2);
    EXPECT_EQ(first->GetShareGroup()->GetContextCount(), 2);

    // A group held on its own outlives its contexts.
    QuartzCore::GLESShareGroup* group = first->GetShareGroup();
    group->Retain();
    ASSERT_TRUE(GLESContext::SetCurrent(first));
    first->Release();
    // First lost its creator's reference but is still current, so both contexts live. Making
    // second current drops the last reference to first, and the counts fall to 1.
    EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), 2);
    ASSERT_TRUE(GLESContext::SetCurrent(second));
    EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), 1);
    EXPECT_EQ(group->GetContextCount(), 1);
    GLESContext::SetCurrent(nullptr);
    second->Release();
    // The group can still be read here only because of the Retain above; the Release below gives
    // that reference back.
    EXPECT_EQ(group->GetContextCount(), 0);
    group->Release();
}

TEST_F(RecordingGLESContextTest, SupportedApiMaskDecidesWhatCanBeMade)
{
    struct Case
    {
        unsigned mask;
        bool makes2, makes3;
    };
    // Bit n allows API n: a mask with only bit 3 makes API 3 and refuses 2, and an empty mask
    // refuses both.
    const Case cases[] = {{(1u << 2) | (1u << 3), true, true}, {1u << 2, true, false}, {1u << 3, false, true}, {0, false, false}};
    for (const Case& c : cases)
    {
        QuartzCore::SetSupportedGLESAPIs(c.mask);
        for (int api : {2, 3})
        {
            GLESContext* context = GLESContext::Create(api);
            EXPECT_EQ(context != nullptr, api == 2 ? c.makes2 : c.makes3) << "mask " << c.mask << " api " << api;
            if (context != nullptr)
                context->Release();
        }
    }
}
} // namespace
