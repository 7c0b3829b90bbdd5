// A serialized file is released from any thread that holds a reference: the last release, whichever
// thread makes it, destroys it exactly once.

#include "Runtime/PlayerAndLoading/tests/SerializedAssetFileTestSupport.h"

#include <thread>

using namespace SerializedAssetFileTesting;

namespace
{
TEST(SerializedAssetFileThreadsTest, ReleasesFromTwoThreadsDestroyOnce)
{
    SerializedFileWriter writer(15);
    writer.AddObject(1, kTimeManagerClassID, TimeManagerBytes(0.02f, 0.1f, 1.0f, false));
    std::vector<UInt8> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    constexpr int kReferencesPerThread = 2000;
    for (int round = 0; round < 20; ++round)
    {
        auto* file = new SerializedAssetFile;
        ASSERT_TRUE(file->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, 64), nullptr, 0));
        for (int i = 0; i < 2 * kReferencesPerThread - 1; ++i)
            file->Retain();
        EXPECT_EQ(file->GetRefCount(), 2 * kReferencesPerThread);
        auto release = [file]
        {
            for (int i = 0; i < kReferencesPerThread; ++i)
                file->Release();
        };
        std::thread a(release);
        std::thread b(release);
        a.join();
        b.join();
        // The sanitizers report a double destruction or a leak of the file.
    }
}
} // namespace
