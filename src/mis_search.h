// Exact search for the largest independent set among a graph's uncoloured
// nodes, with ties broken by the enumeration order the colouring is defined by.
//
// The enumeration order: test i (from 0) looks at the node subset
// g(2^n - 1 - i), g(k) = k XOR (k >> 1), node 1 being the most significant
// bit. It meets a set S at test 2^n - 1 - h(S), where h is the inverse Gray
// code, so among equally large sets the first met is the one with the largest
// h(S). Comparing two sets node by node from node 1: at the first node where
// they differ, the set holding it comes first exactly when the two have an
// even number of common members before it.
#ifndef HUEWEAVER_MIS_SEARCH_H
#define HUEWEAVER_MIS_SEARCH_H

#include "vector.h"

// The search's view of one graph: adjacency kept for the whole run, plus the
// workspace reused between queries. Opaque to callers.
struct mis_graph;

// Builds the search's view of a graph with n >= 1 nodes from the edge list
// `edges` (null means no edges). Every endpoint is in 1..n and there are no
// self-loops; duplicate pairs in either orientation are tolerated. Returns null
// when n < 1 or memory runs out (never throws).
mis_graph *mis_graph_create(int n, const edge_node *edges);

// Releases g (null is accepted).
void mis_graph_free(mis_graph *g);

// Among the nodes k (1..n) with excluded[k-1] == 0, finds the largest
// independent set and, among equally large ones, the one the enumeration order
// meets first. Writes it to chosen (n bytes: chosen[k-1] = 1 for members, 0
// otherwise) and returns its size, 0 only when no node is a candidate.
// size_limit is a known upper bound on the answer (the previous class's size)
// or n when unknown; a value < 1 is read as unknown. The result is exact only
// when size_limit really is an upper bound. Returns -1 when memory runs out;
// chosen is then unspecified.
int mis_first_met(mis_graph *g, const unsigned char *excluded, int size_limit,
                  unsigned char *chosen);

// Counters of the last mis_first_met call on g, for benchmarks: search nodes
// spent finding the maximum size, and spent on the tie-break queries.
struct mis_stats {
    long long size_nodes;
    long long order_nodes;
    int order_queries;
};
mis_stats mis_last_stats(const mis_graph *g);

#endif
