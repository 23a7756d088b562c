// What the engine's tests share (engine_checks.h).
#include "engine_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <sstream>

// Prints node numbers from 1, though excluded is indexed from 0. In check_against_enumeration it
// shows the exclusions the failing class started from, since they are updated only after the
// asserts.
std::string describe(int n, const edge_pairs &edges, const std::vector<unsigned char> &excluded)
{
    std::ostringstream os;
    os << "n = " << n << ", edges:";
    for (auto [a, b] : edges)
        os << " " << a << "-" << b;
    os << "\nexcluded:";
    for (int k = 1; k <= n; ++k)
        if (excluded[k - 1])
            os << " " << k;
    return os.str();
}

// A subset is a mask with node k at bit n - k (node 1 most significant).

std::uint32_t gray(std::uint32_t k) { return k ^ (k >> 1); }

// Walks the Gray codes downwards, from the code of 2^n - 1 to that of 0. For n = 3 the masks are
// 4, 5, 7, 6, 2, 3, 1, 0: node 1 alone comes first and the empty set last.
std::uint32_t enumerated(int n, std::uint32_t i) { return gray((std::uint32_t{1} << n) - 1 - i); }

std::uint32_t bit_of(int n, int k) { return std::uint32_t{1} << (n - k); }

// Undoes gray by a running parity from node 1 down. For n = 3 and s = 7 the parities are 1, 0, 1,
// so h = 5, and gray(5) = 5 ^ 2 = 7. A larger h means an earlier place in the enumeration.
std::uint32_t inverse_gray(int n, std::uint32_t s)
{
    std::uint32_t h = 0;
    int parity = 0;
    for (int k = 1; k <= n; ++k) {
        if (s & bit_of(n, k))
            parity ^= 1;
        if (parity)
            h |= bit_of(n, k);
    }
    return h;
}

bool parity_rule_before(int n, std::uint32_t a, std::uint32_t b)
{
    int common = 0;
    for (int k = 1; k <= n; ++k) {
        bool ia = a & bit_of(n, k), ib = b & bit_of(n, k);
        // The first node where the sets differ decides: with an even number of shared nodes before
        // it the set holding it comes first, with an odd number the other. For n = 3, {1,3}
        // precedes {1,2}, as they share node 1 and differ at node 2.
        if (ia != ib)
            return ia == (common % 2 == 0);
        if (ia)
            ++common;
    }
    // Equal masks: neither comes before the other.
    return false;
}

std::vector<std::uint32_t> adjacency_masks(int n, const edge_pairs &edges)
{
    std::vector<std::uint32_t> adj(n, 0);
    for (auto [a, b] : edges) {
        // Both directions are stored because independence_table looks only in the row of a set's
        // lowest-bit node.
        adj[a - 1] |= bit_of(n, b);
        adj[b - 1] |= bit_of(n, a);
    }
    return adj;
}

std::vector<unsigned char> independence_table(int n, const std::vector<std::uint32_t> &adj)
{
    std::vector<unsigned char> ind(std::size_t{1} << n, 0);
    ind[0] = 1;
    for (std::uint32_t s = 1; s < (std::uint32_t{1} << n); ++s) {
        int low = std::countr_zero(s); // bit low is node n - low
        // Clearing the lowest bit gives a smaller mask, so ind[rest] is already final when s is
        // reached.
        std::uint32_t rest = s & (s - 1);
        ind[s] = ind[rest] && !(adj[n - low - 1] & rest);
    }
    return ind;
}

std::uint32_t enumeration_first_met(int n, const std::vector<unsigned char> &ind, std::uint32_t candidates)
{
    std::uint32_t best = 0;
    int best_size = 0;
    // Stops short of the last index, the empty set, which the initial best of 0 already stands
    // for.
    for (std::uint32_t i = 0; i + 1 < (std::uint32_t{1} << n); ++i) {
        std::uint32_t s = enumerated(n, i);
        if ((s & ~candidates) || !ind[s])
            continue;
        int size = std::popcount(s);
        // Strictly greater, so among sets of equal size the one met first stays.
        if (size > best_size) {
            best_size = size;
            best = s;
        }
    }
    return best;
}

std::uint32_t mask_of(int n, const std::vector<unsigned char> &members)
{
    std::uint32_t s = 0;
    for (int k = 1; k <= n; ++k)
        if (members[k - 1])
            s |= bit_of(n, k);
    return s;
}

std::vector<std::vector<unsigned char>> greedy_classes(const graph_fixture &f, std::vector<unsigned char> excluded,
                                                       int *failure)
{
    std::vector<std::vector<unsigned char>> classes;
    int limit = f.n;
    for (;;) {
        std::vector<unsigned char> chosen(f.n, 7);
        int size = engine_first_met(f.g, excluded.data(), limit, chosen.data());
        if (size <= 0) {
            if (failure)
                *failure = size;
            return classes;
        }
        classes.push_back(chosen);
        for (int k = 0; k < f.n; ++k)
            if (chosen[k])
                excluded[k] = 1;
        // The next class draws on fewer nodes, so it cannot be larger than this one.
        limit = size;
    }
}

void check_against_enumeration(int n, const edge_pairs &edges, std::vector<unsigned char> excluded,
                               const engine_setup &setup, const std::function<void(const engine_stats &)> &after_class)
{
    const auto ind = independence_table(n, adjacency_masks(n, edges));
    graph_fixture f(n, edges, setup.options);
    ASSERT_NE(f.g, nullptr);
    std::uint32_t uncoloured = mask_of(n, std::vector<unsigned char>(n, 1)) & ~mask_of(n, excluded);
    int limit = n;
    for (int class_no = 1;; ++class_no) {
        std::uint32_t want = enumeration_first_met(n, ind, uncoloured);
        // Filled with a value other than 0 and 1, so that a byte the engine leaves unwritten shows
        // up in the checks below.
        std::vector<unsigned char> chosen(n, 7);
        int size = engine_first_met(f.g, excluded.data(), limit, chosen.data());
        ASSERT_EQ(mask_of(n, chosen), want) << "class " << class_no << ", " << describe(n, edges, excluded);
        ASSERT_EQ(size, std::popcount(want)) << describe(n, edges, excluded);
        for (int k = 0; k < n; ++k)
            ASSERT_LE(chosen[k], 1);
        // Also runs for the final call, which finds no nodes left and returns size 0.
        if (after_class)
            after_class(engine_last_stats(f.g));
        if (size == 0)
            return;
        uncoloured &= ~want;
        for (int k = 0; k < n; ++k)
            if (chosen[k])
                excluded[k] = 1;
        limit = size;
    }
}

edge_pairs random_regular(int n, int degree, std::mt19937 &rng)
{
    // Starts afresh after a loop or repeated pair. A degree of n or more has no simple graph, so
    // for positive n this would never end.
    for (;;) {
        std::vector<int> stubs;
        for (int v = 1; v <= n; ++v)
            for (int d = 0; d < degree; ++d)
                stubs.push_back(v);
        std::shuffle(stubs.begin(), stubs.end(), rng);
        edge_pairs edges;
        bool ok = true;
        for (std::size_t i = 0; ok && i < stubs.size(); i += 2) {
            // Ordering the ends makes a-b and b-a the same pair for the search. An odd number of
            // stubs would make i + 1 read past the end.
            int a = std::min(stubs[i], stubs[i + 1]), b = std::max(stubs[i], stubs[i + 1]);
            ok = a != b && std::find(edges.begin(), edges.end(), std::make_pair(a, b)) == edges.end();
            edges.push_back({a, b});
        }
        if (ok)
            return edges;
    }
}

void against_enumeration_on_small_graphs(const engine_setup &setup, int graphs, unsigned seed,
                                         const std::function<void(const engine_stats &)> &after_class)
{
    std::mt19937 rng(seed);
    for (int gi = 0; gi < graphs; ++gi) {
        const int n = 12 + static_cast<int>(rng() % 7);
        // The percentage falls as n grows, keeping the average degree in a similar range: 25 to 45
        // for n = 12, 16 to 30 for n = 18.
        const int percent = static_cast<int>((300 + rng() % 250) / n);
        check_against_enumeration(n, random_edges(n, percent, rng), std::vector<unsigned char>(n, 0), setup,
                                  after_class);
        // A fatal assert only returns from the function it is in, so the loop has to look for it
        // itself.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
