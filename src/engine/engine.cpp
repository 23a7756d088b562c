#include "engine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "clique_lp.h"
#include "dense_search.h"
#include "exact_mis.h"
#include "graph_view.h"
#include "kernel.h"
#include "parallel.h"
#include "progress.h"

struct colouring_engine {
    csr_graph graph;
    std::unique_ptr<tie_break> sparse;
    std::vector<int> local_of; // all -1 between uses
    csr_graph sub;
    std::vector<int> candidates;
    search_env env; // the options, and the search nodes spent over every class
    engine_stats stats;
    // Set once the dense tie-break has given up on a class: the later classes
    // of the run are subgraphs of that one and go to the sparse engine too.
    bool dense_failed = false;
};

namespace {

// Classes with more candidates than this never go to the dense search's
// tie-break: its bitset matrix would pass 3 MB, and graphs that large are
// the sparse engine's ground.
constexpr int dense_class_limit = 5000;

// Bytes per vertex and per edge that a run may hold at its peak: the
// adjacency arrays, the driver's per-vertex scratch, and the induced copy,
// kernel and matching arrays of the first class's whole-graph question.
// Generous on purpose: it only decides whether to start at all.
constexpr std::size_t peak_bytes_per_vertex = 96;
constexpr std::size_t peak_bytes_per_edge = 48;

// Whether a run of this size can have its peak memory at all. Reserving it
// once, untouched, costs nothing, while running out part-way would be met
// by the kernel killing the process rather than by a null from malloc: on
// an overcommitting system only a single request beyond what the machine
// has is refused outright (a node count near 2^31 in a file of a few
// bytes).
bool peak_memory_available(int n, const edge_node *edges)
{
    std::size_t m = 0;
    for (const edge_node *e = edges; e != nullptr; e = e->link)
        ++m;
    const std::size_t vertices = static_cast<std::size_t>(n);
    if (vertices > SIZE_MAX / 2 / peak_bytes_per_vertex || m > SIZE_MAX / 2 / peak_bytes_per_edge)
        return false;
    void *probe = std::malloc(vertices * peak_bytes_per_vertex + m * peak_bytes_per_edge);
    std::free(probe);
    return probe != nullptr;
}

// How a class's largest size and its tie-break are found.
enum class class_route {
    dense_whole,      // both by the bitset search, on the one matrix it builds
    exact_then_dense, // the size by the exact solver, the tie-break by the bitset search
    sparse,           // both by the sparse engine (tie_break)
};

// Chooses the route of a class whose candidates induce g (automatic routing,
// at most dense_class_limit candidates). By measurement on the DIMACS tiers
// and the generated sparse graphs (bench/):
//  - Density 1/4 or more: the bitset search alone. Reductions rarely apply
//    there and their neighbourhood tests cost most (DSJC125.9: 9 ms against
//    13 through the exact solver).
//  - Reductions leaving 95 % of the vertices or more: the bitset search
//    alone too; the solver would only hand it the same graph (4-FullIns_4:
//    112 ms against 148). le450_25a, with 94 % left, is the closest graph
//    measured that needs them (3.5 s with them, over 40 s without).
//  - Reductions leaving 5 % or less of at least 500 candidates: the sparse
//    engine, whose tie-break then needs hardly any search (unit-disk graph
//    of 1,500 nodes: 34 ms against 340). Smaller ones stay with the bitset
//    tie-break, whose one matrix costs less than the sparse engine's set-up
//    per class when there are many small classes (miles1000: 8 ms against
//    17).
//  - Otherwise the exact solver's size and the bitset tie-break, within its
//    budget (engine_options::dense_node_budget).
// Density 1/4 or more.
bool dense_class(const csr_graph &g)
{
    const long long pairs = static_cast<long long>(g.size) * (g.size - 1) / 2;
    return g.edge_count() * 4 >= pairs;
}

class_route choose_route(const csr_graph &g, const engine_options &options)
{
    if (dense_class(g))
        return class_route::dense_whole;
    kernel k;
    k.load(g);
    k.reduce(options.rules);
    const long long left = k.alive();
    const long long all = g.size;
    if (left * 20 >= all * 19)
        return class_route::dense_whole;
    if (left * 20 <= all && all >= 500)
        return class_route::sparse;
    return class_route::exact_then_dense;
}

// A budget of bitset search nodes for rows of `count` bits: past 512 (8
// words) it shrinks with the rows' length, so that what it stands for is
// time, kept the same on every machine by counting nodes (< 1: no limit,
// kept).
long long words_scaled(long long budget, int count)
{
    const long long words = (static_cast<long long>(count) + 63) / 64;
    if (budget < 1 || words <= 8)
        return budget;
    return std::max(1LL, budget * 8 / words);
}

// The nodes the bitset search may spend finding a class's largest size on
// its own (-1: no limit). A search that outlasts dense_size_budget nodes
// (engine_options.h) starts again in the exact solver where that solver has
// something the bitset search lacks:
//  - the clique LP's reduced costs and a local-search incumbent
//    (exact_mis.cpp), on the graphs clique_lp takes; the test of the LP's
//    family costs a few milliseconds a class;
//  - branch and reduce, on sparse graphs that it would not hand back to the
//    bitset search. Reductions that leave such a graph whole at the top
//    (so that choose_route gave it to the bitset search) still fold and
//    prune at every node below, where the clique bound of a sparse graph
//    is weak: the PACE 2019 answer-set graphs vc-exact_005, 035, 037, 045
//    and 061 (about 200 vertices, average degree 8 to 10, the reductions
//    leaving 196 of 200) were not coloured within 60 s (005 had no first
//    class after 220 s) and are now coloured whole in 2.4 to 8.1 s.
// Not on graphs of density 1/4 or more, which the exact solver serves
// badly: r250.1c took 1.9 s instead of 0.03, DSJC250.9 5 times as long.
// Past 512 candidates the budget shrinks with the rows' length, as the
// tie-break's does (words_scaled): on the PACE graphs of 3-SAT formulas
// (2,980 to 7,400 candidates) the whole 30,000 nodes took about 2 s of a
// class whose size the exact solver then found in a tenth of that.
long long size_budget(const colouring_engine &e, bool size_known)
{
    const engine_options &x = e.env.options;
    if (size_known || x.route != route_automatic || x.dense_size_budget < 1 || dense_class(e.sub))
        return -1;
    if (!bitset_search_takes(e.sub, x) || (e.sub.size >= x.lp_vertices && clique_lp_applies(e.sub, x.lp_max_vertices)))
        return words_scaled(x.dense_size_budget, e.sub.size);
    return -1;
}

// The nodes the bitset tie-break may spend on a class of `count`
// candidates (engine_options::dense_node_budget, < 1: no limit). A node
// costs in proportion to the words of a bitset row, so past 512 candidates
// (8 words) the budget shrinks with the rows' length: what it stands for is
// time, kept the same on every machine by counting nodes. Measured on the
// PACE 2019 graph vc-exact_033, whose fourth class (4,410 candidates, 69
// words) spent nearly all of its whole colouring's time in 50,000 bitset
// nodes before going to the sparse tie-break.
long long tie_break_budget(const engine_options &options, int count)
{
    return words_scaled(options.dense_node_budget, count);
}

} // namespace

colouring_engine *engine_create(int n, const edge_node *edges)
{
    if (n < 1 || !peak_memory_available(n, edges))
        return nullptr;
    try {
        auto e = std::make_unique<colouring_engine>();
        if (!build_graph_view(e->graph, n, edges))
            return nullptr;
        e->sparse = std::make_unique<tie_break>(e->graph);
        e->local_of.assign(static_cast<std::size_t>(n), -1);
        return e.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void engine_free(colouring_engine *e) { delete e; }

void engine_set_options(colouring_engine *e, const engine_options &options) { e->env.options = options; }

int engine_use_threads(int threads) { return set_engine_threads(threads); }

// Routing: see choose_route. Forced routes skip the choice: dense is the
// bitset search alone, sparse the sparse engine alone. When the bitset
// tie-break exceeds its budget, the class -- and every later class of the
// run, a subgraph of this one -- goes to the sparse engine, with the largest
// set already found.
int engine_first_met_list(colouring_engine *e, const int *candidates, int count, int size_limit,
                          std::vector<int> &chosen)
{
    e->stats = engine_stats{};
    try {
        chosen.clear();
        if (count == 0)
            return 0;
        const engine_route forced = e->env.options.route;
        if (forced == route_sparse || (forced == route_automatic && (count > dense_class_limit || e->dense_failed)))
            return e->sparse->first_met(candidates, count, chosen, e->env, e->stats.sparse);

        induce(e->graph, candidates, count, e->local_of, e->sub);
        const class_route route =
            forced == route_dense ? class_route::dense_whole : choose_route(e->sub, e->env.options);
        if (route == class_route::sparse)
            return e->sparse->first_met(candidates, count, chosen, e->env, e->stats.sparse);
        std::vector<int> maximum_set;
        const std::vector<int> *known = nullptr;
        if (route == class_route::exact_then_dense) {
            class_maximum(e->sub, size_limit, maximum_set, e->env, e->stats.sparse.exact);
            progress_size(static_cast<int>(maximum_set.size()));
            known = &maximum_set;
        }
        std::vector<unsigned char> in(static_cast<std::size_t>(count));
        const long long budget = forced == route_dense ? -1 : tie_break_budget(e->env.options, count);
        try {
            try {
                dense_first_met(e->sub, e->env, size_limit, in.data(), &e->stats.dense_search, budget, known,
                                known == nullptr ? &maximum_set : nullptr, size_budget(*e, known != nullptr));
            } catch (const dense_size_budget_exceeded &) {
                class_maximum(e->sub, size_limit, maximum_set, e->env, e->stats.sparse.exact);
                progress_size(static_cast<int>(maximum_set.size()));
                // The tie-break's questions are size questions on the same
                // graph, as weak for the bitset search as the first one (it
                // spent its whole budget and gave up on the first class of
                // each of the six answer-set graphs looked at): where the
                // branch and reduce found the size, the class goes to the
                // sparse tie-break at once.
                if (!bitset_search_takes(e->sub, e->env.options))
                    throw dense_budget_exceeded{};
                dense_first_met(e->sub, e->env, size_limit, in.data(), &e->stats.dense_search, budget, &maximum_set);
            }
            e->stats.dense = true;
            for (int i = 0; i < count; ++i)
                if (in[static_cast<std::size_t>(i)])
                    chosen.push_back(candidates[i]);
            return static_cast<int>(chosen.size());
        } catch (const dense_budget_exceeded &) {
            e->stats.dense_gave_up = true;
            e->dense_failed = true;
        }
        return e->sparse->first_met(candidates, count, chosen, e->env, e->stats.sparse, &maximum_set);
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

int engine_first_met(colouring_engine *e, const unsigned char *excluded, int size_limit, unsigned char *chosen)
{
    const int n = e->graph.size;
    try {
        e->candidates.clear();
        for (int v = 0; v < n; ++v)
            if (!excluded[v])
                e->candidates.push_back(v);
        std::vector<int> members;
        const int size =
            engine_first_met_list(e, e->candidates.data(), static_cast<int>(e->candidates.size()), size_limit, members);
        if (size < 0)
            return size;
        for (int v = 0; v < n; ++v)
            chosen[v] = 0;
        for (int v : members)
            chosen[v] = 1;
        return size;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

engine_stats engine_last_stats(const colouring_engine *e) { return e->stats; }
