// Exact answers by branch and reduce (in the manner of Akiba and Iwata,
// "Branch-and-reduce exponential/FPT algorithms in practice: a case study of
// vertex cover", 2016): every search node first applies the reductions, then
// splits what is left into connected components and solves each apart; a
// component is solved outright when it is bipartite, handed to the bitset
// search when it is small or dense, and otherwise branched on at a vertex of
// largest degree (take it, or drop it), pruned by a clique-cover bound.
//
// The search nodes are induced subgraphs with their own numbering, so a
// branch costs a copy of what is left; the reductions usually leave little.
#include "exact_mis.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "bipartite.h"
#include "bounds.h"
#include "dense_search.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Deeper than this, a component goes to the bitset search whatever its
// shape: the recursion must not exhaust the stack.
constexpr int max_depth = 400;

// The connected components of g, each a list of vertices, smallest first.
std::vector<std::vector<int>> components(const csr_graph &g)
{
    std::vector<std::vector<int>> parts;
    std::vector<unsigned char> seen(at(g.size), 0);
    for (int s = 0; s < g.size; ++s) {
        if (seen[at(s)])
            continue;
        std::vector<int> part{s};
        seen[at(s)] = 1;
        for (std::size_t i = 0; i < part.size(); ++i)
            for (const int *u = g.begin(part[i]); u != g.end(part[i]); ++u)
                if (!seen[at(*u)]) {
                    seen[at(*u)] = 1;
                    part.push_back(*u);
                }
        std::sort(part.begin(), part.end());
        parts.push_back(std::move(part));
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const std::vector<int> &a, const std::vector<int> &b) { return a.size() < b.size(); });
    return parts;
}

// A maximal independent set of g by repeatedly taking a vertex of least
// remaining degree (ascending in out).
void greedy_set(const csr_graph &g, std::vector<int> &out)
{
    out.clear();
    std::vector<int> degree(at(g.size));
    std::vector<unsigned char> alive(at(g.size), 1);
    // Buckets by degree, with lazy deletion: an entry whose degree changed
    // since it was filed is skipped.
    std::vector<std::vector<int>> bucket;
    for (int v = 0; v < g.size; ++v) {
        degree[at(v)] = g.degree(v);
        if (bucket.size() <= at(degree[at(v)]))
            bucket.resize(at(degree[at(v)]) + 1);
        bucket[at(degree[at(v)])].push_back(v);
    }
    std::size_t d = 0;
    while (d < bucket.size()) {
        if (bucket[d].empty()) {
            ++d;
            continue;
        }
        const int v = bucket[d].back();
        bucket[d].pop_back();
        if (!alive[at(v)] || at(degree[at(v)]) != d)
            continue;
        out.push_back(v);
        alive[at(v)] = 0;
        for (const int *u = g.begin(v); u != g.end(v); ++u) {
            if (!alive[at(*u)])
                continue;
            alive[at(*u)] = 0;
            for (const int *x = g.begin(*u); x != g.end(*u); ++x)
                if (alive[at(*x)]) {
                    const int nd = --degree[at(*x)];
                    bucket[at(nd)].push_back(*x);
                    if (at(nd) < d)
                        d = at(nd);
                }
        }
    }
    std::sort(out.begin(), out.end());
}

class solver {
public:
    solver(const exact_options &options, exact_stats &stats) : options_(options), stats_(stats) {}

    // exact_maximum's contract, with lower >= -1 (-1 accepts the empty set).
    int solve(const csr_graph &g, int lower, int stop_at, std::vector<int> &out);

private:
    int solve_connected(const csr_graph &g, int lower, int stop_at, std::vector<int> &out);
    int branch(const csr_graph &g, int lower, int stop_at, std::vector<int> &out);

    const exact_options &options_;
    exact_stats &stats_;
    int depth_ = 0;
};

int solver::solve(const csr_graph &g, int lower, int stop_at, std::vector<int> &out)
{
    out.clear();
    kernel k;
    k.load(g);
    k.reduce(options_.rules);
    csr_graph kg;
    std::vector<int> ids;
    k.extract(kg, ids);
    if (depth_ == 0)
        stats_.kernel_vertices += kg.size;

    // The maximum is the sum over the components, so all but the largest are
    // solved outright and the bound and the early stop go to the largest.
    int total = k.offset();
    std::vector<int> kernel_set;
    std::vector<int> part_set;
    std::vector<int> local_of(at(kg.size), -1);
    csr_graph part;
    const auto parts = components(kg);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        induce(kg, parts[i].data(), static_cast<int>(parts[i].size()), local_of, part);
        const bool last = i + 1 == parts.size();
        const int part_lower = last ? std::max(0, lower - total) : 0;
        const int part_stop = last && stop_at >= 1 ? std::max(1, stop_at - total) : 0;
        const int size = solve_connected(part, part_lower, part_stop, part_set);
        if (size <= part_lower)
            return lower;  // only the last part can come back empty-handed
        total += size;
        for (int v : part_set)
            kernel_set.push_back(ids[at(parts[i][at(v)])]);
    }
    if (total <= lower)
        return lower;
    out = k.lift(kernel_set);
    return total;
}

// solve's contract for a connected, reduced, non-empty graph, lower >= 0.
int solver::solve_connected(const csr_graph &g, int lower, int stop_at, std::vector<int> &out)
{
    if (options_.bipartite && bipartite_maximum(g, out)) {
        ++stats_.bipartite;
        const int size = static_cast<int>(out.size());
        if (size > lower)
            return size;
        out.clear();
        return lower;
    }
    // Which components the bitset search takes, by measurement on the reduced
    // tier-3 graphs (DSJR500.1, DSJC125.1, le450_25a): with up to 64 / 128 /
    // 200 vertices handed over, DSJR500.1 took 3.0 / 1.4 / 12.9 s (its kernel
    // is sparse, average degree 9, and gains from reducing at every node),
    // while le450_25a's kernel (average degree 35) took 2.5 s handed over
    // whole and 14 to 18 s branched on; cuts at average degree 12 to 24 made
    // little difference. 4096 vertices keep the bitset matrix within 2 MB.
    const bool dense = g.size <= options_.dense_vertices ||
                       (g.size <= options_.dense_limit &&
                        g.edge_count() * 2 >= options_.dense_degree * static_cast<long long>(g.size));
    if (dense || depth_ >= max_depth) {
        ++stats_.searches;
        stats_.largest_search = std::max(stats_.largest_search, g.size);
        return dense_maximum(g, lower, stop_at, out, &stats_.search_nodes);
    }
    // A greedy set is the incumbent to beat when it beats lower: branching
    // then only has to prove it maximum, which the bounds often do at once.
    greedy_set(g, out);
    const int greedy = static_cast<int>(out.size());
    if (greedy <= lower || (stop_at >= 1 && greedy >= stop_at)) {
        if (greedy > lower)
            return greedy;
        out.clear();
        return branch(g, lower, stop_at, out);
    }
    std::vector<int> better;
    const int size = branch(g, greedy, stop_at, better);
    if (size > greedy)
        out.swap(better);
    return std::max(size, greedy);
}

// Branches on a vertex v of largest degree: the sets holding v are v plus
// the sets of g - N[v]; the others are the sets of g - v. Pruned by the
// clique-cover bound and, where it can do better (sparse graphs with few
// triangles, such as the Insertions family: 703 against 746 for alpha 701),
// the LP bound.
int solver::branch(const csr_graph &g, int lower, int stop_at, std::vector<int> &out)
{
    out.clear();
    ++stats_.branch_nodes;
    // The LP optimum is at least n/2 (every vertex at one half is feasible),
    // so it is only worth computing when the cover bound is above that.
    const int cover = clique_cover_bound(g);
    if (cover <= lower || (cover > g.size / 2 && lp_bound(g) <= lower))
        return lower;
    int v = 0;
    for (int x = 1; x < g.size; ++x)
        if (g.degree(x) > g.degree(v))
            v = x;

    struct descend {
        int &depth;
        explicit descend(int &d) : depth(d) { ++depth; }
        ~descend() { --depth; }
    } guard(depth_);
    int best = lower;
    std::vector<int> rest, local_of(at(g.size), -1), found;
    csr_graph child;

    // Drop v first: a vertex of largest degree is seldom in a maximum set,
    // so this branch finds a good incumbent sooner.
    for (int x = 0; x < g.size; ++x)
        if (x != v)
            rest.push_back(x);
    induce(g, rest.data(), static_cast<int>(rest.size()), local_of, child);
    const int without_v = solve(child, best, stop_at, found);
    if (without_v > best) {
        best = without_v;
        for (int x : found)
            out.push_back(rest[at(x)]);
        if (stop_at >= 1 && best >= stop_at)
            return best;
    }

    // Take v.
    std::vector<unsigned char> gone(at(g.size), 0);
    gone[at(v)] = 1;
    for (const int *u = g.begin(v); u != g.end(v); ++u)
        gone[at(*u)] = 1;
    rest.clear();
    for (int x = 0; x < g.size; ++x)
        if (!gone[at(x)])
            rest.push_back(x);
    induce(g, rest.data(), static_cast<int>(rest.size()), local_of, child);
    const int child_stop = stop_at >= 1 ? std::max(1, stop_at - 1) : 0;
    const int with_v = solve(child, best - 1, child_stop, found);
    if (with_v > best - 1) {
        best = with_v + 1;
        out.clear();
        for (int x : found)
            out.push_back(rest[at(x)]);
        out.push_back(v);
        std::sort(out.begin(), out.end());
    }
    return best;
}

}  // namespace

int exact_maximum(const csr_graph &g, int lower, int stop_at, std::vector<int> &out,
                  const exact_options &options, exact_stats &stats)
{
    ++stats.calls;
    stats.vertices += g.size;
    solver s(options, stats);
    return s.solve(g, lower, stop_at, out);
}
