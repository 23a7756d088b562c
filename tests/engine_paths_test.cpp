// Tests that ask for one path of the engine: the exact solver's contract,
// asked directly for every lower bound on one thread and on two, and
// routings forced on small graphs, each checked to have been reached and
// its classes against the enumeration (engine_checks.h). The differential
// tests of engine_test.cpp run every setup on more graphs; these make sure
// the paths they rely on are taken at all.
#include "brute_force.h"
#include "engine_checks.h"
#include "exact_answer.h"
#include "graph_view.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- Exact size questions, asked directly --------------------------------

// Asks the exact solver about a graph of n <= 63 nodes for every `lower`
// from -1 to the maximum, with and without an early stop. Its contract: a
// return above lower is the maximum (or stop_at) and comes with an
// independent set of that size; a return of lower means nothing larger
// exists, and comes with nothing.
void check_exact_contract(int n, const edge_pairs &edges, const engine_options &options)
{
    const std::vector<vertex_mask> adj = neighbour_masks(n, edges);
    const int alpha = brute_max_independent(adj, all_of(n));
    const csr_graph g = make_csr(n, edges);
    for (int lower = -1; lower <= alpha; ++lower)
        for (int stop_at : {0, alpha}) {
            SCOPED_TRACE(describe(n, edges, std::vector<unsigned char>(n, 0)) + " lower " + std::to_string(lower) +
                         " stop_at " + std::to_string(stop_at));
            exact_stats stats;
            search_env env;
            env.options = options;
            std::vector<int> out;
            const int size = exact_maximum(g, lower, stop_at, out, env, stats);
            check_exact_answer(adj, alpha, lower, size, out);
            if (::testing::Test::HasFatalFailure())
                return;
        }
}

// A graph where the maximum sets hold a hub h, and a greedy set falls short
// in a component of what taking h leaves: `copies` copies of a 6-node
// gadget whose greedy set (least degree first) has 2 nodes against 3, a
// path of `path` nodes, a clique Q of q nodes joined to every path node and
// to the first node of each copy, and h joined to Q alone. Taking a node of
// Q loses the path, so every maximum set holds h; taking h, or dropping all
// of Q, leaves the copies and the path as components, the path the largest.
// The nodes of Q have the largest degrees, so a parallel split's chain
// (7 nodes on two threads) stays inside Q when q >= 7.
edge_pairs hub_fixture(int copies, int path, int q)
{
    static const std::pair<int, int> gadget[] = {{0, 1}, {0, 2}, {0, 5}, {1, 5}, {2, 4}, {2, 5}, {3, 4}, {3, 5}};
    edge_pairs edges;
    for (int c = 0; c < copies; ++c)
        for (auto [a, b] : gadget)
            edges.push_back({6 * c + a + 1, 6 * c + b + 1});
    const int first_path = 6 * copies + 1, first_q = first_path + path, hub = first_q + q;
    for (int k = 0; k + 1 < path; ++k)
        edges.push_back({first_path + k, first_path + k + 1});
    for (int i = 0; i < q; ++i) {
        for (int j = i + 1; j < q; ++j)
            edges.push_back({first_q + i, first_q + j});
        for (int k = 0; k < path; ++k)
            edges.push_back({first_path + k, first_q + i});
        for (int c = 0; c < copies; ++c)
            edges.push_back({6 * c + 1, first_q + i});
        edges.push_back({first_q + i, hub});
    }
    return edges;
}

// The exact solver's tests, on one thread and on two.
class ExactMaximumOn : public testing::TestWithParam<int> {};

// The contract on random graphs and on hub graphs, with branching forced
// down to the last vertex. On two threads the first branch node solves its
// subtrees at once, sharing an incumbent that starts at lower: with lower
// just below the maximum, the subtree that holds the maximum sets must
// still find one, through every component split on its way, without taking
// a component's greedy set for its size.
TEST_P(ExactMaximumOn, HonoursItsContractForEveryLowerBound)
{
    std::mt19937 rng(4242);
    engine_options options = setup_options::on_threads(setup_options::branching(setup_options::base()), GetParam(), 0);
    options.branch_dense_vertices = 0;
    for (bool dynamic : {true, false}) {
        SCOPED_TRACE(dynamic ? "branch and reduce on one dynamic graph" : "older branching");
        options.branch_reduce = dynamic;
        for (int gi = 0; gi < 120; ++gi) {
            // Every other graph without reductions, and every other pair
            // without the matching for bipartite parts, so that branching
            // meets more components; average degrees 2 to 8.
            options.rules = gi % 2 == 0 ? reduction_rules{} : reduction_rules{false, false, false};
            options.bipartite = gi % 4 < 2;
            const int n = 24 + static_cast<int>(rng() % 36);
            const double density = (2.0 + (rng() % 100) / 16.0) / n;
            edge_pairs edges;
            for (int a = 1; a <= n; ++a)
                for (int b = a + 1; b <= n; ++b)
                    if (std::uniform_real_distribution<double>(0, 1)(rng) < density)
                        edges.push_back({a, b});
            check_exact_contract(n, edges, options);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        options.rules = reduction_rules{false, false, false};
        options.bipartite = false;
        for (int copies : {1, 2})
            for (int path : {8, 11, 14})
                for (int q : {2, 7, 10}) {
                    check_exact_contract(6 * copies + path + q + 1, hub_fixture(copies, path, q), options);
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ExactMaximumOn, testing::Values(1, 2), [](const testing::TestParamInfo<int> &info) {
    return info.param == 1 ? std::string("one_thread") : std::string("two_threads");
});

// A cubic graph leaves the reductions nothing at the top, so its class goes
// to the bitset search alone; a size search past its budget must then be
// taken over by the branch and reduce (not by the bitset search again),
// the class's tie-break go to the sparse engine, and the class still be
// the enumeration's.
TEST(EngineRouting, SparseSizeSearchOverBudgetGoesToTheBranchAndReduce)
{
    std::mt19937 rng(5);
    const int n = 20;
    const edge_pairs edges = random_regular(n, 3, rng);
    engine_options o = setup_options::base();
    o.dense_size_budget = 1;
    o.dense_vertices = 6;
    graph_fixture f(n, edges, o);
    ASSERT_NE(f.g, nullptr);
    std::vector<unsigned char> excluded(n, 0), chosen(n, 0);
    const int size = engine_first_met(f.g, excluded.data(), n, chosen.data());
    const engine_stats stats = engine_last_stats(f.g);
    EXPECT_GT(stats.sparse.exact.branch_nodes, 0);
    EXPECT_FALSE(stats.dense) << "the bitset tie-break's questions are as weak as the size search";
    const std::uint32_t want = enumeration_first_met(n, independence_table(n, adjacency_masks(n, edges)),
                                                     mask_of(n, excluded) ^ ((1u << n) - 1));
    EXPECT_EQ(mask_of(n, chosen), want);
    EXPECT_EQ(size, std::popcount(want));
}

// The tie-break's questions set aside reach both of their ends on small
// graphs, on one thread, beside the walk on two and by two searches beside
// it on four: answered no (the walk's decisions since kept) and answered yes
// (taken back, the vertex decided again), for both kinds of question (can
// the vertex stay out, can it join), with every class the enumeration's.
TEST(EngineSpeculation, QuestionsSetAsideAreKeptOrTakenBack)
{
    for (const char *name :
         {"sparse_questions_set_aside_answered_three_decisions_later", "sparse_questions_set_aside_on_2_threads",
          "sparse_questions_set_aside_on_4_threads_by_two_searches"}) {
        SCOPED_TRACE(name);
        const engine_setup *setup = engine_setup_named(name);
        ASSERT_NE(setup, nullptr);
        long long set_aside = 0, taken_back = 0, joins = 0, joins_taken_back = 0;
        against_enumeration_on_small_graphs(*setup, 300, 3141, [&](const engine_stats &stats) {
            set_aside += stats.sparse.speculations;
            taken_back += stats.sparse.speculations_undone;
            joins += stats.sparse.speculations_join;
            joins_taken_back += stats.sparse.speculations_join_undone;
        });
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_GT(taken_back, 0);
        EXPECT_GT(set_aside, 2 * taken_back);
        EXPECT_GT(joins_taken_back, 0);
        EXPECT_GT(taken_back, joins_taken_back) << "no question whether a vertex can stay out was taken back";
        EXPECT_GT(joins, joins_taken_back);
        EXPECT_GT(set_aside, joins) << "no question whether a vertex can stay out was set aside";
    }
}

// The walk by clauses takes loose components over on partitions with cliques
// unmet, and asks its questions there, on small random graphs: from the
// class's start, and once the log's questions have taken a search node each;
// every class stays the enumeration's (the differential tests run these
// setups on more).
TEST(EngineRouting, CoversWithCliquesUnmetAreWalked)
{
    // The questions that take search nodes are few on graphs this small:
    // the last setup gets more graphs.
    const struct {
        const char *name;
        int graphs;
    } cases[] = {{"sparse_cover_walk_on_every_loose_component_three_cliques_unmet_at_most", 200},
                 {"sparse_cover_walk_on_every_loose_component_three_cliques_unmet_at_most_windows_only", 200},
                 {"sparse_cover_walk_cliques_unmet_once_the_log_questions_take_a_node", 1500}};
    for (const auto &[name, graphs] : cases) {
        SCOPED_TRACE(name);
        const engine_setup *setup = engine_setup_named(name);
        ASSERT_NE(setup, nullptr);
        long long unmet = 0, questions = 0;
        against_enumeration_on_small_graphs(*setup, graphs, 2718, [&](const engine_stats &stats) {
            unmet += stats.sparse.cover.unmet_components;
            questions += stats.sparse.cover.unmet_components > 0 ? stats.sparse.cover.search.solves : 0;
        });
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_GT(unmet, 10);
        EXPECT_GT(questions, 10);
    }
}

} // namespace
