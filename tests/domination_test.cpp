// The domination rule runs to its fixed point in each of the three places
// that reduce (kernel, reduction_log, branch_graph): once they are done, no
// vertex left has a neighbour whose closed neighbourhood holds its own. The
// rule finds its pairs through neighbourhood sketches and one adjacency at a
// time; a sketch that missed a row's change, or a search stopping early,
// leaves a dominated vertex behind, which every size test would still pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "branch_graph.h"
#include "graph_view.h"
#include "kernel.h"
#include "reduction_log.h"
#include "test_graphs.h"

namespace {

using masks = std::vector<std::uint32_t>; // bit u of masks[v]: u adjacent to v

csr_graph random_graph(std::mt19937 &rng, int n, double p)
{
    std::bernoulli_distribution edge(p);
    edge_pairs edges;
    for (int a = 1; a <= n; ++a)
        for (int b = a + 1; b <= n; ++b)
            if (edge(rng))
                edges.emplace_back(a, b);
    return make_csr(n, edges);
}

// A dominated vertex among `alive` (adjacency `row`), or -1: v with an
// alive neighbour u such that N[v] lies within N[u].
int dominated_vertex(const masks &row, std::uint32_t alive)
{
    for (int v = 0; v < static_cast<int>(row.size()); ++v) {
        if (!(alive >> v & 1))
            continue;
        const std::uint32_t closed_v = (row[static_cast<std::size_t>(v)] & alive) | 1u << v;
        for (int u = 0; u < static_cast<int>(row.size()); ++u)
            if (u != v && (closed_v >> u & 1) &&
                (closed_v & ~((row[static_cast<std::size_t>(u)] & alive) | 1u << u)) == 0)
                return v;
    }
    return -1;
}

masks rows_of(const csr_graph &g)
{
    masks row(static_cast<std::size_t>(g.size), 0);
    for (int v = 0; v < g.size; ++v)
        for (const int *u = g.begin(v); u != g.end(v); ++u)
            row[static_cast<std::size_t>(v)] |= 1u << *u;
    return row;
}

template <class Check>
void for_random_graphs(unsigned seed, Check check)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 2000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 20);
        const double p = std::uniform_real_distribution<double>(0.05, 0.7)(rng);
        const csr_graph g = random_graph(rng, n, p);
        check(g);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(DominationFixedPoint, KernelLeavesNoDominatedVertex)
{
    // Folding changes rows as it goes, so the rule also runs with it on.
    for (const bool fold : {false, true})
        for_random_graphs(91, [&](const csr_graph &g) {
            kernel k;
            k.load(g);
            k.reduce(reduction_rules{true, fold, true});
            csr_graph left;
            std::vector<int> ids;
            k.extract(left, ids);
            const std::uint32_t all = left.size == 32 ? ~0u : (1u << left.size) - 1;
            ASSERT_EQ(dominated_vertex(rows_of(left), all), -1) << "fold " << fold << ", " << g.size << " vertices";
        });
}

TEST(DominationFixedPoint, ReductionLogLeavesNoDominatedVertex)
{
    search_env env;
    for_random_graphs(92, [&](const csr_graph &g) {
        reduction_log_stats stats;
        exact_stats exact;
        reduction_log log(g, env, stats, exact);
        log.build();
        std::uint32_t alive = 0;
        for (int v = 0; v < g.size; ++v)
            if (log.in_kernel(v))
                alive |= 1u << v;
        ASSERT_EQ(dominated_vertex(rows_of(g), alive), -1) << g.size << " vertices";
    });
}

TEST(DominationFixedPoint, BranchGraphLeavesNoDominatedVertex)
{
    branch_rules dominance_only{};
    dominance_only.degree = dominance_only.fold = dominance_only.twin = dominance_only.funnel = false;
    dominance_only.desk = dominance_only.unconfined = dominance_only.lp = false;
    // Folds and funnels rewrite rows. The rule is looked for at the vertices
    // whose rows changed, not at their neighbours, so after them it is run
    // once more over every vertex: then it has to find every pair, through
    // the rewritten rows' sketches.
    branch_rules rewriting{};
    rewriting.dominance = rewriting.twin = rewriting.desk = rewriting.unconfined = rewriting.lp = false;
    rewriting.funnel = true;
    for (const bool rewrite : {false, true})
        for_random_graphs(93, [&](const csr_graph &g) {
            branch_graph k;
            k.load(g);
            branch_rule_stats stats;
            if (rewrite) {
                k.reduce(rewriting, stats);
                k.touch_all();
            }
            k.reduce(dominance_only, stats);
            masks row(static_cast<std::size_t>(k.size()), 0);
            std::uint32_t alive = 0;
            for (int v = 0; v < k.size(); ++v) {
                if (!k.is_alive(v))
                    continue;
                alive |= 1u << v;
                for (int u : k.row(v))
                    row[static_cast<std::size_t>(v)] |= 1u << u;
            }
            ASSERT_EQ(dominated_vertex(row, alive), -1) << "rewrite " << rewrite << ", " << g.size << " vertices";
        });
}

} // namespace
