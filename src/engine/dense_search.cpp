// The bitset search works in two phases on a graph of at most a few thousand
// vertices, renumbered into "search positions" (bit_rows):
//
//  1. The maximum size alpha: a branch and bound in the style of San Segundo's
//     BBMC, run as a maximum clique search in the complement (searcher), so
//     its bound is a greedy partition of the candidates into cliques of the
//     graph, taken in position order (Tomita's MCS pruning of low classes
//     included). The partition is improved where it is weak (clique_cover):
//     augmenting paths over its one- and two-node cliques (sparse graphs,
//     where it is a greedy matching), Tomita's Re-NUMBER moves (dense
//     graphs), and when it is tight, the node of a one-node clique is forced
//     in. Branching nodes that unit propagation over the classes below rules
//     out are not branched on (Li and Quan's MaxSAT reasoning,
//     maxsat_filter): on the lowest branching class by one conflict, and,
//     once the run has searched long enough for it to pay, class by class
//     above it by as many disjoint conflicts as the classes set aside so far
//     call for (IncMaxCLQ's incremental bound). Size-preserving reductions
//     (degree 0, degree 1, degree 2 in a triangle) take forced nodes, and
//     disconnected candidate sets are split into components (on sets of 64
//     candidates or more, each only while it still does something). The positions
//     follow ascending degree, or node-number order when that gives a
//     smaller root partition (graphs numbered row by row), or go clique by
//     clique through a cover by large cliques when that cover comes within a
//     few percent of the greedy set (planted cliques); a class's size search
//     that outlasts a short trial is weighed again between the measured order
//     and the clique order by estimates of both trees (dense_first_met). A
//     search that outlasts a short trial runs its top branches on the
//     engine's threads (work_sharing).
//  2. The tie-break (dense_walk): nodes are decided in node-number order,
//     each decision the enumeration would question asked as a size question
//     of phase 1's search, unless a witness, an augmenting path, the clique
//     cover or the crossing bound (crossing_bound) answers it first.
//
// Memory: the adjacency rows (m^2/8 bytes for m vertices) plus, per
// recursion depth reached, a few m-sized arrays; nothing grows with the
// number of independent sets.
#include "dense_search.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "bit_rows.h"
#include "dense_walk.h"
#include "progress.h"
#include "searcher.h"
#include "work_sharing.h"

namespace {

// dense_maximum's search on s, once the rows are made: phase 1 alone.
int maximum(searcher &s, int lower, int stop_at, std::vector<int> &out, bool weighted)
{
    const bit_rows &rows = s.rows();
    const int m = rows.size();
    out.clear();
    if (m == 0 || lower >= m)
        return lower;
    if (stop_at < 1 || stop_at > m)
        stop_at = m;
    std::vector<int> buf;
    const int g = greedy_independent_set(rows, buf);
    buf.resize(m);
    // The greedy set is the incumbent only when it beats what the caller
    // already has; otherwise the search must beat `lower` on its own.
    search_context c = search_context::for_maximum(g > lower ? g : lower, stop_at, buf.data(), weighted);
    if (c.best < stop_at)
        search_all(s, c);
    if (c.best > lower)
        for (int i = 0; i < c.best; ++i)
            out.push_back(rows.node_of(buf[i]));
    return c.best;
}

// The trial of an order (engine_options::order_trial_nodes): the size
// search on `rows` for at most `limit` nodes. True when it ended: `set` is
// then a largest set of the class (vertices of g), at most size_limit.
// Otherwise `set` is the best one the trial found. Adds its nodes to
// `nodes`.
bool size_on_trial(const bit_rows &rows, search_env &env, int size_limit, long long limit, std::vector<int> &set,
                   long long &nodes)
{
    searcher s(rows, env, nullptr);
    s.node_limit = limit;
    const int m = rows.size();
    if (size_limit < 1 || size_limit > m)
        size_limit = m;
    std::vector<int> buf;
    const int g = greedy_independent_set(rows, buf);
    buf.resize(static_cast<std::size_t>(m));
    search_context c = search_context::for_class(g, size_limit, buf.data());
    progress_size(g);
    bool ended = true;
    try {
        if (g < size_limit)
            search_all(s, c);
    } catch (const dense_budget_exceeded &) {
        ended = false;
    }
    nodes += s.nodes;
    set.clear();
    for (int i = 0; i < c.best; ++i)
        set.push_back(rows.node_of(buf[static_cast<std::size_t>(i)]));
    return ended;
}

bool same_positions(const bit_rows &a, const bit_rows &b)
{
    for (int i = 0; i < a.size(); ++i)
        if (a.node_of(i) != b.node_of(i))
            return false;
    return true;
}

} // namespace

// The positions' order decides how long the search runs, and no rule read
// off the graph picks the better one: by degree against clique by clique
// (size-search nodes, one thread), le450_5c takes 735,393 against 124,676,
// mug100_25 131,021 against 1,743, but le450_15b 477,128 (14 s) against
// not done in 40 s, vc-exact_019 116,966 against 383,270, and queen14_14
// 191 against 5.4 million, with root covers that point the wrong way as
// often as not.
// So a size search that outlasts a short trial in the measured order is
// weighed again: Knuth's estimate of the tree in each order, against the
// best set the trial found, and the clique order is taken only when its
// estimate is less than a quarter. The estimate can't see an incumbent that
// is still to grow: on the frb graph vc-exact_111, route forced to the
// bitset search, classes whose trial ended two below their maximum were
// estimated 2 to 3.6 times smaller clique by clique and searched 2 to 3
// times longer that way, where le450_5c and 5d, their trials at the
// maximum, came out 11.6 and 9.7 times smaller. The trial's set is where
// the search starts again. A search that ends within the trial (nearly every class of the
// first two tiers) is the measured order's, as before. Measured on the
// whole colouring (two threads): le450_5c 3.2 s against 16.5, le450_5d 3.3
// against 13.5; tiers 1 and 2 and the PACE graphs within 2 %. A trial of
// 16,384 nodes made DSJC125.1 1.69 times as long (the estimates cost more
// than the rest of its first class's search).
int dense_first_met(const csr_graph &g, search_env &env, int size_limit, unsigned char *chosen, dense_stats *stats,
                    long long node_limit, const std::vector<int> *maximum_set, std::vector<int> *found_maximum,
                    long long size_node_limit)
{
    const engine_options &x = env.options;
    bit_rows rows = bit_rows::for_search(g, x.clique_order);
    std::vector<int> known;
    bool known_maximum = false;
    bool weighed = false, switched = false;
    long long trial_nodes = 0;
    if (maximum_set == nullptr && x.clique_order == clique_order_rule::measured && x.order_trial_nodes > 0 &&
        g.size > 1) {
        const int nw = rows.words();
        long long limit = nw <= 8 ? x.order_trial_nodes : std::max(1LL, x.order_trial_nodes * 8 / nw);
        if (size_node_limit > 0 && size_node_limit < limit)
            limit = size_node_limit;
        known_maximum = size_on_trial(rows, env, size_limit, limit, known, trial_nodes);
        if (!known_maximum && size_node_limit > 0 && trial_nodes >= size_node_limit)
            throw dense_size_budget_exceeded{};
        if (!known_maximum) {
            bit_rows cliques = bit_rows::for_search(g, clique_order_rule::always);
            if (!same_positions(rows, cliques)) {
                weighed = true;
                const int best = static_cast<int>(known.size());
                long long work = 0;
                searcher a(rows, env, nullptr);
                const double by_measured = a.estimate_tree(best, x.order_trial_dives, 1, work);
                searcher b(cliques, env, nullptr);
                const double by_cliques = b.estimate_tree(best, x.order_trial_dives, 1, work);
                trial_nodes += work;
                if (by_cliques * 4 < by_measured) {
                    rows = std::move(cliques);
                    switched = true;
                }
            }
        }
    }
    searcher s(rows, env, nullptr);
    dense_walk walk(s);
    walk.tie_break_budget = node_limit;
    if (size_node_limit > 0 && !known_maximum) {
        if (trial_nodes >= size_node_limit)
            throw dense_size_budget_exceeded{};
        walk.size_budget = size_node_limit - trial_nodes;
    }
    const int size = known_maximum
        ? walk.first_met(size_limit, chosen, &known, found_maximum)
        : walk.first_met(size_limit, chosen, maximum_set, found_maximum, known.empty() ? nullptr : &known);
    if (stats != nullptr)
        *stats = dense_stats{trial_nodes + walk.size_nodes, s.nodes - walk.size_nodes, walk.order_queries, weighed,
                             switched};
    return size;
}

int dense_maximum(const csr_graph &g, search_env &env, int lower, int stop_at, std::vector<int> &out,
                  long long *search_nodes, long long node_limit, const weight_bound *weights)
{
    const bit_rows rows = bit_rows::for_search(g, env.options.clique_order);
    // The weight bound by search position.
    position_weights by_position;
    if (weights != nullptr) {
        by_position.weight.assign(static_cast<std::size_t>(rows.size()), 0);
        for (int i = 0; i < rows.size(); ++i)
            by_position.weight[static_cast<std::size_t>(i)] =
                weights->weight[static_cast<std::size_t>(rows.node_of(i))];
        by_position.total = weights->total;
    }
    searcher s(rows, env, weights != nullptr ? &by_position : nullptr);
    s.node_limit = node_limit;
    int size = -1;
    try {
        size = maximum(s, lower, stop_at, out, weights != nullptr);
    } catch (const dense_budget_exceeded &) {
        out.clear();
    }
    if (search_nodes != nullptr)
        *search_nodes += s.nodes;
    return size;
}
