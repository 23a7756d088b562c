// Upper bounds on the independence number, for pruning the branch and
// reduce search. Bounds only prune: a weak one costs time, never a wrong
// answer.
#ifndef HUEWEAVER_ENGINE_BOUNDS_H
#define HUEWEAVER_ENGINE_BOUNDS_H

#include <vector>

#include "graph_view.h"

// The number of cliques in a greedy partition of g into cliques: an
// independent set holds at most one vertex of each. Vertices are taken in
// increasing degree, each starting a clique that its neighbours join while
// they are adjacent to every member. Time O(m) plus the members' degrees.
// Throws std::bad_alloc.
int clique_cover_bound(const csr_graph &g);

// The LP relaxation's bound: floor(n - nu/2), with nu a maximum matching of
// the bipartite double cover (a copy of each vertex on either side, and for
// each edge uv the edges u'v'' and v'u''). Equal to the fractional matching
// bound; tight on bipartite graphs. Time O(m sqrt(n)). Throws
// std::bad_alloc.
int lp_bound(const csr_graph &g);

#endif
