// A fractional cover of the vertices by cliques, as an upper bound on the
// independence number of a sparse graph.
//
// A partition into cliques bounds alpha by its number of cliques; on
// graphs made of overlapping cliques (social networks' kernels) that is far
// from alpha: email-Enron's hardest kernel, 1,058 vertices, has alpha 377,
// while greedy partitions give 418 to 427. Weights y_K >= 0 on a family of
// cliques bound alpha by
//     f(y) = sum_K y_K + sum_v max(0, 1 - cover_v),   cover_v = sum_{K holding v} y_K,
// since an independent set S meets each clique at most once: each v in S
// counts 1 <= cover_v + max(0, 1 - cover_v), and summed over S the y_K
// count at most once each. Every y gives a valid bound, so f can be
// lowered by any method without an exact LP solver; its minimum over y is
// the clique LP's optimum (382.02 on that kernel, against 384.7 after 5,000
// subgradient steps and 388 after 500).
//
// The same argument holds for any set K of vertices with a capacity c_K
// that no independent set exceeds within K: f(y) = sum_K c_K y_K + ...
// An odd cycle has capacity (|C| - 1) / 2 (odd_cycles.h).
#ifndef HUEWEAVER_ENGINE_FRACTIONAL_COVER_H
#define HUEWEAVER_ENGINE_FRACTIONAL_COVER_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "graph_view.h"

// Weights that earlier bounds ended with, kept by the edge each clique grew
// from (in the caller's own vertex names), so that the next bound on a
// nearby graph starts where they left off. The branch and reduce asks at
// every node about a graph a few vertices smaller than its parent's: its
// cliques mostly grow from the same edges, and their weights are near the
// parent's. Any start is valid (every y >= 0 bounds alpha), so the memory
// only changes how soon the steps get below a size, never the bound's
// validity. One per search; a part handed to another thread takes a copy.
// Its size stays within a few times the latest graph's family of cliques.
struct cover_weights {
    std::unordered_map<std::uint64_t, double> by_edge;
    bool had_cycles = false; // the latest bound's family held odd cycles (odd_cycles.h)
};

// A memory kept from one search to the next by a caller that asks many
// questions of nearly the same graph (the reduction log's largest kernel
// component, BAY's first class: thousands of questions, each a search of
// the same few thousand vertices less a few). The searches name the
// question graph's vertices by `names` -- the caller's own, the same from
// question to question -- so that a clique or a cycle meets the weights it
// ended the last question with; vertices a search makes itself (a fold's)
// are named beyond + their number. Weights found under a name that now
// stands for something else are only a poorer start, never a wrong bound.
struct cover_memory {
    cover_weights weights;
    std::vector<int> names; // distinct, non-negative, each below beyond
    int beyond = 0;
};

// An upper bound on alpha(g): the smallest f(y) met in at most `steps`
// projected subgradient steps over a family of maximal cliques that covers
// every edge (grown greedily, each from an edge not yet covered), starting
// from y_K = 1/|K|. With stop_below > 0 (a caller that only needs the bound
// below a size to beat) the steps aim at it and end once f(y) < stop_below,
// or when f stays far above it (fractional_cover.cpp, give_up_step). With
// odd_cycles >= 5 the family holds, besides the cliques, odd cycles of up
// to that many vertices (odd_cycles.h), each counted (|C| - 1) / 2 in f
// where a clique counts 1. Never below alpha(g);
// deterministic. Returns g.size when g has no vertices or steps < 1 finds
// nothing better. Throws std::bad_alloc.
double fractional_cover_bound(const csr_graph &g, int steps, double stop_below = 0, int odd_cycles = 0);

// The same, with a memory of weights: a clique grown from the edge {a, b}
// of g starts from the weight memory holds for {name[a], name[b]} (1/|K|
// when it holds none), and memory takes the weights of the smallest f met.
// name has g.size entries, distinct and non-negative. The steps also end
// once f(y) < end_below, without aiming at it as at stop_below (a caller
// that wants the steps' weights, and the bound only down to where its
// question is settled). Deterministic given memory's contents. Throws
// std::bad_alloc.
double fractional_cover_bound(const csr_graph &g, int steps, double stop_below, const std::vector<int> &name,
                              cover_weights &memory, int odd_cycles = 0, double end_below = 0);

#endif
