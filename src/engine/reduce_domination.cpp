// Domination: when adjacent vertices u and v have N[u] within N[v], some
// maximum independent set avoids v, so v can be removed.
//
// Why: a maximum set S holding v holds no other vertex of N[v], hence none
// of N[u]; S - v + u is then independent and as large.
// (Fomin, Grandoni and Kratsch, "A measure & conquer approach for the
// analysis of exact algorithms", 2009; Akiba and Iwata's solver uses it as
// its dominance rule.)
//
// The rule is looked for from the dominated side: when u's neighbourhood
// changed, each neighbour v that now holds all of N(u) - v is removed. A
// vertex whose neighbourhood is a clique is dominated by every neighbour, so
// this also takes every simplicial vertex. Degrees are capped so that a hub
// costs no more than a bounded scan per look, and a neighbour whose sketch
// misses a bit of N[u]'s (graph_view.h) is passed over unread.
#include "kernel.h"

namespace {
// Beyond this degree a vertex is not looked at as the dominated one: the
// test costs its degree for every neighbour, and high-degree vertices are
// rarely dominated.
constexpr int dominated_degree_cap = 64;
} // namespace

bool kernel::reduce_dominated(int u)
{
    const int du = deg_[static_cast<std::size_t>(u)];
    if (du > dominated_degree_cap)
        return false;
    std::vector<int> &around = scratch_;
    around.clear();
    std::uint64_t closed = vertex_sketch(u);
    for_each_neighbour(u, [&](int x) {
        around.push_back(x);
        closed |= vertex_sketch(x);
    });
    for (int v : around) {
        if (deg_[static_cast<std::size_t>(v)] < du || (closed & ~sketch_[static_cast<std::size_t>(v)]) != 0)
            continue;
        // N[u] within N[v] <=> every neighbour of u other than v is one of
        // v's. Asked one adjacency at a time, so that a v that fails (most
        // do) fails at its first miss, whatever its degree.
        bool dominates = true;
        for (int x : around)
            if (x != v && !adjacent(v, x)) {
                dominates = false;
                break;
            }
        if (dominates) {
            remove(v);
            return true;
        }
    }
    return false;
}
