// The branch and reduce's choice at a node: which vertex it branches on,
// and what each side may take or drop with it (mirrors, satellites). Each
// rule's argument is beside it; the search that uses them is in
// branch_reduce.cpp.
#include "branch_search.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Mirrors are looked for only while v's degree times its second
// neighbourhood stays below this: the test costs that many adjacency
// questions.
constexpr long long mirror_work_limit = 100000;

// The most vertices of largest degree whose neighbourhoods sparsest_around
// compares: on near-regular kernels (road networks) every vertex ties, and
// the comparison would cost each node the sum of its neighbours' degrees
// over the whole graph.
constexpr int branching_ties = 256;

} // namespace

// Among the alive vertices of v's degree (v the first of them; at most
// branching_ties of them looked at), the first whose neighbourhood holds
// the fewest edges: of neighbourhoods of the same size, the second side
// (N[v] leaves) then takes the most edges with it. Akiba and Iwata's
// choice of the branching vertex; on email-Enron's third class's graph
// 1,607 nodes against 1,715 for the first of largest degree.
int branch_search::sparsest_around(int v)
{
    const int degree = graph_.degree(v);
    std::vector<unsigned char> &near = near_;
    near.resize(static_cast<std::size_t>(graph_.size()), 0);
    long long fewest = -1;
    int pick = v, looked_at = 0;
    for (int x = v; x < graph_.size() && looked_at < branching_ties; ++x) {
        if (!graph_.is_alive(x) || graph_.degree(x) != degree)
            continue;
        ++looked_at;
        for (int u : graph_.row(x))
            near[at(u)] = 1;
        long long inside = 0;
        for (int u : graph_.row(x))
            if (graph_.is_alive(u))
                for (int w : graph_.row(u))
                    inside += near[at(w)] && graph_.is_alive(w);
        for (int u : graph_.row(x))
            near[at(u)] = 0;
        if (fewest < 0 || inside < fewest) {
            fewest = inside;
            pick = x;
        }
    }
    return pick;
}

// u at distance two from v is a mirror when N(v) - N(u) is a clique: if no
// maximum set holds v, one holds two neighbours of v or more (with one,
// swap it for v), not both in that clique, so one next to u: u is out too.
// (Fomin, Grandoni and Kratsch, 2009.)
void branch_search::mirrors(int v, std::vector<int> &out) const
{
    out.clear();
    std::vector<int> around;
    for (int u : graph_.row(v))
        if (graph_.is_alive(u))
            around.push_back(u);
    std::vector<int> second;
    for (int u : around)
        for (int w : graph_.row(u))
            if (w != v && graph_.is_alive(w) && !graph_.adjacent(v, w))
                second.push_back(w);
    std::sort(second.begin(), second.end());
    second.erase(std::unique(second.begin(), second.end()), second.end());
    if (static_cast<long long>(second.size()) * static_cast<long long>(around.size()) > mirror_work_limit)
        return;
    std::vector<int> rest;
    for (int u : second) {
        rest.clear();
        for (int w : around)
            if (!graph_.adjacent(u, w))
                rest.push_back(w);
        bool clique = true;
        for (std::size_t i = 0; i < rest.size() && clique; ++i)
            for (std::size_t j = i + 1; j < rest.size() && clique; ++j)
                clique = graph_.adjacent(rest[i], rest[j]);
        if (clique)
            out.push_back(u);
    }
}

// u at distance two from v is a satellite when some neighbour w of v has u
// as its only neighbour outside N[v]. When v has no mirrors its sides are
// "v leaves" and "v joins with every satellite": if a maximum set I holds v
// but not a satellite u (of w), I - v + w is independent (w's neighbours
// other than v are u, outside I, or in N(v), which I avoids) and as large,
// and it avoids v, so the first side finds the size. With mirrors the first side drops them
// too, which that set may hold, so satellites are used only without them.
// (Kneis, Langer and Rossmanith, 2009; Akiba and Iwata's branching.)
// Fills out with v's satellites, ascending, and returns true; false when
// two of them are adjacent: then no maximum set needs v (each holding v
// misses one of the two), and the second side can be skipped.
bool branch_search::satellites(int v, std::vector<int> &out) const
{
    out.clear();
    for (int w : graph_.row(v)) {
        if (!graph_.is_alive(w))
            continue;
        int only = -1, outside = 0;
        for (int u : graph_.row(w)) {
            if (u == v || !graph_.is_alive(u) || graph_.adjacent(v, u))
                continue;
            only = u;
            if (++outside > 1)
                break;
        }
        if (outside == 1)
            out.push_back(only);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = i + 1; j < out.size(); ++j)
            if (graph_.adjacent(out[i], out[j]))
                return false;
    return true;
}
