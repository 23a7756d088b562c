// The walk by clauses against brute force, on graphs built with a cover by
// cliques as large as their largest independent set (the shape the walk
// takes over), on graphs whose partition into cliques is a few cliques
// larger, and its refusal of graphs whose witness no cover matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "brute_force.h"
#include "cover_sat.h"
#include "cover_walk.h"
#include "graph_view.h"

namespace {

struct planted {
    int n = 0;
    std::vector<unsigned> row;             // adjacency bits
    std::vector<unsigned char> in_witness; // one vertex of each clique
};

// Cliques of 1 to 3 vertices covering 0..n-1, one member of each planted in
// the witness, and random edges that never join two witness vertices: the
// witness is then a largest independent set, and the cliques a cover of its
// size.
planted make_planted(std::mt19937 &rng, int n, double p)
{
    planted g{n, std::vector<unsigned>(static_cast<std::size_t>(n), 0),
              std::vector<unsigned char>(static_cast<std::size_t>(n), 0)};
    const auto join = [&](int a, int b) {
        g.row[static_cast<std::size_t>(a)] |= 1u << b;
        g.row[static_cast<std::size_t>(b)] |= 1u << a;
    };
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v)
        order[static_cast<std::size_t>(v)] = v;
    std::shuffle(order.begin(), order.end(), rng);
    for (std::size_t i = 0; i < order.size();) {
        const std::size_t size = std::min<std::size_t>(1 + rng() % 3, order.size() - i);
        g.in_witness[static_cast<std::size_t>(order[i + rng() % size])] = 1;
        for (std::size_t a = i; a < i + size; ++a)
            for (std::size_t b = a + 1; b < i + size; ++b)
                join(order[a], order[b]);
        i += size;
    }
    std::bernoulli_distribution edge(p);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (!(g.in_witness[static_cast<std::size_t>(a)] && g.in_witness[static_cast<std::size_t>(b)]) && edge(rng))
                join(a, b);
    return g;
}

csr_graph to_csr(const std::vector<unsigned> &row, int n)
{
    csr_graph c;
    c.size = n;
    c.start.assign(1, 0);
    for (int v = 0; v < n; ++v) {
        for (int u = 0; u < n; ++u)
            if (row[static_cast<std::size_t>(v)] >> u & 1)
                c.adj.push_back(u);
        c.start.push_back(static_cast<int>(c.adj.size()));
    }
    return c;
}

// The largest independent set within `within` (rows of n vertices).
int brute_alpha(const std::vector<unsigned> &row, int n, unsigned within)
{
    return brute_max_independent(std::vector<vertex_mask>(row.begin(), row.begin() + n), within);
}

// The connected components of the graph, each ascending.
std::vector<std::vector<int>> components(const csr_graph &g)
{
    std::vector<std::vector<int>> parts;
    std::vector<char> seen(static_cast<std::size_t>(g.size), 0);
    for (int s = 0; s < g.size; ++s) {
        if (seen[static_cast<std::size_t>(s)])
            continue;
        std::vector<int> part{s};
        seen[static_cast<std::size_t>(s)] = 1;
        for (std::size_t k = 0; k < part.size(); ++k)
            for (const int *u = g.begin(part[k]); u != g.end(part[k]); ++u)
                if (!seen[static_cast<std::size_t>(*u)]) {
                    seen[static_cast<std::size_t>(*u)] = 1;
                    part.push_back(*u);
                }
        std::sort(part.begin(), part.end());
        parts.push_back(part);
    }
    return parts;
}

// Decides every vertex of the walked graph (rows of n vertices) in order,
// each preference at random, against brute force: the preferred way exactly
// when a largest set of what is left allows it. A vertex next to a taken
// one is out without asking.
::testing::AssertionResult decides_as_largest_sets_allow(cover_walk &walk, const std::vector<unsigned> &row, int n,
                                                         std::mt19937 &rng)
{
    unsigned left = n == 32 ? ~0u : (1u << n) - 1;
    int target = brute_alpha(row, n, left);
    cover_walk_stats stats;
    for (int v = 0; v < n; ++v) {
        if (!(left >> v & 1))
            continue;
        const bool want_in = rng() % 2 != 0;
        const unsigned in_rest = left & ~(1u << v) & ~row[static_cast<std::size_t>(v)];
        const unsigned out_rest = left & ~(1u << v);
        const bool possible =
            want_in ? brute_alpha(row, n, in_rest) == target - 1 : brute_alpha(row, n, out_rest) == target;
        const bool in = walk.decide(v, want_in, stats);
        if ((in == want_in) != possible)
            return ::testing::AssertionFailure() << "vertex " << v << (want_in ? " wanted in" : " wanted out");
        left = in ? in_rest : out_rest;
        target -= in ? 1 : 0;
    }
    return ::testing::AssertionSuccess();
}

// Each question answered by the clause search alone, and by exchanges first
// where a short chain reaches an agreeing set.
class CoverWalkDecides : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Exchanges, CoverWalkDecides, ::testing::Values(-1, 1, 6));

TEST_P(CoverWalkDecides, AsTheLargestSetsAllow)
{
    const int exchanges = GetParam();
    std::mt19937 rng(5);
    const int rounds = 1500;
    int missed = 0, partitions = 0;
    for (int round = 0; round < rounds; ++round) {
        const int n = 1 + static_cast<int>(rng() % 16);
        const planted g = make_planted(rng, n, std::uniform_real_distribution<double>(0.05, 0.5)(rng));
        const csr_graph c = to_csr(g.row, n);
        // The cover is looked for heuristically; a graph where it is not found
        // goes to the reduction log in the tie-break, and is left out here.
        // Every question the exchanges don't settle on a window of one vertex
        // (set up again at every such question), of two, of the whole graph;
        // or first on the whole walk within one conflict.
        const int window = round % 4 == 0 ? 1 : round % 4 == 1 ? 2 : 256;
        cover_walk walk(c, exchanges, window, round % 4 == 3 ? 1 : 0);
        // Every other graph with a partition into cliques of the witness's
        // size hands it over as the cover, with no work left for the search
        // of one: the walk must take it as it stands.
        std::vector<int> clique_of;
        const bool given = round % 2 == 0 &&
            partition_into_cliques(c, 1 << 20, clique_of) == std::count(g.in_witness.begin(), g.in_witness.end(), 1);
        bool covered = true;
        for (const auto &part : components(c))
            covered =
                (given ? walk.try_add(part, g.in_witness, 0, &clique_of) : walk.try_add(part, g.in_witness, 1 << 20)) &&
                covered;
        if (given) {
            ++partitions;
            ASSERT_TRUE(covered) << "round " << round << ": a partition of the witness's size refused";
        }
        if (!covered) {
            ++missed;
            continue;
        }
        walk.start();
        ASSERT_TRUE(decides_as_largest_sets_allow(walk, g.row, n, rng)) << "round " << round;
    }
    // Covers exist on every graph here; the search misses only a few.
    EXPECT_LE(missed, rounds / 20);
    EXPECT_GT(partitions, rounds / 8);
}

// Graphs whose greedy partition into cliques has up to a few cliques more
// than their largest sets have members: planted covers with 5-cycles beside
// them (three cliques each, alpha 2) and a few random edges between. The
// witness is a largest set found by brute force; every component within the
// walk's limit must be taken over on the partition (no work is left for a
// cover around the witness), and the decisions must still be exact: the
// count of unmet cliques is then part of the clauses.
class CoverWalkWithCliquesUnmet : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(AtMost, CoverWalkWithCliquesUnmet, ::testing::Values(1, 3));

TEST_P(CoverWalkWithCliquesUnmet, DecidesAsTheLargestSetsAllow)
{
    const int most_unmet = GetParam();
    std::mt19937 rng(11);
    const int rounds = 1500;
    int unmet_walked = 0;
    for (int round = 0; round < rounds; ++round) {
        const int cycles = static_cast<int>(rng() % 3);
        const int rest = static_cast<int>(rng() % 9);
        const int n = rest + 5 * cycles;
        if (n == 0)
            continue;
        planted g = make_planted(rng, rest, std::uniform_real_distribution<double>(0.05, 0.5)(rng));
        g.n = n;
        g.row.resize(static_cast<std::size_t>(n), 0);
        const auto join = [&](int a, int b) {
            g.row[static_cast<std::size_t>(a)] |= 1u << b;
            g.row[static_cast<std::size_t>(b)] |= 1u << a;
        };
        for (int k = 0; k < cycles; ++k)
            for (int i = 0; i < 5; ++i)
                join(rest + 5 * k + i, rest + 5 * k + (i + 1) % 5);
        std::bernoulli_distribution cross(0.04);
        for (int a = 0; a < n; ++a)
            for (int b = std::max(a + 1, rest); b < n; ++b)
                if (!(g.row[static_cast<std::size_t>(a)] >> b & 1) && (a < rest || b >= a + 2) && cross(rng))
                    join(a, b);
        // A largest set, vertex by vertex.
        std::vector<unsigned char> witness(static_cast<std::size_t>(n), 0);
        unsigned left = (1u << n) - 1;
        for (int v = 0; v < n; ++v) {
            const unsigned in_rest = left & ~(1u << v) & ~g.row[static_cast<std::size_t>(v)];
            if ((left >> v & 1) && brute_alpha(g.row, n, in_rest) == brute_alpha(g.row, n, left) - 1) {
                witness[static_cast<std::size_t>(v)] = 1;
                left = in_rest;
            }
        }
        const csr_graph c = to_csr(g.row, n);
        std::vector<int> clique_of;
        partition_into_cliques(c, 1 << 20, clique_of);
        const int window = round % 4 == 0 ? 1 : round % 4 == 1 ? 2 : 256;
        cover_walk walk(c, round % 3 == 0 ? -1 : 6, window, round % 4 == 3 ? 1 : 0, most_unmet);
        bool covered = true;
        for (const auto &part : components(c)) {
            std::vector<int> classes;
            int members = 0;
            for (int v : part) {
                classes.push_back(clique_of[static_cast<std::size_t>(v)]);
                members += witness[static_cast<std::size_t>(v)];
            }
            std::sort(classes.begin(), classes.end());
            const int unmet = static_cast<int>(std::unique(classes.begin(), classes.end()) - classes.begin()) - members;
            const bool taken = walk.try_add(part, witness, 0, &clique_of);
            if (unmet <= most_unmet) {
                ASSERT_TRUE(taken) << "round " << round << ": a partition " << unmet << " cliques above refused";
            }
            unmet_walked += taken && unmet > 0;
            covered = covered && taken;
        }
        if (!covered)
            continue;
        walk.start();
        ASSERT_TRUE(decides_as_largest_sets_allow(walk, g.row, n, rng)) << "round " << round;
    }
    EXPECT_GT(unmet_walked, rounds / 4);
}

TEST(CoverWalk, RefusesAWitnessNoCoverMatches)
{
    // A 5-cycle: its largest sets have 2 members, and no 2 cliques cover it.
    std::vector<unsigned> row(5, 0);
    for (int v = 0; v < 5; ++v) {
        row[static_cast<std::size_t>(v)] |= 1u << ((v + 1) % 5);
        row[static_cast<std::size_t>((v + 1) % 5)] |= 1u << v;
    }
    const csr_graph c = to_csr(row, 5);
    cover_walk walk(c, 6, 256, 1000);
    EXPECT_FALSE(walk.try_add({0, 1, 2, 3, 4}, {1, 0, 1, 0, 0}, 1 << 20));
    EXPECT_FALSE(walk.manages(0));
}

} // namespace
