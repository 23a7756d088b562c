// The branch and reduce on one dynamic graph against brute force: each
// reduction alone and all together keep the maximum size and lift a
// maximum set of what they leave to a maximum set of the graph; undo
// restores the graph exactly; and the whole search honours exact_maximum's
// contract with each rule switched off in turn.
#include "branch_graph.h"
#include "brute_force.h"
#include "branch_reduce.h"
#include "exact_answer.h"
#include "exact_mis.h"
#include "graph_view.h"
#include "test_graphs.h"
#include "vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using edge_list = std::vector<std::pair<int, int>>; // vertices 0..n-1

// The engine's arrays of a graph on vertices 0..n-1.
csr_graph make_graph(int n, const edge_list &edges)
{
    edge_pairs numbered;
    for (auto [a, b] : edges)
        numbered.emplace_back(a + 1, b + 1);
    return make_csr(n, numbered);
}

// A maximum independent set itself (brute_force.h gives only the size) among
// the vertices of `allowed` (a mask), by branching on the lowest vertex: the
// kernel's set to lift.
std::uint32_t best_set(const std::vector<std::uint32_t> &adj, std::uint32_t allowed)
{
    if (allowed == 0)
        return 0;
    const int v = std::countr_zero(allowed);
    const std::uint32_t without = best_set(adj, allowed & ~(std::uint32_t{1} << v));
    const std::uint32_t with = best_set(adj, allowed & ~adj[v] & ~(std::uint32_t{1} << v)) | (std::uint32_t{1} << v);
    return std::popcount(with) > std::popcount(without) ? with : without;
}

std::string describe(int n, const edge_list &edges, int lower = -1, int stop_at = -1)
{
    std::ostringstream os;
    os << "n = " << n << ", edges:";
    for (auto [a, b] : edges)
        os << " " << a << "-" << b;
    if (lower >= 0)
        os << " lower " << lower << " stop_at " << stop_at;
    return os.str();
}

// Random graphs of the shapes the rules look for: sparse ones (degrees 2 to
// 4: folds, twins, desks, funnels), and denser ones (dominance, LP crowns
// around independent parts).
edge_list random_graph(int n, std::mt19937 &rng)
{
    const int kind = static_cast<int>(rng() % 3);
    const double average = kind == 0 ? 1.5 + (rng() % 100) / 40.0 : kind == 1 ? 3.0 + (rng() % 100) / 25.0 : 0.0;
    edge_list edges;
    if (kind == 2) {
        // A crown: an independent side joined to a head, the head to the rest.
        const int side = 1 + static_cast<int>(rng() % 4);
        for (int a = 0; a < side && side + a < n; ++a)
            edges.push_back({a, side + a});
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                if (b >= side && std::uniform_real_distribution<double>(0, 1)(rng) < 0.25 &&
                    !(a < side && b == side + a))
                    edges.push_back({a, b});
        return edges;
    }
    const double p = average / std::max(1, n - 1);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (std::uniform_real_distribution<double>(0, 1)(rng) < p)
                edges.push_back({a, b});
    return edges;
}

// The alive graph of k as masks over the loaded graph's vertices.
std::vector<std::uint32_t> alive_masks(const branch_graph &k, std::uint32_t &alive)
{
    std::vector<std::uint32_t> adj(k.size(), 0);
    alive = 0;
    for (int v = 0; v < k.size(); ++v) {
        if (!k.is_alive(v))
            continue;
        alive |= std::uint32_t{1} << v;
        for (int u : k.row(v))
            if (k.is_alive(u))
                adj[v] |= std::uint32_t{1} << u;
    }
    return adj;
}

// Reduces g by `rules` and checks the reduction against brute force.
void check_reduction(int n, const edge_list &edges, const branch_rules &rules)
{
    SCOPED_TRACE(describe(n, edges));
    const csr_graph g = make_graph(n, edges);
    const std::vector<vertex_mask> adj = neighbour_masks(g);
    const int alpha = brute_max_independent(adj, all_of(n));
    branch_graph k;
    k.load(g);
    branch_rule_stats stats;
    k.reduce(rules, stats);
    std::uint32_t alive = 0;
    const auto kernel_adj = alive_masks(k, alive);
    for (int v = 0; v < n; ++v)
        if (alive >> v & 1) {
            int d = std::popcount(kernel_adj[v]);
            ASSERT_EQ(k.degree(v), d) << "vertex " << v;
            ASSERT_EQ(kernel_adj[v] & ~alive, 0u);
        }
    ASSERT_EQ(k.alive(), std::popcount(alive));
    const std::uint32_t kernel_best = best_set(kernel_adj, alive);
    ASSERT_EQ(k.offset() + std::popcount(kernel_best), alpha);
    std::vector<int> kernel_set, lifted;
    for (int v = 0; v < n; ++v)
        if (kernel_best >> v & 1)
            kernel_set.push_back(v);
    k.lift(kernel_set, lifted);
    ASSERT_EQ(static_cast<int>(lifted.size()), alpha);
    std::uint32_t set = 0;
    for (int v : lifted)
        set |= std::uint32_t{1} << v;
    for (int v : lifted)
        ASSERT_EQ(adj[v] & set, 0u) << "lifted set not independent at " << v;
}

branch_rules only(bool branch_rules::*rule)
{
    branch_rules r{false, false, false, false, false, false, false, false};
    r.*rule = true;
    return r;
}

struct named_rule {
    const char *name;
    bool branch_rules::*rule;
};

const named_rule all_rules[] = {{"degree", &branch_rules::degree},
                                {"dominance", &branch_rules::dominance},
                                {"fold", &branch_rules::fold},
                                {"twin", &branch_rules::twin},
                                {"funnel", &branch_rules::funnel},
                                {"desk", &branch_rules::desk},
                                {"unconfined", &branch_rules::unconfined},
                                {"lp", &branch_rules::lp}};

TEST(BranchReduceRules, EachRuleAloneAndAllTogetherKeepTheMaximum)
{
    std::mt19937 rng(777);
    for (int gi = 0; gi < 3000; ++gi) {
        const int n = 1 + static_cast<int>(rng() % 18);
        const edge_list edges = random_graph(n, rng);
        for (const named_rule &r : all_rules) {
            SCOPED_TRACE(r.name);
            check_reduction(n, edges, only(r.rule));
            if (::testing::Test::HasFatalFailure())
                return;
        }
        check_reduction(n, edges, branch_rules{});
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Each rule changes the graph on some of these graphs: a rule that never
// fires would pass the test above without being tested.
TEST(BranchReduceRules, EachRuleFiresOnSomeGraph)
{
    std::mt19937 rng(778);
    branch_rule_stats total;
    for (int gi = 0; gi < 3000; ++gi) {
        const int n = 1 + static_cast<int>(rng() % 18);
        const csr_graph g = make_graph(n, random_graph(n, rng));
        for (const named_rule &r : all_rules) {
            branch_graph k;
            k.load(g);
            k.reduce(only(r.rule), total);
        }
    }
    EXPECT_GT(total.degree, 0);
    EXPECT_GT(total.dominance, 0);
    EXPECT_GT(total.fold, 0);
    EXPECT_GT(total.twin, 0);
    EXPECT_GT(total.funnel, 0);
    EXPECT_GT(total.desk, 0);
    EXPECT_GT(total.unconfined, 0);
    EXPECT_GT(total.lp, 0);
}

// A snapshot of everything undo must restore.
struct snapshot {
    std::vector<std::vector<int>> rows;
    std::vector<int> degree;
    std::vector<bool> alive;
    int offset;
    bool operator==(const snapshot &) const = default;
};

snapshot take_snapshot(const branch_graph &k)
{
    snapshot s{{}, {}, {}, k.offset()};
    for (int v = 0; v < k.size(); ++v) {
        s.rows.push_back(k.row(v));
        s.degree.push_back(k.degree(v));
        s.alive.push_back(k.is_alive(v));
    }
    return s;
}

// Branch-like steps (drop or take a vertex, reduce) nested a few deep, each
// undone: the graph comes back exactly, and reductions at every depth keep
// the maximum of what they were given.
TEST(BranchReduceRules, UndoRestoresTheGraphAfterNestedSteps)
{
    std::mt19937 rng(779);
    for (int gi = 0; gi < 600; ++gi) {
        const int n = 4 + static_cast<int>(rng() % 15);
        const edge_list edges = random_graph(n, rng);
        SCOPED_TRACE(describe(n, edges));
        const csr_graph g = make_graph(n, edges);
        branch_graph k;
        k.load(g);
        branch_rule_stats stats;
        std::vector<snapshot> before;
        std::vector<std::size_t> marks;
        for (int depth = 0; depth < 4 && k.alive() > 0; ++depth) {
            before.push_back(take_snapshot(k));
            marks.push_back(k.mark());
            int v = static_cast<int>(rng() % n);
            while (!k.is_alive(v))
                v = (v + 1) % n;
            if (rng() % 2)
                k.take(v);
            else
                k.remove(v);
            k.reduce(branch_rules{}, stats);
        }
        while (!marks.empty()) {
            k.undo(marks.back());
            ASSERT_TRUE(take_snapshot(k) == before.back()) << "after undo to depth " << marks.size() - 1;
            marks.pop_back();
            before.pop_back();
        }
    }
}

// exact_maximum's contract on graph g for every lower and an early stop.
// Adds the searches' counters to *total, when given.
void check_contract(int n, const edge_list &edges, const engine_options &options, exact_stats *total = nullptr)
{
    search_env env;
    env.options = options;
    const csr_graph g = make_graph(n, edges);
    const std::vector<vertex_mask> adj = neighbour_masks(g);
    const int alpha = brute_max_independent(adj, all_of(n));
    for (int lower = 0; lower <= alpha; ++lower)
        for (int stop_at : {0, alpha}) {
            SCOPED_TRACE(describe(n, edges, lower, stop_at));
            exact_stats stats;
            std::vector<int> out;
            const int size = branch_reduce_maximum(g, lower, stop_at, out, env, stats);
            if (total != nullptr)
                add_stats(*total, stats);
            check_exact_answer(adj, alpha, lower, size, out);
            if (::testing::Test::HasFatalFailure())
                return;
        }
}

// Options that branch down to the last vertex: no component is small or
// dense enough for the bitset search.
engine_options branched_to_the_end()
{
    engine_options options;
    options.dense_vertices = 0;
    options.dense_degree = std::numeric_limits<int>::max();
    return options;
}

// check_contract on `graphs` random graphs of 1 to 22 vertices from `seed`,
// graph i under setup(i)'s options; false once an assertion failed.
template <class Setup>
bool contract_on_random_graphs(unsigned seed, int graphs, Setup setup, exact_stats *total = nullptr)
{
    std::mt19937 rng(seed);
    for (int gi = 0; gi < graphs; ++gi) {
        const engine_options options = setup(gi);
        const int n = 1 + static_cast<int>(rng() % 22);
        check_contract(n, random_graph(n, rng), options, total);
        if (::testing::Test::HasFatalFailure())
            return false;
    }
    return true;
}

// The whole search down to the last vertex (no bitset search below the
// root), with all rules, with none, and with each one off; with and
// without the local search's incumbent; branching with satellites and
// without (with them, both the satellites taken and the second sides they
// rule out are met).
TEST(BranchReduceSearch, HonoursTheContractWithEachRuleOff)
{
    std::vector<branch_rules> variants{branch_rules{},
                                       branch_rules{false, false, false, false, false, false, false, false}};
    for (const named_rule &r : all_rules) {
        branch_rules off;
        off.*(r.rule) = false;
        variants.push_back(off);
    }
    exact_stats total;
    const bool held = contract_on_random_graphs(
        780, 400,
        [&](int gi) {
            engine_options options = branched_to_the_end();
            options.branch_reduce_rules = variants[static_cast<std::size_t>(gi) % variants.size()];
            // The variants' rules exactly: no funnel for few triangles.
            options.funnel_triangle_percent = 0;
            options.local_search_steps = gi % 2 == 0 ? 0 : 100;
            options.bipartite = gi % 3 != 0;
            options.branch_satellites = gi % 7 != 0;
            // Mostly branched on to the end; now and then a tight kernel goes
            // whole to the bitset search.
            options.branch_dense_vertices = gi % 5 == 0 ? 1024 : 0;
            return options;
        },
        &total);
    if (held) {
        EXPECT_GT(total.satellites, 0);
        EXPECT_GT(total.satellite_skips, 0);
    }
}

// The funnel taken for a kernel's few triangles: wherever a sampled vertex
// is outside a triangle (100 %), on one thread and shared out, the contract
// holds and the searches take it and reduce by it; at 0 % none does.
TEST(BranchReduceSearch, TakesTheFunnelOnKernelsWithFewTriangles)
{
    for (const int percent : {100, 0}) {
        SCOPED_TRACE(percent);
        exact_stats total;
        const bool held = contract_on_random_graphs(
            785, 300,
            [&](int gi) {
                engine_options options = branched_to_the_end();
                options.funnel_triangle_percent = percent;
                options.threads = gi % 2 == 0 ? 1 : 3;
                options.parallel_min_vertices = 0;
                options.hand_over_every_node = true;
                return options;
            },
            &total);
        if (!held)
            return;
        if (percent > 0) {
            EXPECT_GT(total.funnel_searches, 0);
            EXPECT_GT(total.branch_rules.funnel, 0);
        } else {
            EXPECT_EQ(total.funnel_searches, 0);
            EXPECT_EQ(total.branch_rules.funnel, 0);
        }
    }
}

// Shared out among threads, parts handed over on demand and at every node
// (hand_over_every_node, so that the hand-over runs whatever the timing):
// the contract holds whichever thread searched which part of the tree.
TEST(BranchReduceSearch, HonoursTheContractSharedOutAmongThreads)
{
    exact_stats total;
    const bool held = contract_on_random_graphs(
        781, 240,
        [](int gi) {
            engine_options options = branched_to_the_end();
            options.threads = 2 + (gi % 3) * 3;
            options.parallel_min_vertices = 0;
            options.hand_over_every_node = gi % 2 == 0;
            options.local_search_steps = gi % 4 < 2 ? 0 : 100;
            return options;
        },
        &total);
    if (held) {
        EXPECT_GT(total.parts_handed_over, 0);
    }
}

// The fractional cover by cliques tried at every node, however far from the
// set (gap 100 %), from one subgradient step (the starting weights) to
// many, with and without rules, alone and shared out: it prunes, and the
// contract holds.
TEST(BranchReduceSearch, HonoursTheContractWithTheFractionalCoverAtEveryNode)
{
    exact_stats total;
    const bool held = contract_on_random_graphs(
        782, 240,
        [](int gi) {
            engine_options options = branched_to_the_end();
            options.branch_cover_gap_percent = 100;
            options.branch_cover_min_vertices = 0;
            options.branch_cover_steps = gi % 3 == 0 ? 1 : gi % 3 == 1 ? 5 : 200;
            options.local_search_steps = gi % 2 == 0 ? 0 : 100;
            // Without rules of its own the search reaches nodes that the
            // clique partition doesn't prune on graphs this small.
            if (gi % 4 < 2)
                options.branch_reduce_rules = branch_rules{false, false, false, false, false, false, false, false};
            if (gi % 4 == 3) {
                options.threads = 3;
                options.parallel_min_vertices = 0;
                options.hand_over_every_node = true;
            }
            return options;
        },
        &total);
    if (held) {
        EXPECT_GT(total.cover_prunes, 0) << total.cover_bounds << " tried, " << total.branch_nodes << " nodes";
    }
}

// Every root asked of the clause search over its partition into cliques,
// however far that is from the set, with and without a conflict limit and
// the local search's set as its first phase, and for limits of cliques a
// set may leave unmet: models, refutations that settle a question for one
// member more than the set to beat, and give-ups all keep the contract.
TEST(BranchReduceSearch, HonoursTheContractWithTheClauseSearchAtTheRoot)
{
    exact_stats total;
    const bool held = contract_on_random_graphs(
        783, 400,
        [](int gi) {
            engine_options options = branched_to_the_end();
            options.cover_sat_gap_percent = 100;
            options.cover_sat_min_vertices = 0;
            options.cover_sat_conflicts = gi % 3 == 0 ? 1 : 0;
            // Sets that meet every clique only, miss one at most, or as
            // many as the default lets (each question then decisive).
            options.cover_sat_unmet = gi % 5 == 0 ? 0 : gi % 5 == 1 ? 1 : options.cover_sat_unmet;
            options.local_search_steps = gi % 2 == 0 ? 0 : 100;
            if (gi % 4 == 1)
                options.branch_reduce_rules = branch_rules{false, false, false, false, false, false, false, false};
            return options;
        },
        &total);
    if (held) {
        EXPECT_GT(total.cover_sat_settled, 0) << total.cover_sats << " asked";
        EXPECT_LT(total.cover_sat_settled, total.cover_sats);
    }
}

// Questions asked one after another of a graph shrinking a vertex at a time,
// the cover's weights carried from each to the next under names that stay
// with their vertices (as the reduction log asks them), or that move to
// other vertices each time, so that the weights land on other cliques and
// cycles: every answer keeps the contract, with the solver's own kernel and
// components and without, alone and shared out.
TEST(BranchReduceSearch, KeepsTheContractWithTheCoverMemoryOfEarlierQuestions)
{
    std::mt19937 rng(20270103);
    exact_stats total;
    for (int trial = 0; trial < 48; ++trial) {
        search_env env;
        env.options = branched_to_the_end();
        env.options.branch_cover_gap_percent = 100;
        env.options.branch_cover_min_vertices = 0;
        env.options.branch_cover_steps = trial % 2 == 0 ? 5 : 60;
        // Without reductions the graphs this small reach the branching (and
        // the cover) often; with them, the kernel renames what it keeps.
        if (trial % 8 < 5) {
            env.options.rules = reduction_rules{false, false, false};
            env.options.branch_reduce_rules = branch_rules{false, false, false, false, false, false, false, false};
        }
        if (trial % 3 == 2) {
            env.options.threads = 3;
            env.options.parallel_min_vertices = 0;
            env.options.hand_over_every_node = true;
        }
        const bool names_move = trial % 4 >= 2;
        const int n = 8 + trial % 15;
        csr_graph g = make_csr(n, random_edges(n, 15 + trial % 4 * 10, rng));
        std::vector<int> name(static_cast<std::size_t>(n));
        for (int v = 0; v < n; ++v)
            name[static_cast<std::size_t>(v)] = 3 * v + 1;
        cover_memory memory;
        memory.beyond = 3 * n + 1;
        for (int round = 0; g.size > 0; ++round) {
            const std::vector<vertex_mask> adj = neighbour_masks(g);
            const int alpha = brute_max_independent(adj, all_of(g.size));
            if (names_move)
                std::rotate(name.begin(), name.begin() + 1, name.end());
            for (int lower : {alpha - 1, alpha}) {
                if (lower < 0)
                    continue;
                SCOPED_TRACE("trial " + std::to_string(trial) + ", round " + std::to_string(round) + ", lower " +
                             std::to_string(lower));
                memory.names = name;
                exact_stats stats;
                std::vector<int> out;
                const int size = exact_maximum(g, lower, alpha, out, env, stats, &memory);
                add_stats(total, stats);
                if (lower == alpha) {
                    ASSERT_EQ(size, alpha);
                    ASSERT_TRUE(out.empty());
                    continue;
                }
                ASSERT_EQ(size, alpha);
                ASSERT_EQ(static_cast<int>(out.size()), alpha);
                for (int v : out)
                    for (int u : out)
                        ASSERT_FALSE(adj[static_cast<std::size_t>(v)] >> u & 1U);
            }
            drop_random_vertex(g, name, rng);
        }
    }
    EXPECT_GT(total.cover_prunes, 0) << total.cover_bounds << " tried, " << total.branch_nodes << " nodes";
}

} // namespace
