// The partition into cliques and the clause search's answer over it, against
// brute force: the partition is one (every class a clique, every vertex in
// one), and the search finds a set meeting every clique exactly when the
// largest set is that large -- on random graphs, and on the graphs of random
// formulas, where that happens exactly when the formula is satisfiable.
#include "brute_force.h"
#include "cover_sat.h"
#include "test_graphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Checks clique_of as a partition of g into `count` cliques.
void expect_partition(const csr_graph &g, const std::vector<int> &clique_of, int count)
{
    ASSERT_EQ(static_cast<int>(clique_of.size()), g.size);
    std::vector<int> members(static_cast<std::size_t>(count), 0);
    for (int v = 0; v < g.size; ++v) {
        const int c = clique_of[static_cast<std::size_t>(v)];
        ASSERT_TRUE(c >= 0 && c < count) << "vertex " << v;
        ++members[static_cast<std::size_t>(c)];
        for (int u = 0; u < v; ++u) {
            if (clique_of[static_cast<std::size_t>(u)] == c) {
                ASSERT_TRUE(std::binary_search(g.begin(v), g.end(v), u)) << u << " and " << v << " share a clique";
            }
        }
    }
    for (int c = 0; c < count; ++c)
        ASSERT_GT(members[static_cast<std::size_t>(c)], 0) << "clique " << c << " is empty";
}

// The search's answer over g's partition, all but `unmet` cliques to be
// met, checked: a model is an independent set of count - unmet vertices or
// more, ascending. Returns the answer.
clause_search::result checked_answer(const csr_graph &g, const std::vector<int> &clique_of, int count,
                                     const std::vector<int> &hint, int unmet = 0)
{
    std::vector<int> set;
    clause_search_stats stats;
    const clause_search::result r = cover_sat_set(g, clique_of, count, unmet, hint, -1, set, stats);
    EXPECT_NE(r, clause_search::undecided);
    if (r == clause_search::satisfiable) {
        if (unmet == 0) {
            EXPECT_EQ(static_cast<int>(set.size()), count);
        } else {
            EXPECT_GE(static_cast<int>(set.size()), count - unmet);
        }
        EXPECT_TRUE(std::is_sorted(set.begin(), set.end()));
        for (int v : set)
            for (int u : set)
                EXPECT_FALSE(std::binary_search(g.begin(v), g.end(v), u)) << u << " and " << v << " are adjacent";
    } else {
        EXPECT_TRUE(set.empty());
    }
    return r;
}

TEST(CoverSat, MeetsEveryCliqueExactlyWhenTheLargestSetIsThatLarge)
{
    std::mt19937 rng(41);
    int tight = 0, loose = 0;
    for (int round = 0; round < 3000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 18);
        const edge_pairs edges = random_edges(n, static_cast<int>(rng() % 70), rng);
        SCOPED_TRACE(describe_graph(n, edges));
        const csr_graph g = make_csr(n, edges);
        std::vector<int> clique_of;
        const int count = partition_into_cliques(g, 1 << 20, clique_of);
        ASSERT_GE(count, 1);
        expect_partition(g, clique_of, count);
        const int alpha = brute_max_independent(neighbour_masks(g), all_of(n));
        ASSERT_LE(alpha, count);
        std::vector<int> hint;
        for (int v = 0; v < n; ++v)
            if (rng() % 3 == 0)
                hint.push_back(v);
        const clause_search::result r = checked_answer(g, clique_of, count, hint);
        ASSERT_EQ(r == clause_search::satisfiable, alpha == count);
        (alpha == count ? tight : loose) += 1;
    }
    EXPECT_GT(tight, 100);
    EXPECT_GT(loose, 100);
}

// With cliques allowed unmet, the counter's cardinality: a set missing at
// most `unmet` cliques exists exactly when alpha >= count - unmet, for
// every limit from one to past the gap. A random graph's partition is
// seldom more than one above alpha, so beside it are up to three 5-cycles
// (3 cliques each, alpha 2), joined to it by a few random edges.
TEST(CoverSat, MeetsAllButUnmetCliquesExactlyWhenTheLargestSetIsThatLarge)
{
    std::mt19937 rng(44);
    int met = 0, refuted = 0, far = 0;
    for (int round = 0; round < 1500; ++round) {
        const int part = 1 + static_cast<int>(rng() % 8);
        const int cycles = static_cast<int>(rng() % 4);
        const int n = part + 5 * cycles;
        edge_pairs edges = random_edges(part, static_cast<int>(rng() % 80), rng);
        for (int c = 0; c < cycles; ++c) {
            const int first = part + 5 * c + 1;
            for (int i = 0; i < 5; ++i)
                edges.push_back({first + i, first + (i + 1) % 5});
            if (rng() % 2 == 0)
                edges.push_back({1 + static_cast<int>(rng() % static_cast<unsigned>(part)), first});
        }
        SCOPED_TRACE(describe_graph(n, edges));
        const csr_graph g = make_csr(n, edges);
        std::vector<int> clique_of;
        const int count = partition_into_cliques(g, 1 << 20, clique_of);
        const int alpha = brute_max_independent(neighbour_masks(g), all_of(n));
        far += count - alpha >= 3;
        for (int unmet = 1; unmet <= count - alpha + 1; ++unmet) {
            SCOPED_TRACE(unmet);
            const clause_search::result r = checked_answer(g, clique_of, count, {}, unmet);
            ASSERT_EQ(r == clause_search::satisfiable, alpha >= count - unmet);
            (r == clause_search::satisfiable ? met : refuted) += 1;
        }
    }
    EXPECT_GT(met, 1000);
    EXPECT_GT(refuted, 300);
    EXPECT_GT(far, 50);
}

// On the graph of a formula of clauses of two and three literals (as the
// PACE graphs') the partition nearly always finds the variables' edges and
// the clauses' cliques (its pairing is greedy, so now and then one more),
// and then the search's answer is the formula's: alpha is that many
// exactly when the formula is satisfiable.
TEST(CoverSat, DecidesTheGraphsOfFormulas)
{
    std::mt19937 rng(42);
    int satisfiable = 0, unsatisfiable = 0, rounds = 1500;
    for (int round = 0; round < rounds; ++round) {
        const int variables = 3 + static_cast<int>(rng() % 4);
        const cnf_formula f = random_formula(variables, 1 + static_cast<int>(rng() % (5 * variables)), 2, rng);
        int n = 0;
        const edge_pairs edges = satisfiability_graph(f, &n);
        SCOPED_TRACE(describe_graph(n, edges));
        const csr_graph g = make_csr(n, edges);
        std::vector<int> clique_of;
        const int count = partition_into_cliques(g, 1 << 20, clique_of);
        expect_partition(g, clique_of, count);
        const int cover = variables + static_cast<int>(f.clauses.size());
        ASSERT_GE(count, cover);
        bool holds = false;
        for (unsigned a = 0; a < (1u << variables) && !holds; ++a) {
            bool all = true;
            for (const auto &clause : f.clauses) {
                bool any = false;
                for (int lit : clause)
                    any = any || ((a >> (lit / 2) & 1) != 0) == (lit % 2 == 0);
                all = all && any;
            }
            holds = all;
        }
        if (count > cover) {
            ASSERT_EQ(checked_answer(g, clique_of, count, {}), clause_search::unsatisfiable);
            continue;
        }
        ASSERT_EQ(checked_answer(g, clique_of, count, {}) == clause_search::satisfiable, holds);
        (holds ? satisfiable : unsatisfiable) += 1;
    }
    EXPECT_GT(satisfiable, 100);
    EXPECT_GT(unsatisfiable, 100);
    EXPECT_GT(satisfiable + unsatisfiable, rounds * 9 / 10) << "tight partitions";
}

// The whole question, gate and all, on graphs of every density down to
// none (an edgeless graph's rows are empty, which the triangle sample must
// not step past): settled answers are alpha with a largest set, for the
// sample's gate on and off, for three limits of unmet cliques, and within
// one conflict.
TEST(CoverSat, SettledSizesAreTheLargestWithTheTriangleGateOnAndOff)
{
    std::mt19937 rng(43);
    int settled = 0;
    for (int variant = 0; variant < 8; ++variant) {
        const bool gated = variant % 2 == 0;
        engine_options options;
        options.cover_sat_min_vertices = 0;
        // Sizes asked downwards from the partition as far as the default's
        // cliques unmet, one, or none (every clique met, or no answer); and
        // as far as the default's within one conflict, where a give-up
        // must leave the question unsettled, not the greedy set largest.
        const int limit = variant / 2;
        options.class_sat_unmet = limit == 1 ? 1 : limit == 2 ? 0 : options.class_sat_unmet;
        if (limit == 3)
            options.class_sat_conflicts = 1;
        if (!gated) {
            options.class_sat_alone_percent = 100;
            options.class_sat_triangle_percent = 0;
        }
        for (int round = 0; round < 800; ++round) {
            // Within one conflict, graphs large enough to need more.
            const int n = limit == 3 ? 14 + static_cast<int>(rng() % 16) : 1 + static_cast<int>(rng() % 14);
            const int percent = round % 4 == 0 ? 0 : static_cast<int>(rng() % 80);
            const edge_pairs edges = random_edges(n, percent, rng);
            SCOPED_TRACE(describe_graph(n, edges));
            const csr_graph g = make_csr(n, edges);
            std::vector<int> set;
            exact_stats stats;
            const int size = cover_sat_maximum(g, options, set, stats);
            if (size < 0) {
                EXPECT_TRUE(set.empty());
                continue;
            }
            ++settled;
            ASSERT_EQ(size, brute_max_independent(neighbour_masks(g), all_of(n)));
            ASSERT_EQ(static_cast<int>(set.size()), size);
            ASSERT_TRUE(std::is_sorted(set.begin(), set.end()));
            for (int v : set)
                for (int u : set)
                    ASSERT_FALSE(std::binary_search(g.begin(v), g.end(v), u)) << u << " and " << v << " are adjacent";
        }
    }
    EXPECT_GT(settled, 700);
}

// Past its work limit the partition gives up rather than run on.
TEST(CoverSat, PartitionGivesUpPastItsWorkLimit)
{
    const csr_graph g = make_csr(30, complete(30));
    std::vector<int> clique_of;
    EXPECT_EQ(partition_into_cliques(g, 100, clique_of), -1);
    EXPECT_EQ(partition_into_cliques(g, 1 << 20, clique_of), 1);
}

} // namespace
