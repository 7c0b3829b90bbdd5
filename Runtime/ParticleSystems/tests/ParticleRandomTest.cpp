/*
 * Pins down the numbers behind particle randomness: the generator's state and draws for known
 * seeds, the values derived from a particle's seed plus a salt, and the automatic seeds taken from
 * a process-wide counter. The counter's first values show up just in a process that has drawn
 * none, so one test starts its own executable again, and an environment variable tells the copy to
 * run the real checks. The parent judges by the child's exit code, twice, to show that the
 * sequence repeats from run to run.
 */
#include "Runtime/ParticleSystems/ParticleRandom.h"

#include "Runtime/ParticleSystems/tests/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
TEST(ParticleRandom, SeedZeroStateAndFirstDraw)
{
    ParticleRandom random(0);
    EXPECT_EQ(random.x, 0u);
    EXPECT_EQ(random.y, 1u);
    // The state words chain as 1812433253 * previous + 1 modulo 2^32: 0 gives 1, 1 gives
    // 1812433254, and that gives 1900727103.
    EXPECT_EQ(random.z, 1812433254u);
    EXPECT_EQ(random.w, 1900727103u);
    EXPECT_EQ(random.Next(), 0x714AC516u);

    // The default generator of a module is the seed-0 one.
    ParticleRandom fallback;
    EXPECT_EQ(fallback.w, 1900727103u);
}

TEST(ParticleRandom, FloatDrawsSpanExactlyZeroToOne)
{
    // The low 23 bits decide the value: 0xFFFFFFFF keeps 0x7FFFFF and reaches 1.0, while
    // 0x00800000 keeps nothing and gives 0.
    EXPECT_EQ(ParticleRandom::ToFloat01(0x7FFFFFu), 1.0f);
    EXPECT_EQ(ParticleRandom::ToFloat01(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(ParticleRandom::ToFloat01(0x00800000u), 0.0f);
    EXPECT_LT(ParticleRandom::ToFloat01(0x7FFFFEu), 1.0f);
    ParticleRandom random(12345);
    for (int i = 0; i < 100000; ++i)
    {
        const float f = random.NextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST(ParticleRandom, PerParticleValuesComeFromSeedPlusSalt)
{
    const uint32_t seed = 0xFFFFFFF0u; // the sum wraps
    const uint32_t salt = 0x96AA4DE3u;
    // 0xFFFFFFF0 + 0x96AA4DE3 wraps to 0x96AA4DD3, which seeds the reference.
    ParticleRandom reference(seed + salt);
    const uint32_t draw = reference.Next();
    EXPECT_EQ(ParticleRandom01(seed, salt), ParticleRandom::ToFloat01(draw));
    EXPECT_EQ(ParticleRandomByte(seed, salt), (draw >> 15) & 255u);
    // The same at every call, and independent per salt.
    EXPECT_EQ(ParticleRandom01(seed, salt), ParticleRandom01(seed, salt));
    EXPECT_NE(ParticleRandom01(seed, salt), ParticleRandom01(seed, salt + 1));
}

const char* const kChildVariable = "ORVEX_PARTICLE_AUTOSEED_CHILD";

// Only meaningful as the first thing a process does: the parent test runs it in a child.
void CheckFreshProcessSeeds()
{
    using ParticleTest::TestSystem;
    TestSystem a;
    TestSystem b;
    a.Reseed();
    b.Reseed();
    EXPECT_EQ(a.initial.GetRandom().x, 4920u);
    EXPECT_EQ(a.shape.GetRandom().x, 4921u);
    EXPECT_EQ(b.initial.GetRandom().x, 4922u);
    EXPECT_EQ(b.shape.GetRandom().x, 4923u);
    // A fixed seed takes nothing from the counter.
    TestSystem fixed;
    fixed.settings.randomSeed = 7;
    fixed.Reseed();
    EXPECT_EQ(fixed.initial.GetRandom().x, 7u);
    EXPECT_EQ(fixed.shape.GetRandom().x, 7u);
    // The systems a and b took 4920 to 4923, two values each, so 4924 is still unused.
    EXPECT_EQ(NextAutoSeed(), 4924u);
}

int RunFreshChild()
{
    std::vector<char> self(4096);
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0)
        return -1;
    // readlink writes no terminator; asking for at most 4095 bytes left room for it.
    self[size_t(n)] = '\0';
    std::string filter = "--gtest_filter=NextAutoSeed.FreshProcessHandsOutConsecutiveSeeds";
    char* argv[] = {self.data(), filter.data(), nullptr};
    // The child runs the one test, unsharded.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "GTEST_", 6) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=1");
    std::vector<char*> envp;
    // Pointers are taken once env has stopped growing, since a later push_back could move the
    // strings.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.data(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // A child ended by a signal has no exit code and counts as -1, so it cannot pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NextAutoSeed, FreshProcessHandsOutConsecutiveSeeds)
{
    // The child takes this branch, which also stops it from spawning children of its own.
    if (std::getenv(kChildVariable) != nullptr)
    {
        CheckFreshProcessSeeds();
        return;
    }
    // Two fresh processes, the same seeds in the same order.
    EXPECT_EQ(RunFreshChild(), 0);
    EXPECT_EQ(RunFreshChild(), 0);
}

TEST(NextAutoSeed, ReseedingInitialThenShapeTakesTwoConsecutiveValues)
{
    ParticleTest::TestSystem system;
    system.initial.ResetSeed(system.settings);
    system.shape.ResetSeed(system.settings);
    // Compared relative to each other, since earlier tests in the process may have moved the
    // counter.
    EXPECT_EQ(system.shape.GetRandom().x, system.initial.GetRandom().x + 1);
    EXPECT_EQ(NextAutoSeed(), system.shape.GetRandom().x + 1);
}
} // namespace
