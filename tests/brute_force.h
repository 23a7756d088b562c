// The largest independent set size by brute force, for graphs of up to 64
// vertices given as neighbour masks: the one exact yardstick the tests
// measure the searches, the bounds and the references against. Written
// apart from the solver's own searches, and kept plain: a vertex with at
// most one neighbour left is taken (some largest set holds it), otherwise
// the vertex with most neighbours left is branched on, out or in.
#ifndef HUEWEAVER_TESTS_BRUTE_FORCE_H
#define HUEWEAVER_TESTS_BRUTE_FORCE_H

#include <cstdint>
#include <vector>

#include "graph_view.h"
#include "test_graphs.h"

using vertex_mask = std::uint64_t; // vertex v is bit v

// Neighbour masks of nodes 1..n (node k at bit k - 1), n <= 64; a self-loop
// sets a node's own bit.
std::vector<vertex_mask> neighbour_masks(int n, const edge_pairs &edges);

// Neighbour masks of g's vertices, g.size <= 64.
std::vector<vertex_mask> neighbour_masks(const csr_graph &g);

// The vertices 0..n-1 as a mask.
vertex_mask all_of(int n);

// The size of a largest independent set among the vertices of `candidates`
// (none of them with its own bit in adj).
int brute_max_independent(const std::vector<vertex_mask> &adj, vertex_mask candidates);

// The same for the graph on nodes 1..n (n <= 64) among the nodes k with
// allowed[k - 1]; a node with a self-loop is never in a set.
int brute_max_independent(int n, const edge_pairs &edges, const std::vector<bool> &allowed);

#endif
