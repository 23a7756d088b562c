// Dominance: when adjacent vertices v and u have N[v] within N[u], some
// maximum independent set avoids u, so u leaves the graph.
//
// Why: a maximum set S holding u holds no other vertex of N[u], hence none
// of N[v] but u; S - u + v is independent and as large.
// (Fomin, Grandoni and Kratsch, 2009; Akiba and Iwata's dominance rule.)
//
// Looked for from the dominated side: v is touched when its neighbourhood
// shrinks, which is when it may come to lie inside a neighbour's. A
// neighbour u with fewer neighbours than v cannot hold N[v], nor one whose
// sketch misses a bit of N[v]'s (graph_view.h); the others are asked one
// adjacency at a time, so most fail at their first miss.
#include "branch_graph.h"

bool branch_graph::reduce_dominance(int v)
{
    const int d = deg_[at(v)];
    if (d == 0)
        return false;
    alive_neighbours(v, s1_);
    std::uint64_t closed = vertex_sketch(v);
    for (int u : s1_)
        closed |= vertex_sketch(u);
    for (int u : s1_) {
        if (deg_[at(u)] < d || (closed & ~sketch_[at(u)]) != 0)
            continue;
        bool holds = true;
        for (int w : s1_)
            if (w != u && !adjacent(u, w)) {
                holds = false;
                break;
            }
        if (holds) {
            remove(u);
            return true;
        }
    }
    return false;
}
