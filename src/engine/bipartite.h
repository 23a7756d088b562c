// Bipartite graphs, trees and forests among them, are solved outright:
// the complement of a minimum vertex cover is a maximum independent set, and
// by Konig's theorem a minimum vertex cover is read off a maximum matching.
#ifndef HUEWEAVER_ENGINE_BIPARTITE_H
#define HUEWEAVER_ENGINE_BIPARTITE_H

#include <vector>

#include "graph_view.h"

// When g is bipartite, writes a maximum independent set of it to out
// (ascending) and returns true; otherwise returns false and leaves out
// unspecified. Time O(m sqrt(n)) (Hopcroft and Karp). Throws std::bad_alloc.
bool bipartite_maximum(const csr_graph &g, std::vector<int> &out);

// A maximum matching among the edges of g that join a side-0 vertex to a
// side-1 vertex (side has one entry per vertex: 0, 1, or -1 for a vertex
// that takes no part); other edges are ignored, so g need not be bipartite.
// mate[v] is v's partner or -1. Time O(m sqrt(n)) (Hopcroft and Karp).
// Throws std::bad_alloc.
void maximum_matching(const csr_graph &g, const std::vector<signed char> &side, std::vector<int> &mate);

#endif
