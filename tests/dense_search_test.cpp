// The bitset search's parts, each against brute force (brute_force.h) on
// graphs small enough to know every largest set: the positions and rows
// (bit_rows.h), the clique cover (clique_cover.h), the MaxSAT filter
// (maxsat_filter.h), the crossing bound (crossing_bound.h), the search
// shared out among threads (work_sharing.h), and the tree estimate that
// weighs one order of the positions against another. The engine
// tests meet these parts only through whole answers, where a bound that is
// too low in one search node may still go unnoticed.
#include "bit_rows.h"
#include "brute_force.h"
#include "clique_cover.h"
#include "crossing_bound.h"
#include "dense_search.h"
#include "maxsat_filter.h"
#include "searcher.h"
#include "test_graphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

namespace {

// The rows as neighbour masks by position (at most 64 positions).
std::vector<vertex_mask> masks_of(const bit_rows &rows)
{
    std::vector<vertex_mask> adj;
    for (int i = 0; i < rows.size(); ++i)
        adj.push_back(rows.row(i)[0]);
    return adj;
}

vertex_mask bit(int v) { return vertex_mask{1} << v; }

// A random subset of the positions 0..m-1, each kept with `percent` per cent.
vertex_mask random_subset(int m, int percent, std::mt19937 &rng)
{
    vertex_mask p = 0;
    for (int v = 0; v < m; ++v)
        if (static_cast<int>(rng() % 100) < percent)
            p |= bit(v);
    return p;
}

// Random graphs of 1 to max_n vertices at every density, each with its rows
// in the search's positions; a few subsets of each, the whole graph first.
struct bounded_case {
    std::string name;
    csr_graph g;
    std::vector<vertex_mask> subsets;
};

std::vector<bounded_case> random_cases(int count, int max_n, std::mt19937 &rng)
{
    std::vector<bounded_case> cases;
    for (int i = 0; i < count; ++i) {
        const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(max_n));
        const int percent = 5 + static_cast<int>(rng() % 90);
        bounded_case c{"graph " + std::to_string(i) + ", n = " + std::to_string(n) + ", " + std::to_string(percent) +
                           " %",
                       make_csr(n, random_edges(n, percent, rng)),
                       {all_of(n)}};
        for (int k = 0; k < 4; ++k)
            c.subsets.push_back(random_subset(n, 30 + static_cast<int>(rng() % 70), rng));
        cases.push_back(std::move(c));
    }
    return cases;
}

// A graph in the search's positions (at most 64), as neighbour masks too,
// with a cover of its own and the cover's scratch. Built in place: the
// cover borrows the rows.
struct positioned {
    explicit positioned(const csr_graph &g, clique_order_rule rule = clique_order_rule::measured)
        : rows(bit_rows::for_search(g, rule)), adj(masks_of(rows)), cover(rows),
          u(static_cast<std::size_t>(rows.words())), q(u.size()), order(static_cast<std::size_t>(rows.size())),
          colour(order.size())
    {}
    positioned(const positioned &) = delete;
    positioned &operator=(const positioned &) = delete;

    int bound(vertex_mask p) { return cover_bound(rows, &p, u.data(), q.data()); }
    cover_result partition(const vertex_mask &p, int kmin)
    {
        return cover.partition(&p, kmin, order.data(), colour.data(), u.data(), q.data());
    }

    const bit_rows rows;
    const std::vector<vertex_mask> adj;
    clique_cover cover;
    std::vector<bit_word> u, q;
    std::vector<int> order, colour; // the last partition's branching list
};

// The positions and rows of graphs with every order the rules give: random
// graphs, and planted cliques joined by random edges (where the measured
// rule may go clique by clique too).
TEST(BitRows, PositionsArePermutationsAndRowsAreTheGraph)
{
    std::mt19937 rng(2027);
    std::vector<std::pair<int, edge_pairs>> graphs;
    for (int i = 0; i < 40; ++i) {
        const int n = static_cast<int>(rng() % 90);
        graphs.emplace_back(n, random_edges(n, 3 + static_cast<int>(rng() % 60), rng));
    }
    edge_pairs planted;
    for (int c = 0; c < 30; ++c)
        for (auto e : complete(5, 5 * c + 1))
            planted.push_back(e);
    for (auto e : random_edges(150, 2, rng))
        planted.push_back(e);
    graphs.emplace_back(150, planted);
    for (clique_order_rule rule : {clique_order_rule::never, clique_order_rule::measured, clique_order_rule::always})
        for (const auto &[n, edges] : graphs) {
            SCOPED_TRACE(describe_graph(n, edges) + ", rule " + std::to_string(static_cast<int>(rule)));
            const csr_graph g = make_csr(n, edges);
            const bit_rows rows = bit_rows::for_search(g, rule);
            ASSERT_EQ(rows.size(), n);
            std::vector<int> nodes;
            for (int i = 0; i < n; ++i) {
                nodes.push_back(rows.node_of(i));
                ASSERT_EQ(rows.pos_of(rows.node_of(i)), i);
            }
            std::sort(nodes.begin(), nodes.end());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(nodes[static_cast<std::size_t>(i)], i);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const int a = rows.node_of(i), b = rows.node_of(j);
                    ASSERT_EQ(bits_test(rows.row(i), j), std::binary_search(g.begin(a), g.end(a), b))
                        << "positions " << i << ", " << j;
                }
        }
}

// Every bound the cover gives holds: the quick one and the improved count
// over the candidates, and, for every kmin, the branching list's promise
// that the vertices never branched on, with those listed up to index i,
// hold no independent set of more than colour[i] members -- and none of more
// than kmin - 1 without them. The classes kept for the MaxSAT filter are
// cliques that cover exactly the vertices not listed.
TEST(CliqueCover, NeverBelowTheLargestSetItBounds)
{
    std::mt19937 rng(2028);
    for (const bounded_case &c : random_cases(250, 40, rng)) {
        SCOPED_TRACE(c.name);
        positioned s(c.g);
        const std::vector<vertex_mask> &adj = s.adj;
        for (const vertex_mask p : c.subsets) {
            const int alpha = brute_max_independent(adj, p);
            ASSERT_GE(s.bound(p), alpha);
            ASSERT_GE(s.cover.count(&p, s.u.data(), s.q.data()), alpha);
            for (int kmin = 1; kmin <= alpha + 2; ++kmin) {
                const cover_result r = s.partition(p, kmin);
                if (r.forced >= 0)
                    continue;
                vertex_mask listed = 0;
                for (int i = 0; i < r.listed; ++i) {
                    const int v = s.order[static_cast<std::size_t>(i)];
                    ASSERT_TRUE(p & bit(v));
                    ASSERT_FALSE(listed & bit(v)) << "listed twice";
                    listed |= bit(v);
                }
                const vertex_mask unlisted = p & ~listed;
                ASSERT_LE(brute_max_independent(adj, unlisted), kmin - 1) << "kmin " << kmin;
                vertex_mask prefix = unlisted;
                for (int i = 0; i < r.listed; ++i) {
                    prefix |= bit(s.order[static_cast<std::size_t>(i)]);
                    ASSERT_LE(brute_max_independent(adj, prefix), s.colour[static_cast<std::size_t>(i)])
                        << "kmin " << kmin << ", index " << i;
                }
                if (r.low_classes == nullptr)
                    continue;
                vertex_mask covered = 0;
                for (int k = 0; k + 1 < kmin; ++k) {
                    const vertex_mask cls = r.low_classes[static_cast<std::size_t>(k) * s.rows.words()];
                    ASSERT_EQ(covered & cls, 0u) << "class " << k + 1 << " overlaps another";
                    for (vertex_mask rest = cls; rest != 0; rest &= rest - 1)
                        ASSERT_EQ(cls & ~bit(std::countr_zero(rest)) & ~adj[std::countr_zero(rest)], 0u)
                            << "class " << k + 1 << " is no clique";
                    covered |= cls;
                }
                ASSERT_EQ(covered, unlisted);
            }
        }
    }
}

// A cover that is tight (as many classes as members wanted, kmin) forces
// the vertex of a one-vertex class: every set of kmin members holds it.
TEST(CliqueCover, AForcedVertexIsInEveryImprovingSet)
{
    std::mt19937 rng(2029);
    int forced = 0;
    for (const bounded_case &c : random_cases(250, 40, rng)) {
        SCOPED_TRACE(c.name);
        positioned s(c.g);
        for (const vertex_mask p : c.subsets) {
            const int classes = s.bound(p);
            for (int kmin = 1; kmin <= classes; ++kmin) {
                const cover_result r = s.partition(p, kmin);
                if (r.forced < 0)
                    continue;
                ++forced;
                ASSERT_TRUE(p & bit(r.forced));
                ASSERT_EQ(r.listed, 0);
                ASSERT_LE(brute_max_independent(s.adj, p & ~bit(r.forced)), kmin - 1)
                    << "kmin " << kmin << ": a set of kmin members without the forced vertex " << r.forced;
            }
        }
    }
    EXPECT_GT(forced, 100) << "the cases must hold tight covers";
}

// The filter may drop a branching vertex only where every set of kmin
// members it is in also holds a vertex still branched on: whatever it
// drops, the vertices never branched on hold no set of kmin members, and
// with those kept up to index i none of more than colour[i]. Brute force on
// graphs of up to 16 vertices, with the walk up the classes (incremental)
// and without.
TEST(MaxsatFilter, KeepsABranchingVertexOfEveryImprovingSet)
{
    std::mt19937 rng(2030);
    int dropped = 0;
    for (const bounded_case &c : random_cases(600, 16, rng)) {
        SCOPED_TRACE(c.name);
        positioned s(c.g);
        const std::vector<vertex_mask> &adj = s.adj;
        maxsat_filter filter(s.rows);
        for (const vertex_mask p : c.subsets)
            for (bool incremental : {false, true})
                for (int kmin = 2; kmin <= std::popcount(p); ++kmin) {
                    const cover_result r = s.partition(p, kmin);
                    if (r.low_classes == nullptr)
                        continue;
                    const int len =
                        filter.filter(r.low_classes, kmin, s.order.data(), s.colour.data(), r.listed, incremental);
                    ASSERT_LE(len, r.listed);
                    dropped += r.listed - len;
                    vertex_mask kept = 0;
                    for (int i = 0; i < len; ++i)
                        kept |= bit(s.order[static_cast<std::size_t>(i)]);
                    ASSERT_EQ(kept & ~p, 0u);
                    vertex_mask never_branched = p & ~kept;
                    ASSERT_LE(brute_max_independent(adj, never_branched), kmin - 1)
                        << "kmin " << kmin << (incremental ? ", incremental" : "");
                    for (int i = 0; i < len; ++i) {
                        never_branched |= bit(s.order[static_cast<std::size_t>(i)]);
                        ASSERT_LE(brute_max_independent(adj, never_branched), s.colour[static_cast<std::size_t>(i)])
                            << "kmin " << kmin << ", index " << i << (incremental ? ", incremental" : "");
                    }
                }
    }
    EXPECT_GT(dropped, 100) << "the cases must make the filter drop vertices";
}

// On rook's graphs the rows and the columns are the two partitions, and the
// bound is a maximum matching between them: exactly the largest set of any
// subset of the cells, which its matched vertices then are.
TEST(CrossingBound, ExactOnRookGraphs)
{
    std::mt19937 rng(2031);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c) {
            SCOPED_TRACE(std::to_string(r) + " x " + std::to_string(c));
            const positioned s(make_csr(r * c, rook(r, c)), clique_order_rule::never);
            const std::vector<vertex_mask> &adj = s.adj;
            crossing_bound crossing(s.rows);
            for (int k = 0; k < 60; ++k) {
                const vertex_mask p = k == 0 ? all_of(r * c) : random_subset(r * c, 20 + k, rng);
                std::vector<int> matched;
                const int bound = crossing.bound(&p, matched);
                ASSERT_EQ(bound, brute_max_independent(adj, p)) << "cells " << p;
                ASSERT_EQ(static_cast<int>(matched.size()), bound);
                vertex_mask set = 0;
                for (int v : matched) {
                    ASSERT_TRUE(p & bit(v));
                    ASSERT_EQ(adj[static_cast<std::size_t>(v)] & set, 0u) << "matched vertices adjacent";
                    set |= bit(v);
                }
            }
        }
}

// Elsewhere it is a bound, never below the largest set.
TEST(CrossingBound, NeverBelowTheLargestSet)
{
    std::mt19937 rng(2032);
    for (const bounded_case &c : random_cases(200, 40, rng)) {
        SCOPED_TRACE(c.name);
        const positioned s(c.g);
        crossing_bound crossing(s.rows);
        for (const vertex_mask p : c.subsets) {
            std::vector<int> matched;
            ASSERT_GE(crossing.bound(&p, matched), brute_max_independent(s.adj, p));
        }
    }
}

// Shared out among threads from the first node (no trial, no size floor),
// with tasks handed over on demand and at every node (hand_over_every_node,
// so that the hand-over runs whatever the timing): the largest size comes
// back whichever thread searched which part, from any size to beat, and an
// early stop still returns a set of at least stop_at. Whether a task is
// handed over depends on when the other threads get a core (a task still
// queued means no thread is idle, so none is handed over): on a loaded
// machine the first 300 graphs may see none, and more graphs are searched
// until one is.
TEST(WorkSharing, LargestSetWhicheverThreadSearchedWhichPart)
{
    std::mt19937 rng(1217);
    long long handed_over = 0;
    for (int gi = 0; gi < 300 || (handed_over == 0 && gi < 5000); ++gi) {
        const int n = 1 + static_cast<int>(rng() % 48);
        const int percent = 5 + static_cast<int>(rng() % 90);
        const csr_graph g = make_csr(n, random_edges(n, percent, rng));
        const int alpha = brute_max_independent(neighbour_masks(g), all_of(n));
        search_env env;
        env.options.threads = 2 + (gi % 3) * 3;
        env.options.parallel_min_vertices = 0;
        env.options.parallel_trial_nodes = 0;
        env.options.hand_over_every_node = gi % 2 == 0;
        SCOPED_TRACE("graph " + std::to_string(gi) + ", n = " + std::to_string(n) + ", " + std::to_string(percent) +
                     " %, " + std::to_string(env.options.threads) + " threads");
        for (const int lower : {0, alpha / 2, alpha - 1}) {
            // stop_at 0 asks for the maximum; alpha - 1, above lower, for
            // any set of that size.
            for (const int stop_at : {0, alpha - 1}) {
                if (stop_at != 0 && stop_at <= lower)
                    continue;
                std::vector<int> out;
                const int size = dense_maximum(g, env, lower, stop_at, out, nullptr);
                if (stop_at != 0)
                    ASSERT_GE(size, stop_at) << "lower " << lower << ", stop at " << stop_at;
                else
                    ASSERT_EQ(size, alpha) << "lower " << lower;
                ASSERT_EQ(static_cast<int>(out.size()), size > lower ? size : 0);
                for (std::size_t i = 0; i < out.size(); ++i)
                    for (std::size_t j = i + 1; j < out.size(); ++j)
                        ASSERT_FALSE(std::binary_search(g.begin(out[i]), g.end(out[i]), out[j]));
            }
        }
        handed_over += env.tasks_handed_over.load();
    }
    EXPECT_GT(handed_over, 0);
}

// A graph found by the fuzz target, whose search lists one branch at the
// root: the searcher that started the search then goes down alone, with no
// thread serving the team, and handing work over at every node it once
// lost every task it handed over (5 found against alpha 6).
TEST(WorkSharing, NothingIsLostWhereTheRootHasOneBranch)
{
    const edge_pairs edges = {{1, 2},   {2, 3},  {3, 4},  {5, 9}, {5, 6},  {6, 7},  {3, 8},  {8, 9},  {9, 10}, {10, 11},
                              {11, 12}, {4, 12}, {1, 8},  {3, 5}, {2, 4},  {3, 6},  {4, 5},  {4, 7},  {4, 11}, {5, 8},
                              {5, 12},  {6, 9},  {6, 13}, {4, 8}, {7, 10}, {7, 14}, {8, 13}, {3, 14}, {1, 9}};
    const csr_graph g = make_csr(14, edges);
    const int alpha = brute_max_independent(neighbour_masks(g), all_of(14));
    ASSERT_EQ(alpha, 6);
    for (const int threads : {2, 3, 8}) {
        search_env env;
        env.options.threads = threads;
        env.options.parallel_min_vertices = 0;
        env.options.parallel_trial_nodes = 0;
        env.options.hand_over_every_node = true;
        for (const int lower : {0, 5}) {
            std::vector<int> out;
            EXPECT_EQ(dense_maximum(g, env, lower, 0, out, nullptr), alpha) << threads << " threads, lower " << lower;
        }
    }
}

// Knuth's estimate on trees whose size is known. In a complete graph of n
// vertices (no reduction applies past three, one class covers it) every
// vertex is a branch of the root and each branch a leaf, so every dive
// counts 1 + n: the estimate is exact. With a size to beat of 1, the class
// bound cuts every branch and only the root is left. Whatever the graph,
// the estimate counts the root, takes a step per node of the path (at least
// one), leaves the stack as it was, and a seed gives the same figure again.
TEST(TreeEstimate, ExactOnTreesOfKnownSize)
{
    for (const int n : {4, 9, 70}) {
        SCOPED_TRACE("complete graph of " + std::to_string(n));
        const csr_graph g = make_csr(n, complete(n));
        const bit_rows rows = bit_rows::for_search(g, clique_order_rule::measured);
        search_env env;
        searcher s(rows, env, nullptr);
        long long work = 0;
        EXPECT_DOUBLE_EQ(s.estimate_tree(0, 16, 7, work), 1.0 + n);
        EXPECT_EQ(work, 16 * 2);
        EXPECT_DOUBLE_EQ(s.estimate_tree(1, 16, 7, work), 1.0);
    }
    std::mt19937 rng(77);
    for (int i = 0; i < 200; ++i) {
        const int n = 1 + static_cast<int>(rng() % 120);
        const csr_graph g = make_csr(n, random_edges(n, 5 + static_cast<int>(rng() % 60), rng));
        const bit_rows rows = bit_rows::for_search(g, clique_order_rule::measured);
        search_env env;
        searcher s(rows, env, nullptr);
        s.set_top(0);
        long long work = 0;
        const double first = s.estimate_tree(0, 8, 3, work);
        ASSERT_GE(first, 1.0);
        ASSERT_GE(work, 8);
        ASSERT_EQ(s.top(), 0);
        ASSERT_DOUBLE_EQ(s.estimate_tree(0, 8, 3, work), first);
    }
}

// The order trial (engine_options::order_trial_nodes) after one node and
// with a few dives, so that small graphs are weighed and go both ways: the
// chosen set is the one the search finds without a trial, whichever order
// the estimates pick, on one thread and on two.
TEST(OrderTrial, SameSetWhicheverOrderIsTaken)
{
    std::mt19937 rng(4242);
    int weighed = 0, switched = 0;
    for (int gi = 0; gi < 600; ++gi) {
        const int n = 2 + static_cast<int>(rng() % 62);
        const int percent = 3 + static_cast<int>(rng() % 40);
        const csr_graph g = make_csr(n, random_edges(n, percent, rng));
        SCOPED_TRACE("graph " + std::to_string(gi) + ", n = " + std::to_string(n) + ", " + std::to_string(percent) +
                     " %");
        search_env plain;
        plain.options.order_trial_nodes = 0;
        std::vector<unsigned char> expected(static_cast<std::size_t>(n)), chosen(expected.size());
        const int size = dense_first_met(g, plain, 0, expected.data(), nullptr);
        search_env trial;
        trial.options.order_trial_nodes = 1;
        trial.options.order_trial_dives = 3;
        trial.options.threads = 1 + gi % 2;
        trial.options.parallel_min_vertices = 0;
        trial.options.parallel_trial_nodes = 2;
        dense_stats stats{0, 0, 0};
        ASSERT_EQ(dense_first_met(g, trial, 0, chosen.data(), &stats), size);
        ASSERT_EQ(chosen, expected);
        weighed += stats.order_weighed;
        switched += stats.order_switched;
    }
    EXPECT_GT(switched, 0);
    EXPECT_GT(weighed, switched);
}

} // namespace
