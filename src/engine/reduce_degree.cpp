// Low degree: a vertex of degree 0 or 1, or of degree 2 whose neighbours are
// adjacent, is in some maximum independent set.
//
// Why: N[v] is then a clique (a single vertex, an edge, a triangle), so a
// maximum set S holds at most one vertex of it. If S holds none, S + v is
// larger, which can't be; if it holds a neighbour u, then S - u + v is as
// large and independent, since every neighbour of v is in N[v] and S meets
// N[v] only in u. So taking v and removing N[v] keeps the maximum size.
// (The general form, any vertex whose neighbourhood is a clique, follows
// from domination: each neighbour of such a vertex dominates it.)
#include "kernel.h"

bool kernel::reduce_low_degree(int v)
{
    const int d = deg_[static_cast<std::size_t>(v)];
    if (d > 2)
        return false;
    if (d == 2) {
        int nb[2];
        int k = 0;
        for_each_neighbour(v, [&](int x) { nb[k++] = x; });
        bool adjacent = false;
        // Scan the shorter list for the other end.
        const int a = deg_[static_cast<std::size_t>(nb[0])] <= deg_[static_cast<std::size_t>(nb[1])] ? nb[0] : nb[1];
        const int b = a == nb[0] ? nb[1] : nb[0];
        for_each_neighbour(a, [&](int x) { adjacent = adjacent || x == b; });
        if (!adjacent)
            return false;
    }
    take(v);
    return true;
}
