// Maximum matchings across two sides, against brute force: the matching
// uses only edges from side 0 to side 1 (whatever else g holds, and
// whatever vertices take no part), and no matching of those edges is
// larger. The tie-break's pairing and the Konig components rely on both.
#include "bipartite.h"
#include "test_graphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The largest matching among `edges` (vertices 0..n-1) by trying each edge
// in and out.
int brute_matching(const edge_pairs &edges, std::size_t from, std::vector<bool> &used)
{
    if (from == edges.size())
        return 0;
    int best = brute_matching(edges, from + 1, used);
    const auto [a, b] = edges[from];
    if (!used[static_cast<std::size_t>(a)] && !used[static_cast<std::size_t>(b)]) {
        used[static_cast<std::size_t>(a)] = used[static_cast<std::size_t>(b)] = true;
        best = std::max(best, 1 + brute_matching(edges, from + 1, used));
        used[static_cast<std::size_t>(a)] = used[static_cast<std::size_t>(b)] = false;
    }
    return best;
}

TEST(MaximumMatching, LargestAcrossTheSidesAndNothingElse)
{
    std::mt19937 rng(44);
    for (int round = 0; round < 3000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 12);
        const edge_pairs edges = random_edges(n, static_cast<int>(rng() % 90), rng);
        SCOPED_TRACE(describe_graph(n, edges));
        std::vector<signed char> side(static_cast<std::size_t>(n));
        for (auto &s : side)
            s = static_cast<signed char>(static_cast<int>(rng() % 3) - 1);
        const csr_graph g = make_csr(n, edges);
        std::vector<int> mate;
        maximum_matching(g, side, mate);
        ASSERT_EQ(static_cast<int>(mate.size()), n);

        edge_pairs across; // vertices 0..n-1, as g's
        for (auto [p, q] : edges) {
            const int a = std::min(p, q) - 1, b = std::max(p, q) - 1;
            const int sa = side[static_cast<std::size_t>(a)], sb = side[static_cast<std::size_t>(b)];
            if ((sa == 0 && sb == 1) || (sa == 1 && sb == 0))
                across.push_back({a, b});
        }
        int pairs = 0;
        for (int v = 0; v < n; ++v) {
            const int m = mate[static_cast<std::size_t>(v)];
            if (m < 0)
                continue;
            ASSERT_LT(m, n);
            ASSERT_EQ(mate[static_cast<std::size_t>(m)], v) << "mates of " << v << " disagree";
            ASSERT_NE(std::find(across.begin(), across.end(), std::pair{std::min(v, m), std::max(v, m)}), across.end())
                << v << " and " << m << " are not joined across the sides";
            pairs += v < m;
        }
        std::vector<bool> used(static_cast<std::size_t>(n), false);
        ASSERT_EQ(pairs, brute_matching(across, 0, used));
    }
}

} // namespace
