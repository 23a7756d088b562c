// The walk by clauses against brute force, on graphs built with a cover by
// cliques as large as their largest independent set (the shape the walk
// takes over), and its refusal of graphs whose witness no cover matches.
#include <gtest/gtest.h>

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
        // Decide every vertex in order, each preference at random; a vertex
        // next to a taken one is out without asking.
        unsigned left = n == 32 ? ~0u : (1u << n) - 1;
        int target = brute_alpha(g.row, n, left);
        cover_walk_stats stats;
        for (int v = 0; v < n; ++v) {
            if (!(left >> v & 1))
                continue;
            const bool want_in = rng() % 2 != 0;
            const unsigned in_rest = left & ~(1u << v) & ~g.row[static_cast<std::size_t>(v)];
            const unsigned out_rest = left & ~(1u << v);
            const bool possible =
                want_in ? brute_alpha(g.row, n, in_rest) == target - 1 : brute_alpha(g.row, n, out_rest) == target;
            const bool in = walk.decide(v, want_in, stats);
            ASSERT_EQ(in == want_in, possible) << "round " << round << " vertex " << v;
            left = in ? in_rest : out_rest;
            target -= in ? 1 : 0;
        }
    }
    // Covers exist on every graph here; the search misses only a few.
    EXPECT_LE(missed, rounds / 20);
    EXPECT_GT(partitions, rounds / 8);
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
