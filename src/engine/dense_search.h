// The bitset branch and bound: exact answers on graphs small enough for an
// adjacency matrix (m^2/8 bytes for m vertices), dense ones above all.
//
// The tie-break order (see engine.h): among equally large independent sets
// the enumeration meets first the one that, deciding vertices in increasing
// number, includes a vertex whenever an even number of members precede it
// and a maximum set still allows it, and excludes it whenever the number is
// odd and a maximum set still allows that.
#ifndef HUEWEAVER_ENGINE_DENSE_SEARCH_H
#define HUEWEAVER_ENGINE_DENSE_SEARCH_H

#include <vector>

#include "engine_options.h"
#include "graph_view.h"

// Counters of one dense_first_met call, for benchmarks: search nodes spent
// finding the maximum size, and spent on the tie-break's questions.
struct dense_stats {
    long long size_nodes;
    long long order_nodes;
    int order_queries;
    bool order_weighed = false;  // the size search outlasted its order trial and both orders were estimated
    bool order_switched = false; // ... and the clique order was taken
};

// Thrown by dense_first_met when its node limit is reached.
struct dense_budget_exceeded {};

// Thrown by dense_first_met when finding the maximum size takes more than
// its size_node_limit.
struct dense_size_budget_exceeded {};

// The largest independent set of g that the tie-break order meets first,
// vertex numbers giving the order, searched as env's options say (env's
// count of search nodes grows by those spent). Writes it to chosen (g.size
// bytes: 1 for members, 0 otherwise) and returns its size, 0 only for an
// empty graph.
// size_limit is a known upper bound on the answer, or < 1 when unknown; the
// result is exact only when it really is one. maximum_set, when not null,
// is a largest independent set of g (vertices of g), and the search starts
// its tie-break from it instead of looking for one; otherwise the set it
// finds is written to found_maximum when that is not null, before the
// tie-break starts. Gives up by throwing dense_budget_exceeded once the
// tie-break has spent node_limit search nodes (node_limit < 1: never), and
// by throwing dense_size_budget_exceeded once finding the maximum size has
// spent size_node_limit (< 1: never). Throws std::bad_alloc.
int dense_first_met(const csr_graph &g, search_env &env, int size_limit, unsigned char *chosen, dense_stats *stats,
                    long long node_limit = -1, const std::vector<int> *maximum_set = nullptr,
                    std::vector<int> *found_maximum = nullptr, long long size_node_limit = -1);

// A bound known to hold on every independent set S of a graph:
// |S| <= total - sum over S of weight[v], with weight[v] >= 0 for each
// vertex v (the clique LP's reduced costs give one, exact_mis.cpp).
struct weight_bound {
    double total = 0;
    std::vector<double> weight;
};

// A largest independent set of g, ties broken any way (env as for
// dense_first_met), looking only for sets of more than `lower` members and
// stopping as soon as one of stop_at members is found (stop_at < 1: no
// early stop). Returns the size found; when it is
// more than lower, out holds such a set (vertices of g), and the size is the
// maximum unless it reached stop_at. A return of `lower` means no larger set
// exists, and out is empty. Adds the search nodes spent to *search_nodes
// when that is not null. Gives up after node_limit search nodes (< 1:
// never), returning -1 with out empty. With weights (a bound on g's sets,
// one weight per vertex of g), every search node prunes by it too. Throws
// std::bad_alloc.
int dense_maximum(const csr_graph &g, search_env &env, int lower, int stop_at, std::vector<int> &out,
                  long long *search_nodes, long long node_limit = -1, const weight_bound *weights = nullptr);

#endif
