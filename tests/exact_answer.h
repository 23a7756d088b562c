// The contract of an exact size question's answer, checked against the
// brute-force alpha: for the exact solvers' tests (engine_paths_test.cpp,
// branch_reduce_test.cpp).
#ifndef HUEWEAVER_TESTS_EXACT_ANSWER_H
#define HUEWEAVER_TESTS_EXACT_ANSWER_H

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "brute_force.h"

// Asked whether anything beats `lower` on a graph of at most 64 vertices
// (adj: neighbour_masks) whose largest set has alpha members, a solver
// answered size with the set out: above lower it must be alpha with an
// independent set of alpha distinct vertices, otherwise lower with nothing.
// (Every caller here asks without an early stop below alpha.) A failure is
// fatal to the caller's test (HasFatalFailure).
inline void check_exact_answer(const std::vector<vertex_mask> &adj, int alpha, int lower, int size,
                               const std::vector<int> &out)
{
    if (lower >= alpha) {
        ASSERT_EQ(size, lower);
        ASSERT_TRUE(out.empty());
        return;
    }
    ASSERT_EQ(size, alpha);
    ASSERT_EQ(static_cast<int>(out.size()), alpha);
    vertex_mask set = 0;
    for (int v : out)
        set |= vertex_mask{1} << v;
    ASSERT_EQ(std::popcount(set), alpha);
    for (int v : out)
        ASSERT_EQ(adj[static_cast<std::size_t>(v)] & set, 0u);
}

#endif
