#include "engine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "dense_search.h"
#include "graph_view.h"
#include "kernel.h"

struct colouring_engine {
    csr_graph graph;
    std::unique_ptr<tie_break> sparse;
    std::vector<int> local_of;  // all -1 between uses
    csr_graph sub;
    std::vector<int> candidates;
    engine_options options;
    engine_stats stats;
    // Set once the dense tie-break has given up on a class: the later classes
    // of the run are subgraphs of that one and go to the sparse engine too.
    bool dense_failed = false;
};

namespace {

// How a class is found.
enum class class_route { dense, dense_then_sparse, sparse };

// Classes with more candidates than this never go to the dense search's own
// tie-break: its bitset matrix would pass 3 MB, and graphs that large are
// the sparse engine's ground.
constexpr int dense_class_limit = 5000;

// Search nodes the dense tie-break may spend on a class before the class
// goes to the sparse engine instead. Measured on the DIMACS tiers 1 and 2:
// of the graphs that come this way, every one but qg.order30 needs at most
// 55,000 nodes for its hardest class (flat300_26_0), while the dense search
// alone is lost for minutes on DSJR500.1 and le450_25a, which branch and
// reduce settles in seconds. A node costs 1.3 microseconds on flat300 and
// up to 9 on le450_25a, so the budget is kept near the measured need: it
// wastes 0.15 s on DSJR500.1 and 0.9 s on le450_25a before they move over.
// Node counts, unlike time, make the route the same on every machine.
constexpr long long dense_node_budget = 100000;

// Chooses the route of a class whose candidates induce e.sub. The sparse
// engine takes the classes that the reductions all but settle (it then
// needs hardly any search: mug100_25 in 1 ms against 180 ms) and the large
// ones; the dense tie-break, which builds one bitset matrix and answers
// every decision from it, takes the rest, within its budget.
class_route choose_route(colouring_engine &e, int count)
{
    switch (e.options.route) {
    case route_dense:
        return class_route::dense;
    case route_sparse:
        return class_route::sparse;
    case route_automatic:
        break;
    }
    if (count > dense_class_limit || e.dense_failed)
        return class_route::sparse;
    kernel k;
    k.load(e.sub);
    k.reduce(e.options.exact.rules);
    csr_graph kg;
    std::vector<int> ids;
    k.extract(kg, ids);
    e.stats.kernel = kg.size;
    if (kg.size * 20 <= count)
        return class_route::sparse;
    return class_route::dense_then_sparse;
}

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

}  // namespace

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

void engine_set_options(colouring_engine *e, const engine_options &options) { e->options = options; }

int engine_first_met_list(colouring_engine *e, const int *candidates, int count, int size_limit,
                          std::vector<int> &chosen)
{
    e->stats = engine_stats{};
    try {
        chosen.clear();
        if (count == 0)
            return 0;
        if (e->options.route != route_sparse && count <= dense_class_limit)
            induce(e->graph, candidates, count, e->local_of, e->sub);
        const class_route route = choose_route(*e, count);
        if (route != class_route::sparse) {
            std::vector<unsigned char> in(static_cast<std::size_t>(count));
            try {
                dense_first_met(e->sub, size_limit, in.data(), &e->stats.dense_search,
                                route == class_route::dense ? -1 : dense_node_budget);
                e->stats.dense = true;
                for (int i = 0; i < count; ++i)
                    if (in[static_cast<std::size_t>(i)])
                        chosen.push_back(candidates[i]);
                return static_cast<int>(chosen.size());
            } catch (const dense_budget_exceeded &) {
                e->stats.dense_gave_up = true;
                e->dense_failed = true;
            }
        }
        return e->sparse->first_met(candidates, count, chosen, e->options.exact, e->stats.sparse);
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
        const int size = engine_first_met_list(e, e->candidates.data(), static_cast<int>(e->candidates.size()),
                                               size_limit, members);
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
