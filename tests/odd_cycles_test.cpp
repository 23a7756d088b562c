// The fractional cover's odd cycles (odd_cycles.h) against brute force:
// each set it adds is one that no independent set fills past its capacity,
// and the bound with them stays at or above alpha while coming down to it
// on the graphs where only odd cycles separate the two.
#include "brute_force.h"
#include "fractional_cover.h"
#include "graph_view.h"
#include "odd_cycles.h"
#include "test_graphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// The Petersen graph: an outer and an inner five-cycle joined by spokes.
edge_pairs petersen()
{
    edge_pairs e;
    for (int i = 0; i < 5; ++i) {
        e.push_back({1 + i, 1 + (i + 1) % 5});
        e.push_back({6 + i, 6 + (i + 2) % 5});
        e.push_back({1 + i, 6 + i});
    }
    return e;
}

// Two five-cycles with nothing between them.
edge_pairs two_c5()
{
    edge_pairs e = cycle(5);
    for (auto [a, b] : cycle(5))
        e.push_back({a + 5, b + 5});
    return e;
}

// Every set the search appends to a family of one dummy set: odd, of 5 to
// longest members, ascending and distinct, no set twice, and no
// independent set of the graph it induces larger than (|C| - 1) / 2.
TEST(OddCycles, EachSetHoldsNoIndependentSetPastItsCapacity)
{
    std::mt19937 rng(20270103);
    int sets = 0;
    for (int n = 5; n <= 30; ++n)
        for (int density : {8, 15, 25})
            for (int longest : {5, 7, 15}) {
                const edge_pairs edges = random_edges(n, density, rng);
                const csr_graph g = make_csr(n, edges);
                std::vector<int> first{0, 1}, members{0};
                append_odd_cycles(g, longest, first, members);
                ASSERT_EQ(first.back(), static_cast<int>(members.size()));
                std::vector<std::vector<int>> seen;
                for (std::size_t k = 1; k + 1 < first.size(); ++k) {
                    SCOPED_TRACE(describe_graph(n, edges) + ", longest " + std::to_string(longest) + ", set " +
                                 std::to_string(k));
                    const std::vector<int> c(members.begin() + first[k], members.begin() + first[k + 1]);
                    const int size = static_cast<int>(c.size());
                    EXPECT_EQ(size % 2, 1);
                    EXPECT_GE(size, 5);
                    EXPECT_LE(size, longest);
                    EXPECT_TRUE(std::adjacent_find(c.begin(), c.end(), std::greater_equal<int>()) == c.end());
                    EXPECT_TRUE(std::find(seen.begin(), seen.end(), c) == seen.end());
                    seen.push_back(c);
                    std::vector<int> local_of(at(n), -1);
                    csr_graph induced;
                    induce(g, c.data(), size, local_of, induced);
                    EXPECT_LE(brute_max_independent(neighbour_masks(induced), all_of(size)), (size - 1) / 2);
                    ++sets;
                }
            }
    EXPECT_GT(sets, 200); // the graphs did have cycles to find
}

// Graphs whose cliques (edges) alone bound alpha a half or more too high:
// with the odd cycles the bound, rounded down as the branch and reduce
// uses it, is alpha.
TEST(FractionalCover, OddCyclesCloseTheGapOfTriangleFreeGraphs)
{
    struct known {
        const char *name;
        int n;
        edge_pairs edges;
        int longest;
        int alpha;
        int cliques_alone; // the bound without cycles, rounded down
    };
    const std::vector<known> table = {
        {"C5", 5, cycle(5), 5, 2, 2},
        {"C7, cycles up to 7", 7, cycle(7), 7, 3, 3},
        {"C7, cycles up to 5: none", 7, cycle(7), 5, 3, 3},
        {"two C5", 10, two_c5(), 5, 4, 5},
        {"Petersen graph", 10, petersen(), 5, 4, 5},
    };
    for (const known &k : table) {
        SCOPED_TRACE(k.name);
        const csr_graph g = make_csr(k.n, k.edges);
        const double alone = fractional_cover_bound(g, 2000);
        const double with = fractional_cover_bound(g, 2000, 0, k.longest);
        EXPECT_EQ(static_cast<int>(std::floor(alone + 1e-6)), k.cliques_alone);
        EXPECT_GE(with + 1e-9, k.alpha);
        EXPECT_EQ(static_cast<int>(std::floor(with + 1e-6)), k.alpha);
    }
    // C7 with cycles of up to seven vertices: exactly alpha, where the
    // edges alone leave 3.5.
    EXPECT_LT(fractional_cover_bound(make_csr(7, cycle(7)), 2000, 0, 7), 3.0 + 1e-3);
}

// With cycles, with and without a size to get below (aimed at or only
// ended at), and with a memory of weights carried over a graph shrinking a
// vertex at a time (as the branch and reduce keeps it from node to node):
// never below alpha.
TEST(FractionalCover, WithOddCyclesNeverBelowTheLargestSet)
{
    std::mt19937 rng(20270104);
    for (int n = 4; n <= 36; n += 4)
        for (int density : {6, 12, 20, 40})
            for (int longest : {5, 9}) {
                cover_weights memory;
                csr_graph g = make_csr(n, random_edges(n, density, rng));
                std::vector<int> name(at(n));
                for (int v = 0; v < n; ++v)
                    name[at(v)] = v;
                for (int round = 0; g.size > 0; ++round) {
                    SCOPED_TRACE("n = " + std::to_string(n) + ", density " + std::to_string(density) + ", longest " +
                                 std::to_string(longest) + ", round " + std::to_string(round));
                    const int alpha = brute_max_independent(neighbour_masks(g), all_of(g.size));
                    for (int steps : {1, 7, 200}) {
                        EXPECT_GE(fractional_cover_bound(g, steps, 0, longest) + 1e-9, alpha);
                        EXPECT_GE(fractional_cover_bound(g, steps, alpha + 0.5, longest) + 1e-9, alpha);
                    }
                    EXPECT_GE(fractional_cover_bound(g, 30, alpha + 1.5, name, memory, longest) + 1e-9, alpha);
                    EXPECT_GE(fractional_cover_bound(g, 30, 0, name, memory, longest) + 1e-9, alpha);
                    EXPECT_GE(fractional_cover_bound(g, 30, 0, name, memory, longest, alpha + 0.5) + 1e-9, alpha);
                    drop_random_vertex(g, name, rng);
                }
            }
}

} // namespace
