// Tests of the engine against the references its tests share
// (engine_checks.h): a literal walk through the enumeration order for small
// graphs, and the brute-force largest set (brute_force.h) on mid-sized ones.
// Every check runs under each engine setup of engine_setups.h, one test per
// setup, so that every path -- the dense search's own tie-break, the sparse
// tie-break, each reduction alone and all together, the matching for
// bipartite parts, the threads -- meets the same references, and a failure
// names its setup.
#include "brute_force.h"
#include "engine_checks.h"
#include "graph_view.h"
#include "test_graphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The setups every check below runs under (engine_setups.h).
const std::vector<engine_setup> &setups()
{
    static const std::vector<engine_setup> chosen = engine_setups_for(use_engine_tests);
    return chosen;
}

// The tests that run once per setup, the setup their parameter.
class EngineFirstMetUnder : public testing::TestWithParam<engine_setup> {};

std::string setup_name(const testing::TestParamInfo<engine_setup> &info) { return info.param.name; }

// ---- The claim the search's tie-break rests on ---------------------------

TEST(EnumerationOrder, ListsTheSubsetsOfThreeNodesAsDefined)
{
    const std::vector<std::uint32_t> expected = {0b100, 0b101, 0b111, 0b110, 0b010, 0b011, 0b001};
    for (std::uint32_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(enumerated(3, i), expected[i]);
}

TEST(EnumerationOrder, MeetsEverySetAtTheInverseGrayPosition)
{
    for (int n = 1; n <= 12; ++n)
        for (std::uint32_t i = 0; i + 1 < (std::uint32_t{1} << n); ++i)
            ASSERT_EQ(inverse_gray(n, enumerated(n, i)), (std::uint32_t{1} << n) - 1 - i)
                << "n = " << n << ", test " << i;
}

TEST(EnumerationOrder, NodeByNodeParityRuleMatchesThePositions)
{
    for (int n = 1; n <= 7; ++n) {
        std::uint32_t total = (std::uint32_t{1} << n) - 1;
        for (std::uint32_t i = 0; i < total; ++i)
            for (std::uint32_t j = 0; j < total; ++j) {
                if (i == j)
                    continue;
                ASSERT_EQ(parity_rule_before(n, enumerated(n, i), enumerated(n, j)), i < j)
                    << "n = " << n << ", tests " << i << " and " << j;
            }
    }
}

// The depth-first walk that tries "include" first at even parity and
// "exclude" first at odd parity lists the non-empty sets in enumeration order.
void parity_walk(int n, int k, std::uint32_t s, int size, std::vector<std::uint32_t> &out)
{
    if (k > n) {
        if (s)
            out.push_back(s);
        return;
    }
    bool include_first = size % 2 == 0;
    for (int pass = 0; pass < 2; ++pass) {
        bool include = (pass == 0) == include_first;
        if (include)
            parity_walk(n, k + 1, s | bit_of(n, k), size + 1, out);
        else
            parity_walk(n, k + 1, s, size, out);
    }
}

TEST(EnumerationOrder, ParityWalkMeetsTheSetsInEnumerationOrder)
{
    for (int n = 1; n <= 12; ++n) {
        std::vector<std::uint32_t> walk;
        parity_walk(n, 1, 0, 0, walk);
        ASSERT_EQ(walk.size(), (std::size_t{1} << n) - 1);
        for (std::uint32_t i = 0; i < walk.size(); ++i)
            ASSERT_EQ(walk[i], enumerated(n, i)) << "n = " << n << ", test " << i;
    }
}

// ---- Fixed graphs with known answers -------------------------------------

struct known_case {
    const char *name;
    int n;
    edge_pairs edges;
    std::vector<std::vector<int>> classes; // the greedy classes, node numbers ascending
};

TEST(EngineFirstMet, KnownGraphs)
{
    // Expected classes worked out by hand with the parity rule. In C5, node 1
    // is taken (even parity prefers "include"); then odd parity prefers
    // leaving out nodes 2 and 3, and node 4 completes a pair: {1, 4}.
    const std::vector<known_case> cases = {
        {"single node", 1, {}, {{1}}},
        {"edgeless", 4, {}, {{1, 2, 3, 4}}},
        {"one edge", 2, {{1, 2}}, {{1}, {2}}},
        {"triangle", 3, complete(3), {{1}, {2}, {3}}},
        {"K5", 5, complete(5), {{1}, {2}, {3}, {4}, {5}}},
        {"C5", 5, cycle(5), {{1, 4}, {2, 5}, {3}}},
        {"path 1-2-3-4", 4, {{1, 2}, {2, 3}, {3, 4}}, {{1, 4}, {2}, {3}}},
        {"star centred at 1", 4, {{1, 2}, {1, 3}, {1, 4}}, {{2, 3, 4}, {1}}},
        {"K2,3 with sides {1,2} {3,4,5}", 5, {{1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}}, {{3, 4, 5}, {1, 2}}},
        {"duplicate edges in both orientations", 3, {{1, 2}, {2, 1}, {1, 2}, {3, 2}}, {{1, 3}, {2}}},
    };
    for (const known_case &c : cases) {
        SCOPED_TRACE(c.name);
        graph_fixture f(c.n, c.edges);
        ASSERT_NE(f.g, nullptr);
        auto classes = greedy_classes(f, std::vector<unsigned char>(c.n, 0));
        std::vector<std::vector<int>> got;
        for (const auto &cl : classes) {
            std::vector<int> nodes;
            for (int k = 1; k <= c.n; ++k)
                if (cl[k - 1])
                    nodes.push_back(k);
            got.push_back(nodes);
        }
        EXPECT_EQ(got, c.classes);
    }
}

TEST(EngineFirstMet, NoCandidatesGivesZeroAndAnEmptySet)
{
    graph_fixture f(3, {{1, 2}});
    std::vector<unsigned char> excluded(3, 1), chosen(3, 9);
    EXPECT_EQ(engine_first_met(f.g, excluded.data(), 3, chosen.data()), 0);
    EXPECT_EQ(chosen, std::vector<unsigned char>(3, 0));
}

TEST(EngineCreate, RejectsAnEmptyGraph) { EXPECT_EQ(engine_create(0, nullptr), nullptr); }

// ---- Differential test against the enumeration ---------------------------

TEST_P(EngineFirstMetUnder, MatchesTheEnumerationOnRandomGraphs)
{
    std::mt19937 rng(20240611);
    const int graphs = 2400;
    for (int gi = 0; gi < graphs; ++gi) {
        // Mostly small graphs, every eighth one large, so the literal
        // enumeration stays affordable.
        int n = gi % 8 == 7 ? 15 + static_cast<int>(rng() % 4) : 1 + static_cast<int>(rng() % 14);
        double density = 0.05 + 0.9 * (rng() % 1000) / 999.0;
        // 0: no edges, 1: isolated nodes, 2: excluded set, 3: sparse (a few
        // neighbours per node, where the search's matching bound works).
        int kind = static_cast<int>(rng() % 7);
        if (kind == 3)
            density = (1.5 + (rng() % 100) / 40.0) / n;
        std::vector<unsigned char> isolated(n, 0), excluded(n, 0);
        if (kind == 1)
            for (int k = 0; k < n; ++k)
                isolated[k] = rng() % 4 == 0;
        if (kind == 2)
            for (int k = 0; k < n; ++k)
                excluded[k] = rng() % 3 == 0;
        edge_pairs edges;
        if (kind != 0)
            for (int a = 1; a <= n; ++a)
                for (int b = a + 1; b <= n; ++b)
                    if (!isolated[a - 1] && !isolated[b - 1] &&
                        std::uniform_real_distribution<double>(0, 1)(rng) < density)
                        edges.push_back(rng() % 2 ? std::make_pair(a, b) : std::make_pair(b, a));
        std::shuffle(edges.begin(), edges.end(), rng);

        check_against_enumeration(n, edges, excluded, GetParam());
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Regular and row-numbered graphs take the search's other vertex order and
// its tight-cover propagation; sparse ones its matching bound and components.
TEST_P(EngineFirstMetUnder, MatchesTheEnumerationOnStructuredGraphs)
{
    edge_pairs petersen = {{1, 2}, {2, 3},  {3, 4}, {4, 5},  {5, 1},  {1, 6}, {2, 7}, {3, 8},
                           {4, 9}, {5, 10}, {6, 8}, {8, 10}, {10, 7}, {7, 9}, {9, 6}};
    edge_pairs k89;
    for (int a = 1; a <= 8; ++a)
        for (int b = 9; b <= 17; ++b)
            k89.push_back({a, b});
    edge_pairs triangles_and_path = {{1, 5},  {5, 9}, {9, 1},  {2, 6},   {6, 10},
                                     {10, 2}, {3, 7}, {7, 11}, {11, 12}, {12, 4}};
    int formula_nodes = 0;
    const struct {
        const char *name;
        int n;
        edge_pairs edges;
    } cases[] = {
        {"rook 4x4", 16, rook(4, 4)},
        {"rook 3x6", 18, rook(3, 6)},
        {"queens 4x4", 16, queens(4)},
        {"grid 4x4", 16, grid(4, 4)},
        {"grid 3x6", 18, grid(3, 6)},
        {"C17", 17, cycle(17)},
        {"Petersen", 10, petersen},
        {"K8,9", 17, k89},
        {"two triangles and a path", 12, triangles_and_path},
        // The graphs of a satisfiable and an unsatisfiable formula, whose
        // partitions into cliques are tight and one too many.
        {"formula x|y, -x|y, x|-y", 12, satisfiability_graph({2, {{0, 2}, {1, 2}, {0, 3}}}, &formula_nodes)},
        {"formula x|y, -x|y, x|-y, -x|-y", 12,
         satisfiability_graph({2, {{0, 2}, {1, 2}, {0, 3}, {1, 3}}}, &formula_nodes)},
        {"formula of 3 variables and 4 clauses", 16,
         satisfiability_graph({3, {{0, 2, 4}, {1, 3}, {1, 5}, {3, 5, 0}}}, &formula_nodes)},
        // Found by the fuzz target: its size search lists one branch at
        // the root (WorkSharing.NothingIsLostWhereTheRootHasOneBranch).
        {"one branch at the root", 14, {{1, 2},  {2, 3},   {3, 4},   {5, 9},  {5, 6},  {6, 7}, {3, 8},  {8, 9},
                                        {9, 10}, {10, 11}, {11, 12}, {4, 12}, {1, 8},  {3, 5}, {2, 4},  {3, 6},
                                        {4, 5},  {4, 7},   {4, 11},  {5, 8},  {5, 12}, {6, 9}, {6, 13}, {4, 8},
                                        {7, 10}, {7, 14},  {8, 13},  {3, 14}, {1, 9}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        check_against_enumeration(c.n, c.edges, std::vector<unsigned char>(c.n, 0), GetParam());
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// ---- Mid-sized graphs: maximum size against brute force ----------------

// Runs the whole greedy loop under one setup; every class must be an
// independent set of uncoloured nodes of the maximum size (n <= 64).
void check_maximum(int n, const edge_pairs &edges, const engine_setup &setup)
{
    const std::vector<vertex_mask> adj = neighbour_masks(n, edges);
    graph_fixture f(n, edges, setup.options);
    ASSERT_NE(f.g, nullptr);
    std::vector<unsigned char> excluded(n, 0);
    vertex_mask uncoloured = all_of(n);
    int limit = n;
    while (uncoloured) {
        std::vector<unsigned char> chosen(n, 0);
        int size = engine_first_met(f.g, excluded.data(), limit, chosen.data());
        vertex_mask s = 0;
        for (int k = 0; k < n; ++k)
            if (chosen[k])
                s |= vertex_mask{1} << k;
        ASSERT_EQ(size, std::popcount(s));
        ASSERT_EQ(s & ~uncoloured, 0u) << describe(n, edges, excluded);
        for (int k = 0; k < n; ++k) {
            if (s >> k & 1) {
                ASSERT_EQ(adj[k] & s, 0u) << describe(n, edges, excluded);
            }
        }
        ASSERT_EQ(size, brute_max_independent(adj, uncoloured)) << describe(n, edges, excluded);
        uncoloured &= ~s;
        for (int k = 0; k < n; ++k)
            if (chosen[k])
                excluded[k] = 1;
        limit = size;
    }
}

TEST_P(EngineFirstMetUnder, ClassesAreMaximumOnMidSizedGraphs)
{
    std::mt19937 rng(77);
    for (int gi = 0; gi < 160; ++gi) {
        // Every other graph is sparse enough to fall apart into components,
        // and may be larger because the reference handles it quickly.
        const bool sparse = gi % 2 == 1;
        int n = sparse ? 30 + static_cast<int>(rng() % 25) : 25 + static_cast<int>(rng() % 6);
        double density = sparse ? (2.0 + (rng() % 100) / 25.0) / n : 0.08 + 0.5 * (rng() % 100) / 99.0;
        // Every third graph is a union of blocks on shuffled node numbers,
        // so the search splits it into components that need branching.
        std::vector<int> block(n, 0), label(n);
        if (gi % 3 == 2) {
            for (int k = 0; k < n; ++k)
                block[k] = static_cast<int>(rng() % 4);
            density = 0.2 + 0.3 * (rng() % 100) / 99.0;
        }
        for (int k = 0; k < n; ++k)
            label[k] = k + 1;
        std::shuffle(label.begin(), label.end(), rng);
        edge_pairs edges;
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                if (block[a] == block[b] && std::uniform_real_distribution<double>(0, 1)(rng) < density)
                    edges.push_back({label[a], label[b]});
        check_maximum(n, edges, GetParam());
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // The graphs of random formulas of 2- and 3-literal clauses (as the PACE
    // graphs of SAT instances), satisfiable and not: the first class's
    // kernel is bounded exactly by a partition into cliques when they are.
    for (int fi = 0; fi < 16; ++fi) {
        const cnf_formula formula = random_formula(5 + fi % 3, 6 + static_cast<int>(rng() % 20), 2, rng);
        int n = 0;
        const edge_pairs edges = satisfiability_graph(formula, &n);
        if (n > 64)
            continue;
        check_maximum(n, edges, GetParam());
        if (::testing::Test::HasFatalFailure())
            return;
    }
    const struct {
        const char *name;
        int n;
        edge_pairs edges;
    } cases[] = {
        {"queens 6x6", 36, queens(6)}, {"queens 7x7", 49, queens(7)}, {"rook 5x7", 35, rook(5, 7)},
        {"grid 6x6", 36, grid(6, 6)},  {"C31", 31, cycle(31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        check_maximum(c.n, c.edges, GetParam());
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// No node of these can be taken by a degree-0/1 reduction, and the greedy
// clique cover is a poor matching, so the search's augmenting paths matter.
TEST_P(EngineFirstMetUnder, RegularSparseGraphsAreMaximumAndMatchTheEnumeration)
{
    std::mt19937 rng(99);
    for (int gi = 0; gi < 60; ++gi) {
        const bool cubic = gi % 2 == 1;
        int n = cubic ? 2 * (10 + static_cast<int>(rng() % 11)) : 20 + static_cast<int>(rng() % 41);
        check_maximum(n, random_regular(n, cubic ? 3 : 2, rng), GetParam());
        if (::testing::Test::HasFatalFailure())
            return;
    }
    for (int gi = 0; gi < 40; ++gi) {
        const bool cubic = gi % 2 == 1;
        int n = cubic ? 2 * (5 + static_cast<int>(rng() % 5)) : 10 + static_cast<int>(rng() % 9);
        check_against_enumeration(n, random_regular(n, cubic ? 3 : 2, rng), std::vector<unsigned char>(n, 0),
                                  GetParam());
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// ---- Larger graphs: the greedy loop yields a proper colouring -------------

TEST(EngineFirstMet, GreedyLoopColoursLargerGraphsProperly)
{
    std::mt19937 rng(4242);
    for (int gi = 0; gi < 12; ++gi) {
        int n = 60 + static_cast<int>(rng() % 141);
        // Dense graphs keep the classes small; sparse ones are split into
        // many components and exercise the reductions.
        double density = gi % 3 == 0 ? 0.5 : gi % 3 == 1 ? 0.2 : 3.0 / n;
        edge_pairs edges;
        std::vector<std::vector<int>> nb(n + 1);
        for (int a = 1; a <= n; ++a)
            for (int b = a + 1; b <= n; ++b)
                if (std::uniform_real_distribution<double>(0, 1)(rng) < density) {
                    edges.push_back({a, b});
                    nb[a].push_back(b);
                    nb[b].push_back(a);
                }
        SCOPED_TRACE("graph " + std::to_string(gi) + ", n = " + std::to_string(n));
        const engine_setup &setup = setups()[static_cast<std::size_t>(gi) % setups().size()];
        SCOPED_TRACE(setup.name);
        graph_fixture f(n, edges, setup.options);
        ASSERT_NE(f.g, nullptr);
        int failure = 0;
        auto classes = greedy_classes(f, std::vector<unsigned char>(n, 0), &failure);
        ASSERT_EQ(failure, 0);
        std::vector<int> colour(n + 1, 0);
        int previous = n;
        for (std::size_t c = 0; c < classes.size(); ++c) {
            int size = 0;
            for (int k = 1; k <= n; ++k)
                if (classes[c][k - 1]) {
                    ASSERT_EQ(colour[k], 0) << "node " << k << " coloured twice";
                    colour[k] = static_cast<int>(c) + 1;
                    ++size;
                }
            ASSERT_LE(size, previous) << "class " << c + 1 << " grew";
            previous = size;
        }
        for (int k = 1; k <= n; ++k) {
            ASSERT_NE(colour[k], 0) << "node " << k << " uncoloured";
            for (int u : nb[k])
                ASSERT_NE(colour[k], colour[u]) << "edge " << k << "-" << u;
        }
    }
}

// ---- Many threads, many runs: the same classes every time ----------------

// A graph whose classes need real searching (a union of dense random blocks
// joined by sparse edges), coloured again and again on 8 threads -- more
// than this machine's cores, so the threads interleave differently each
// time -- must give the single-threaded classes on every run.
class EngineThreads : public testing::TestWithParam<engine_setup> {};

TEST_P(EngineThreads, ManyRunsOnManyThreadsGiveTheSameClasses)
{
    std::mt19937 rng(8080);
    const int n = 110;
    edge_pairs edges;
    for (int a = 1; a <= n; ++a)
        for (int b = a + 1; b <= n; ++b) {
            const bool same_block = (a - 1) / 22 == (b - 1) / 22;
            if (std::uniform_real_distribution<double>(0, 1)(rng) < (same_block ? 0.35 : 0.04))
                edges.push_back({a, b});
        }
    std::vector<std::vector<unsigned char>> single;
    {
        graph_fixture f(n, edges);
        ASSERT_NE(f.g, nullptr);
        single = greedy_classes(f, std::vector<unsigned char>(n, 0));
    }
    ASSERT_FALSE(single.empty());
    for (int run = 0; run < 25; ++run) {
        graph_fixture f(n, edges, GetParam().options);
        ASSERT_NE(f.g, nullptr);
        ASSERT_EQ(greedy_classes(f, std::vector<unsigned char>(n, 0)), single) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, EngineFirstMetUnder, testing::ValuesIn(setups()), setup_name);
INSTANTIATE_TEST_SUITE_P(Setups, EngineThreads, testing::ValuesIn(engine_setups_for(use_many_threads)), setup_name);

} // namespace
