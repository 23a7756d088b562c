// Knuth's estimate of a bitset search's tree size (see searcher.h).
//
// Knuth ("Estimating the efficiency of backtrack programs", 1975): follow
// one path from the root, at each node choosing a child uniformly among its
// b children; the sum over the path of the products of the b's met so far
// has the tree's node count as its expectation. Averaged over random dives
// it tells two orders of one graph apart long before either search would
// end: where the positions' order matters (le450_5c: 735,393 nodes by
// degree against 124,676 clique by clique) the means of 256 dives differ by
// the same factor or more. What the estimate can't see is an incumbent
// that grows as the search goes, so it is taken against the best set known
// when it is made.
#include <atomic>
#include <cstdint>
#include <vector>

#include "searcher.h"

double searcher::estimate_tree(int best, int dives, std::uint64_t seed, long long &work)
{
    // xorshift64: reproducible, and independent of the standard library's
    // generators, whose sequences are not fixed across implementations.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    level &L = lv(0);
    level &below = lv(1);
    std::vector<bit_word> p(static_cast<std::size_t>(nw_));
    const int top0 = top_;
    const bool incremental = env_.nodes_spent.load(std::memory_order_relaxed) >= env_.options.incremental_bound_after;
    double sum = 0;
    for (int dive = 0; dive < dives; ++dive) {
        for (int x = 0; x < nw_; ++x)
            p[static_cast<std::size_t>(x)] = 0;
        for (int v = 0; v < rows_.size(); ++v)
            bits_set(p.data(), v);
        int cnt = 0;
        double weight = 1; // the product of the branching counts on the path
        double estimate = 1;
        // Each step is one search node's work, as expand() does it (no
        // component split, no weights): reduce, cover, filter, then one of
        // the branches the bound keeps.
        for (;;) {
            ++work;
            cnt += reduce(p.data());
            if (bits_none(p.data(), nw_))
                break;
            const int kmin = best - cnt + 1;
            const cover_result cover =
                cover_.partition(p.data(), kmin, L.order.data(), L.colour.data(), L.tmp.data(), below.tmp.data());
            if (cover.forced >= 0) {
                ++cnt;
                const bit_word *a = row(cover.forced);
                for (int x = 0; x < nw_; ++x)
                    p[static_cast<std::size_t>(x)] &= ~a[x];
                bits_reset(p.data(), cover.forced);
                continue;
            }
            int len = cover.listed;
            if (cover.low_classes != nullptr)
                len = filter_.filter(cover.low_classes, kmin, L.order.data(), L.colour.data(), len, incremental);
            // The branches expand() would take: from the top of the list
            // down, while the class bound still beats the incumbent.
            int branches = 0;
            while (branches < len && cnt + L.colour[len - 1 - branches] > best)
                ++branches;
            if (branches == 0)
                break;
            weight *= branches;
            estimate += weight;
            // Branch k from the top sees the candidates without the k
            // branched on before it, as in expand()'s loop.
            const int k = static_cast<int>(next() % static_cast<std::uint64_t>(branches));
            for (int j = len - 1; j > len - 1 - k; --j)
                bits_reset(p.data(), L.order[j]);
            const int v = L.order[len - 1 - k];
            const bit_word *a = row(v);
            for (int x = 0; x < nw_; ++x)
                p[static_cast<std::size_t>(x)] &= ~a[x];
            bits_reset(p.data(), v);
            ++cnt;
        }
        top_ = top0;
        sum += estimate;
    }
    return dives > 0 ? sum / dives : 0;
}
