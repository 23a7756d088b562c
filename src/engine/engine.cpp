#include "engine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "dense_search.h"
#include "graph_view.h"

struct colouring_engine {
    csr_graph graph;
    std::unique_ptr<tie_break> sparse;
    std::vector<int> local_of;  // all -1 between uses
    csr_graph sub;
    std::vector<int> candidates;
    engine_options options;
    engine_stats stats;
};

namespace {

// Whether a class with these candidates goes to the dense search's own
// tie-break, which builds one bitset matrix for the whole class and answers
// every decision from it.
bool dense_class(const colouring_engine &e, int count)
{
    switch (e.options.route) {
    case route_dense:
        return true;
    case route_sparse:
        return false;
    case route_automatic:
        break;
    }
    return count <= 400;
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
        if (dense_class(*e, count)) {
            e->stats.dense = true;
            induce(e->graph, candidates, count, e->local_of, e->sub);
            std::vector<unsigned char> in(static_cast<std::size_t>(count));
            dense_first_met(e->sub, size_limit, in.data(), nullptr);
            for (int i = 0; i < count; ++i)
                if (in[static_cast<std::size_t>(i)])
                    chosen.push_back(candidates[i]);
            return static_cast<int>(chosen.size());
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
