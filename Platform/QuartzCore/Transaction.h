#pragma once
// Layer transactions: changes between Begin and Commit take effect together. Nothing is animated
// by this kit, so a transaction only nests and counts (tests see what the shell grouped).
// Main thread.

namespace QuartzCore
{
class Transaction
{
public:
    static void Begin();
    // Ends the innermost transaction; a commit without a begin is a programming error.
    static void Commit();
    // Open transactions now.
    static int Depth();
    // Begins and commits since the last reset.
    static int BeginCount();
    static int CommitCount();
    static void ResetCounters();
};
} // namespace QuartzCore
