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
// costs no more than a bounded scan per look.
#include "kernel.h"

namespace {
// Beyond these degrees the test is skipped: its cost is the dominator's
// degree per neighbour, and hubs rarely dominate anything.
constexpr int dominated_degree_cap = 64;
constexpr int dominator_degree_cap = 4096;
}  // namespace

bool kernel::reduce_dominated(int u)
{
    const int du = deg_[static_cast<std::size_t>(u)];
    if (du > dominated_degree_cap)
        return false;
    ++stamp_;
    std::vector<int> around;
    for_each_neighbour(u, [&](int x) {
        mark_[static_cast<std::size_t>(x)] = stamp_;
        around.push_back(x);
    });
    for (int v : around) {
        const int dv = deg_[static_cast<std::size_t>(v)];
        if (dv < du || dv > dominator_degree_cap)
            continue;
        // N[u] within N[v] <=> every neighbour of u other than v is one of v's.
        int common = 0;
        for_each_neighbour(v, [&](int x) { common += mark_[static_cast<std::size_t>(x)] == stamp_; });
        if (common == du - 1) {
            remove(v);
            return true;
        }
    }
    return false;
}
