// Adjacency arrays (CSR): the one graph representation the engine passes
// around. The whole run's graph is built once from the edge list; every
// subproblem (a component, a kernel, a question's candidate set) is an
// induced subgraph in the same layout with its own numbering 0..size-1.
//
// Invariants of a csr_graph: start has size + 1 entries, start[0] = 0 and
// non-decreasing; the neighbours of v are adj[start[v] .. start[v + 1]),
// ascending, without repeats and without v itself; u is a neighbour of v
// exactly when v is a neighbour of u.
#ifndef HUEWEAVER_ENGINE_GRAPH_VIEW_H
#define HUEWEAVER_ENGINE_GRAPH_VIEW_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vector.h"

struct csr_graph {
    int size = 0;
    std::vector<int> start;
    std::vector<int> adj;

    int degree(int v) const { return start[v + 1] - start[v]; }
    const int *begin(int v) const { return adj.data() + start[v]; }
    const int *end(int v) const { return adj.data() + start[v + 1]; }
    long long edge_count() const { return static_cast<long long>(adj.size()) / 2; }
};

// Builds the graph of n >= 1 nodes from an edge list whose endpoints are in
// 1..n (node k becomes vertex k - 1). Repeated pairs in either orientation
// are merged; self-loops must not occur. Returns false when the adjacency
// would hold more than INT_MAX entries. Throws std::bad_alloc.
bool build_graph_view(csr_graph &g, int n, const edge_node *edges);

// The subgraph of g induced by nodes[0..count) (distinct vertices of g),
// vertex i of out being nodes[i]; neighbour lists come out ascending when
// nodes is ascending, and are sorted otherwise. local_of is scratch of
// g.size entries that must be all -1 on entry and is again on return.
// Throws std::bad_alloc.
void induce(const csr_graph &g, const int *nodes, int count, std::vector<int> &local_of, csr_graph &out);

// A one-word sketch of a vertex set (a Bloom filter with one hash): each
// vertex sets one of 64 bits. A is within B only if sketch(A) is within
// sketch(B), so one bit of sketch(A) outside sketch(B) proves A not within
// B without reading B. The domination rules test N[u] within N[v] this way
// before their adjacency searches: on sparse graphs most pairs fail here.
inline std::uint64_t vertex_sketch(int v)
{
    return std::uint64_t{1} << ((static_cast<std::uint64_t>(static_cast<unsigned>(v)) * 0x9E3779B97F4A7C15u) >> 58);
}

// out[v] = the sketch of v's closed neighbourhood in g. Throws
// std::bad_alloc.
void closed_sketches(const csr_graph &g, std::vector<std::uint64_t> &out);

// A maximal independent set of g, its vertices taken in ascending order of
// degree (ties by number), each while none of its neighbours is taken; in
// the order taken. Throws std::bad_alloc.
std::vector<int> degree_greedy_set(const csr_graph &g);

// Sorts vertices[0..count) ascending, each a vertex number below `bound`;
// buffer is scratch. The same order as std::sort's, but lists of a
// thousand vertices or more go by a radix sort on 11-bit digits, one pass a
// digit (two passes below 2^22 vertices): the reduction log sorts every
// component it makes, on road networks one of several thousand vertices
// after nearly every deletion, and there std::sort took 0.47 of the 0.88 s
// its splits spent on BAY's tie-break thread. Throws std::bad_alloc.
void sort_vertices(int *vertices, std::size_t count, int bound, std::vector<int> &buffer);

// Whether `percent` or more of a sample of g's vertices (1,024, spread
// evenly) lie in a triangle, looked for among their first 16 neighbours;
// percent 0 takes every graph. On the graphs of formulas every clause
// vertex does (vc-exact_131 87 %, vc-exact_089 57 %), on trees and grids
// none, on the road networks' kernels 11 to 16 %.
bool many_in_triangles(const csr_graph &g, int percent);

#endif
