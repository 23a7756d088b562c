// The local search (local_search.h) only supplies incumbents, so what must
// hold is that every set it returns is a maximal independent set of the
// graph it was given and never larger than the maximum; that it repeats
// itself exactly; and, for it to be worth running, that it reaches the
// maximum on small graphs where a greedy pass does not.
#include "brute_force.h"
#include "graph_view.h"
#include "local_search.h"
#include "test_graphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Members ascending, pairwise non-adjacent, and every other vertex blocked.
void expect_maximal_independent(const csr_graph &g, const std::vector<int> &set)
{
    EXPECT_TRUE(std::is_sorted(set.begin(), set.end()));
    EXPECT_TRUE(std::adjacent_find(set.begin(), set.end()) == set.end());
    std::vector<int> members_next_to(static_cast<std::size_t>(g.size), 0);
    std::vector<char> in(static_cast<std::size_t>(g.size), 0);
    for (int v : set) {
        ASSERT_GE(v, 0);
        ASSERT_LT(v, g.size);
        in[static_cast<std::size_t>(v)] = 1;
        for (const int *u = g.begin(v); u != g.end(v); ++u)
            ++members_next_to[static_cast<std::size_t>(*u)];
    }
    for (int v = 0; v < g.size; ++v) {
        if (in[static_cast<std::size_t>(v)])
            EXPECT_EQ(members_next_to[static_cast<std::size_t>(v)], 0) << "member " << v << " has a member neighbour";
        else
            EXPECT_GT(members_next_to[static_cast<std::size_t>(v)], 0) << "vertex " << v << " could be added";
    }
}

TEST(LocalSearch, GraphsKnownByHand)
{
    edge_pairs complete6, matching, star;
    for (int a = 1; a <= 6; ++a)
        for (int b = a + 1; b <= 6; ++b)
            complete6.push_back({a, b});
    for (int a = 1; a <= 9; a += 2)
        matching.push_back({a, a + 1});
    for (int b = 2; b <= 7; ++b)
        star.push_back({1, b});
    struct known {
        const char *name;
        int n;
        edge_pairs edges;
        int alpha;
    };
    const std::vector<known> table = {
        {"one vertex", 1, {}, 1},
        {"five isolated vertices", 5, {}, 5},
        {"K6", 6, complete6, 1},
        {"a perfect matching of 10 vertices", 10, matching, 5},
        {"a star of 6 leaves", 7, star, 6},
    };
    for (const known &k : table) {
        SCOPED_TRACE(k.name);
        const csr_graph g = make_csr(k.n, k.edges);
        for (long long steps : {0LL, 50LL}) {
            std::vector<int> set;
            EXPECT_EQ(local_search_set(g, steps, 0, set), k.alpha);
            EXPECT_EQ(static_cast<int>(set.size()), k.alpha);
            expect_maximal_independent(g, set);
        }
    }
    csr_graph empty;
    empty.start.assign(1, 0);
    std::vector<int> set{7};
    EXPECT_EQ(local_search_set(empty, 100, 0, set), 0);
    EXPECT_TRUE(set.empty());
}

// Random graphs of up to 16 vertices at several densities, against brute
// force. The greedy start alone misses the maximum on some of them; the
// perturbations must find it on all, without ever returning more. A search
// called off from the start keeps the greedy start.
TEST(LocalSearch, FindsTheMaximumOfSmallRandomGraphsAndRepeatsItself)
{
    std::mt19937 rng(20261216);
    int greedy_short = 0;
    for (int n = 2; n <= 16; ++n) {
        for (int density : {10, 25, 40, 60, 80}) {
            for (int rep = 0; rep < 8; ++rep) {
                const csr_graph g = make_csr(n, random_edges(n, density, rng));
                SCOPED_TRACE("n = " + std::to_string(n) + ", density " + std::to_string(density) + ", rep " +
                             std::to_string(rep));
                const int alpha = brute_max_independent(neighbour_masks(g), all_of(g.size));
                std::vector<int> start, found, again;
                const int greedy = local_search_set(g, 0, 0, start);
                expect_maximal_independent(g, start);
                EXPECT_LE(greedy, alpha);
                if (greedy < alpha)
                    ++greedy_short;
                std::vector<int> called_off;
                const std::atomic<bool> off{true};
                EXPECT_EQ(local_search_set(g, 2000, 0, called_off, &off), greedy);
                EXPECT_EQ(called_off, start);
                EXPECT_EQ(local_search_set(g, 2000, 0, found), alpha);
                expect_maximal_independent(g, found);
                EXPECT_EQ(local_search_set(g, 2000, 0, again), alpha);
                EXPECT_EQ(found, again);
            }
        }
    }
    // The table must hold graphs where the perturbations do the work.
    EXPECT_GT(greedy_short, 0);
}

// Stopping at `enough` members: the search returns as soon as it holds
// them, so asking for fewer than the greedy start gives the start itself.
TEST(LocalSearch, StopsOnceItHoldsEnough)
{
    edge_pairs c9;
    for (int k = 1; k <= 9; ++k)
        c9.push_back({k, k % 9 + 1});
    const csr_graph g = make_csr(9, c9);
    std::vector<int> start, stopped, full;
    const int greedy = local_search_set(g, 0, 0, start);
    EXPECT_EQ(local_search_set(g, 1000, 1, stopped), greedy);
    EXPECT_EQ(stopped, start);
    EXPECT_EQ(local_search_set(g, 1000, 0, full), 4);
    expect_maximal_independent(g, full);
}

} // namespace
