// Short odd cycles of a sparse graph, for the fractional cover's family
// (fractional_cover.h). An independent set meets an odd cycle C (chords or
// not) in at most (|C| - 1) / 2 vertices, where the cover by its edges
// allows |C| / 2: so a cycle of five vertices counts 2 where its edges, at
// a half each, count 2.5. On road networks, whose kernels have few
// triangles and whose LP solutions are half-integral, these cycles are
// what stands between the LP and alpha: BAY's largest kernel component
// (3,463 vertices, alpha 1,589) is bounded at 1,662 by cliques alone and at
// 1,602 with the cycles of up to seven vertices (3,000 steps each), 1,604
// with five-cycles alone. Measured (15-core VM, two threads, side by
// side): BAY's maximum set in 1.50 s against 3.49 s with cliques alone,
// its whole colouring 28.6 s against 44.8 s (cycles of up to seven; with
// five-cycles alone, the default, 1.21 s and 26.7 s: engine_options.h);
// COL's maximum set proven in 114 s, where none came in 600 s before. On
// email-Enron's third class, whose kernels are mostly triangles, the
// searches for cycles cost 8 % until vertices in triangles were left out
// (append_odd_cycles' contract): now the same time.
#ifndef HUEWEAVER_ENGINE_ODD_CYCLES_H
#define HUEWEAVER_ENGINE_ODD_CYCLES_H

#include <vector>

#include "graph_view.h"

// Appends odd cycles of g with 5 to `longest` vertices to a family of
// vertex sets laid out as the fractional cover keeps its cliques: set k is
// members[first[k] .. first[k + 1]), first non-empty and first.back() ==
// members.size() on entry and on return. The family's sets of three or
// more members on entry are taken for cliques: when at least half of g's
// vertices are in one, nothing is added; otherwise each vertex in none of
// them contributes at most one cycle: the first of five or more vertices
// that a breadth-first search from it closes (an edge between two vertices
// at the same distance d from it, with the tree paths from their deepest
// common ancestor), the search going no deeper than (longest - 1) / 2 and
// looking at no more than a few hundred vertices. A cycle's members are
// listed in ascending order; one met from several starts is added once.
// Deterministic. Throws std::bad_alloc.
void append_odd_cycles(const csr_graph &g, int longest, std::vector<int> &first, std::vector<int> &members);

#endif
