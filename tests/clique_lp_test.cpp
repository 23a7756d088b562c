// The clique LP's dual (clique_lp.h) is what lets the exact solver drop and
// force vertices, so each of its promises is checked against brute force:
// no independent set beats the bound, none holding v beats bound - cost_in,
// none without v beats bound - cost_out. Values on a few graphs whose LP is
// known by hand show that the bound is the fractional one, not a partition.
// And the search that prunes by the dual's costs node by node must stay
// exact.
#include "bounds.h"
#include "brute_force.h"
#include "clique_lp.h"
#include "fractional_cover.h"
#include "dense_search.h"
#include "graph_view.h"
#include "test_graphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <random>
#include <utility>
#include <vector>

namespace {

// The LP's dual; false when clique_lp refuses the graph.
bool solve(const csr_graph &g, lp_dual &d)
{
    if (!clique_lp(g, 1024, d))
        return false;
    EXPECT_EQ(static_cast<int>(d.cost_in.size()), g.size);
    EXPECT_EQ(static_cast<int>(d.cost_out.size()), g.size);
    return true;
}

struct known {
    const char *name;
    int n;
    edge_pairs edges;
    double bound; // the clique LP's optimum
};

std::vector<known> graphs_known_by_hand()
{
    edge_pairs triangles = complete(3, 1);
    for (auto e : complete(3, 4))
        triangles.push_back(e);
    for (auto e : complete(3, 7))
        triangles.push_back(e);
    edge_pairs two_k4_joined = complete(4, 1);
    for (auto e : complete(4, 5))
        two_k4_joined.push_back(e);
    two_k4_joined.push_back({4, 5});
    return {
        {"three isolated vertices", 3, {}, 3.0},
        {"K4: one clique", 4, complete(4, 1), 1.0},
        {"three disjoint triangles", 9, triangles, 3.0},
        {"two K4 joined by an edge", 8, two_k4_joined, 2.0},
        // Triangle-free, so only edges are cliques: every vertex at one half.
        {"C5: 5/2, where a partition into cliques needs 3", 5, cycle(5), 2.5},
        {"C7", 7, cycle(7), 3.5},
        {"C6: bipartite, tight", 6, cycle(6), 3.0},
    };
}

TEST(CliqueLp, BoundOnGraphsKnownByHand)
{
    const std::vector<known> table = graphs_known_by_hand();
    for (const known &k : table) {
        SCOPED_TRACE(k.name);
        lp_dual d;
        ASSERT_TRUE(solve(make_csr(k.n, k.edges), d));
        EXPECT_NEAR(d.bound, k.bound, 1e-6);
    }
}

TEST(CliqueLp, RefusesGraphsTooLargeOrOfSmallCliquesOrWhenCalledOff)
{
    edge_pairs k77; // 49 edges and no triangle: 49 cliques for 14 vertices
    for (int a = 1; a <= 7; ++a)
        for (int b = 8; b <= 14; ++b)
            k77.push_back({a, b});
    struct refused {
        const char *name;
        csr_graph g;
        int max_vertices;
        bool called_off; // the caller's stop flag set before it starts
    };
    const std::vector<refused> table = {
        {"C5 with at most 4 vertices allowed", make_csr(5, cycle(5)), 4, false},
        {"K7,7", make_csr(14, k77), 1024, false},
        {"C7, called off", make_csr(7, cycle(7)), 1024, true},
    };
    for (const refused &r : table) {
        SCOPED_TRACE(r.name);
        lp_dual d;
        d.bound = -1;
        clique_lp_model keep;
        const std::atomic<bool> stop{r.called_off};
        EXPECT_FALSE(clique_lp(r.g, r.max_vertices, d, &keep, &stop));
        EXPECT_EQ(d.bound, -1);
        EXPECT_TRUE(keep.rows.empty());
    }
}

// A random graph of n vertices, each pair an edge with the given percentage.
csr_graph random_graph(std::mt19937 &rng, int n, int density) { return make_csr(n, random_edges(n, density, rng)); }

// Largest independent sets of a graph by brute force: overall, holding each
// vertex, and without each vertex.
struct brute_force {
    int alpha = 0;
    std::vector<int> with, without;
};

brute_force largest_sets(const csr_graph &g)
{
    const std::vector<vertex_mask> adj = neighbour_masks(g);
    const vertex_mask all = all_of(g.size);
    brute_force r;
    r.alpha = brute_max_independent(adj, all);
    for (int v = 0; v < g.size; ++v) {
        const vertex_mask others = all & ~(vertex_mask{1} << v);
        r.with.push_back(1 + brute_max_independent(adj, others & ~adj[static_cast<std::size_t>(v)]));
        r.without.push_back(brute_max_independent(adj, others));
    }
    return r;
}

TEST(CliqueLp, BoundAndReducedCostsHoldOnRandomGraphs)
{
    std::mt19937 rng(20261215);
    int refused = 0;
    for (int n = 1; n <= 16; ++n) {
        for (int density : {10, 30, 50, 70, 90}) {
            for (int rep = 0; rep < 6; ++rep) {
                const csr_graph g = random_graph(rng, n, density);
                lp_dual d;
                if (!solve(g, d)) {
                    ++refused;
                    continue;
                }
                const brute_force bf = largest_sets(g);
                SCOPED_TRACE("n = " + std::to_string(n) + ", density " + std::to_string(density) + ", rep " +
                             std::to_string(rep));
                EXPECT_GE(d.bound + 1e-9, bf.alpha);
                // The family covers every edge, so the LP is at least as strong
                // as the edge formulation's (within the latter's rounding down).
                EXPECT_LE(d.bound, lp_bound(g) + 0.5 + 1e-6);
                for (int v = 0; v < n; ++v) {
                    EXPECT_GE(d.cost_in[static_cast<std::size_t>(v)], 0.0);
                    EXPECT_GE(d.cost_out[static_cast<std::size_t>(v)], 0.0);
                    EXPECT_GE(d.bound - d.cost_in[static_cast<std::size_t>(v)] + 1e-9,
                              bf.with[static_cast<std::size_t>(v)])
                        << "vertex " << v;
                    EXPECT_GE(d.bound - d.cost_out[static_cast<std::size_t>(v)] + 1e-9,
                              bf.without[static_cast<std::size_t>(v)])
                        << "vertex " << v;
                    // The least over every round's dual, at least as tight.
                    const std::size_t i = static_cast<std::size_t>(v);
                    EXPECT_GE(d.most_with[i] + 1e-9, bf.with[i]) << "vertex " << v;
                    EXPECT_GE(d.most_without[i] + 1e-9, bf.without[i]) << "vertex " << v;
                    EXPECT_LE(d.most_with[i], d.bound - d.cost_in[i] + 1e-12) << "vertex " << v;
                    EXPECT_LE(d.most_without[i], d.bound - d.cost_out[i] + 1e-12) << "vertex " << v;
                }
            }
        }
    }
    // Sparse triangle-free graphs may be refused, but most have a result.
    EXPECT_LT(refused, 16 * 5 * 6 / 10);
}

// The dual as a weight bound for the bitset search (dense_search.h): every
// node of the search drops what the bound rules out, and the answers must
// still be exact, whatever the size to beat. With it to beat alpha - 1, the
// slack left is the LP's gap, so the weights cut deep.
TEST(CliqueLp, WeightsFromTheDualKeepTheSearchExact)
{
    std::mt19937 rng(20261216);
    int searched = 0;
    for (int n = 4; n <= 16; ++n) {
        for (int density : {15, 30, 50}) {
            for (int rep = 0; rep < 6; ++rep) {
                const csr_graph g = random_graph(rng, n, density);
                lp_dual d;
                if (!solve(g, d))
                    continue;
                const int alpha = largest_sets(g).alpha;
                weight_bound weights;
                weights.total = d.bound;
                weights.weight = d.cost_in;
                SCOPED_TRACE("n = " + std::to_string(n) + ", density " + std::to_string(density) + ", rep " +
                             std::to_string(rep));
                for (int lower = 0; lower <= alpha; ++lower) {
                    std::vector<int> out;
                    search_env env;
                    const int size = dense_maximum(g, env, lower, 0, out, nullptr, -1, &weights);
                    ++searched;
                    if (lower < alpha) {
                        ASSERT_EQ(size, alpha) << "lower " << lower;
                        ASSERT_EQ(static_cast<int>(out.size()), alpha);
                        for (std::size_t i = 0; i < out.size(); ++i)
                            for (std::size_t j = i + 1; j < out.size(); ++j)
                                EXPECT_FALSE(std::binary_search(g.begin(out[i]), g.end(out[i]), out[j]));
                    } else {
                        EXPECT_EQ(size, lower);
                        EXPECT_TRUE(out.empty());
                    }
                }
            }
        }
    }
    EXPECT_GT(searched, 400);
}

// The fractional cover by cliques (fractional_cover.h) lowers the same
// dual without an LP solver: on these graphs its subgradient steps reach the
// LP's optimum, rounded down, as the branch and reduce uses it.
TEST(FractionalCover, ReachesTheCliqueLpOnGraphsKnownByHand)
{
    for (const known &k : graphs_known_by_hand()) {
        SCOPED_TRACE(k.name);
        const csr_graph g = make_csr(k.n, k.edges);
        const double bound = fractional_cover_bound(g, 2000);
        EXPECT_GE(bound + 1e-9, k.bound);
        EXPECT_EQ(static_cast<int>(std::floor(bound + 1e-6)), static_cast<int>(std::floor(k.bound + 1e-6)));
        // Asked only for a bound below the optimum's next half, it stops there.
        const double enough = fractional_cover_bound(g, 2000, k.bound + 0.5);
        EXPECT_GE(enough + 1e-9, k.bound);
        EXPECT_LT(enough, k.bound + 0.5);
    }
}

// Whatever the number of steps, from one (the starting weights) on, the
// bound is never below alpha and never above the vertex count.
TEST(FractionalCover, NeverBelowTheLargestSetOnRandomGraphs)
{
    std::mt19937 rng(20261217);
    for (int n = 1; n <= 40; ++n) {
        for (int density : {5, 15, 30, 50, 80}) {
            for (int steps : {1, 7, 200}) {
                const csr_graph g = random_graph(rng, n, density);
                const int alpha = brute_max_independent(neighbour_masks(g), all_of(n));
                const double bound = fractional_cover_bound(g, steps);
                SCOPED_TRACE("n = " + std::to_string(n) + ", density " + std::to_string(density) + ", steps " +
                             std::to_string(steps));
                EXPECT_GE(bound + 1e-9, alpha);
                EXPECT_LE(bound, n + 1e-9);
            }
        }
    }
}

// Weights remembered from earlier bounds (as the branch and reduce keeps
// them from node to node) only move where the steps start: on a graph
// shrinking a vertex at a time, and then on a graph unrelated to the ones
// the memory learned on (same vertex names, other edges), every bound is
// still at least alpha, with and without a size to get below.
TEST(FractionalCover, RememberedWeightsKeepTheBoundAboveTheLargestSet)
{
    std::mt19937 rng(20261218);
    for (int n = 4; n <= 32; n += 4) {
        for (int density : {15, 40, 70}) {
            for (double stop_below : {0.0, 1.5}) {
                cover_weights memory;
                csr_graph g = random_graph(rng, n, density);
                std::vector<int> name(static_cast<std::size_t>(n));
                for (int v = 0; v < n; ++v)
                    name[static_cast<std::size_t>(v)] = v;
                for (int round = 0; g.size > 0; ++round) {
                    SCOPED_TRACE("n = " + std::to_string(n) + ", density " + std::to_string(density) + ", round " +
                                 std::to_string(round) + ", stop below " + std::to_string(stop_below));
                    const int alpha = brute_max_independent(neighbour_masks(g), all_of(g.size));
                    const double below = stop_below > 0 ? alpha + stop_below : 0;
                    EXPECT_GE(fractional_cover_bound(g, 30, below, name, memory) + 1e-9, alpha);
                    // One vertex fewer, the rest keeping their names.
                    drop_random_vertex(g, name, rng);
                }
                const csr_graph other = random_graph(rng, n, 100 - density);
                std::vector<int> all(static_cast<std::size_t>(n));
                for (int v = 0; v < n; ++v)
                    all[static_cast<std::size_t>(v)] = v;
                const int alpha = brute_max_independent(neighbour_masks(other), all_of(n));
                EXPECT_GE(fractional_cover_bound(other, 30, 0, all, memory) + 1e-9, alpha);
            }
        }
    }
}

// A memory shared by bounds on ever new edges (as folds make over a long
// search) stays within a few times one family of cliques: it starts again
// rather than grow without end.
TEST(FractionalCover, TheMemoryOfWeightsStaysBounded)
{
    std::mt19937 rng(20261219);
    cover_weights memory;
    std::size_t largest = 0;
    for (int round = 0; round < 3000; ++round) {
        const int n = 30;
        const csr_graph g = random_graph(rng, n, 30);
        std::vector<int> name(static_cast<std::size_t>(n));
        const int base = round * n; // fresh names every round: no edge is met twice
        for (int v = 0; v < n; ++v)
            name[static_cast<std::size_t>(v)] = base + v;
        fractional_cover_bound(g, 5, 0, name, memory);
        EXPECT_LE(memory.by_edge.size(), 4 * static_cast<std::size_t>(g.edge_count()) + 65536);
        largest = std::max(largest, memory.by_edge.size());
    }
    EXPECT_GT(largest, std::size_t{60000}); // it did fill up before starting again
}

} // namespace
