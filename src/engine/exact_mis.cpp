#include "exact_mis.h"

#include <algorithm>
#include <cstddef>

#include "bipartite.h"
#include "dense_search.h"

namespace {

// The connected components of g, each a list of vertices, smallest first.
std::vector<std::vector<int>> components(const csr_graph &g)
{
    std::vector<std::vector<int>> parts;
    std::vector<unsigned char> seen(static_cast<std::size_t>(g.size), 0);
    for (int s = 0; s < g.size; ++s) {
        if (seen[static_cast<std::size_t>(s)])
            continue;
        std::vector<int> part{s};
        seen[static_cast<std::size_t>(s)] = 1;
        for (std::size_t i = 0; i < part.size(); ++i)
            for (const int *u = g.begin(part[i]); u != g.end(part[i]); ++u)
                if (!seen[static_cast<std::size_t>(*u)]) {
                    seen[static_cast<std::size_t>(*u)] = 1;
                    part.push_back(*u);
                }
        std::sort(part.begin(), part.end());
        parts.push_back(std::move(part));
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const std::vector<int> &a, const std::vector<int> &b) { return a.size() < b.size(); });
    return parts;
}

// exact_maximum's contract for one connected, reduced graph.
int solve_component(const csr_graph &g, int lower, int stop_at, std::vector<int> &out,
                    const exact_options &options, exact_stats &stats)
{
    if (options.bipartite && bipartite_maximum(g, out)) {
        ++stats.bipartite;
        const int size = static_cast<int>(out.size());
        if (size > lower)
            return size;
        out.clear();
        return lower;
    }
    ++stats.searches;
    stats.largest_search = std::max(stats.largest_search, g.size);
    return dense_maximum(g, lower, stop_at, out, &stats.search_nodes);
}

}  // namespace

int exact_maximum(const csr_graph &g, int lower, int stop_at, std::vector<int> &out,
                  const exact_options &options, exact_stats &stats)
{
    out.clear();
    ++stats.calls;
    stats.vertices += g.size;
    kernel k;
    k.load(g);
    k.reduce(options.rules);
    csr_graph kg;
    std::vector<int> ids;
    k.extract(kg, ids);
    stats.kernel_vertices += kg.size;

    // The maximum is the sum over the components, so all but the largest are
    // solved outright and the bound and the early stop go to the largest.
    int total = k.offset();
    std::vector<int> kernel_set;
    std::vector<int> part_set;
    std::vector<int> local_of(static_cast<std::size_t>(kg.size), -1);
    csr_graph part;
    const auto parts = components(kg);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        induce(kg, parts[i].data(), static_cast<int>(parts[i].size()), local_of, part);
        const bool last = i + 1 == parts.size();
        const int part_lower = last ? std::max(0, lower - total) : 0;
        const int part_stop = last && stop_at >= 1 ? std::max(1, stop_at - total) : 0;
        const int size = solve_component(part, part_lower, part_stop, part_set, options, stats);
        if (size <= part_lower)
            return lower;  // only the last part can come back empty-handed
        total += size;
        for (int v : part_set)
            kernel_set.push_back(ids[static_cast<std::size_t>(parts[i][static_cast<std::size_t>(v)])]);
    }
    if (total <= lower)
        return lower;
    out = k.lift(kernel_set);
    return total;
}
