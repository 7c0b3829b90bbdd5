/*
 * Tracks nesting depth and running totals in plain static counters, without locking and without
 * touching any layer.
 */
#include "Platform/QuartzCore/Transaction.h"

#include <cassert>

namespace QuartzCore
{
namespace
{
int s_Depth = 0;
int s_Begins = 0;
int s_Commits = 0;
} // namespace

void Transaction::Begin()
{
    ++s_Depth;
    ++s_Begins;
}

void Transaction::Commit()
{
    assert(s_Depth > 0 && "Transaction::Commit without Begin");
    // Where asserts are compiled out, an unmatched commit leaves the depth at 0 but is still
    // counted.
    if (s_Depth > 0)
        --s_Depth;
    ++s_Commits;
}

int Transaction::Depth()
{
    return s_Depth;
}

int Transaction::BeginCount()
{
    return s_Begins;
}

int Transaction::CommitCount()
{
    return s_Commits;
}

void Transaction::ResetCounters()
{
    s_Depth = 0;
    s_Begins = 0;
    s_Commits = 0;
}
} // namespace QuartzCore
