// The bitset rows and the order of their positions (see bit_rows.h).
#include "bit_rows.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

#include "clique_cover.h"

namespace {

// The positions 0..m-1, clique by clique: a greedy cover that takes, again
// and again, the largest clique grown from any node left (each grown by
// adding the candidate with the most neighbours among the candidates), its
// members in ascending degree (deg, by position). The clique grown from a
// node only shrinks as nodes are taken, mostly, so the sizes are kept in a
// heap and recomputed lazily: the top is grown again and taken if it still
// beats the next. order[i] is the position that goes i-th. False, with order
// unspecified, when the work passes a budget of word operations
// proportional to what one greedy cover pass costs a few hundred times
// over: the order has to pay for itself within the search's first few
// hundred nodes, and dense graphs of thousands of nodes would take seconds.
bool clique_first_order(const bit_rows &rows, const std::vector<int> &deg, std::vector<int> &order)
{
    const int m = rows.size();
    const int nw = rows.words();
    const long long budget = 512LL * m * nw + 100000;
    long long work = 0;
    order.clear();
    node_bitset alive(m);
    alive.fill();
    std::vector<bit_word> cand(nw);
    std::vector<int> clique;
    // Grows the clique from s among the nodes alive into `clique`.
    auto grow = [&](int s) {
        clique.assign(1, s);
        const bit_word *a = rows.row(s);
        for (int x = 0; x < nw; ++x)
            cand[x] = a[x] & alive.data()[x];
        for (;;) {
            int best = -1;
            int best_links = -1;
            for (int x = 0; x < nw; ++x) {
                for (bit_word y = cand[x]; y != 0; y &= y - 1) {
                    const int u = x * 64 + std::countr_zero(y);
                    const bit_word *r = rows.row(u);
                    int links = 0;
                    for (int z = 0; z < nw; ++z)
                        links += std::popcount(r[z] & cand[z]);
                    if (links > best_links) {
                        best_links = links;
                        best = u;
                    }
                    work += nw;
                }
            }
            if (best < 0)
                break;
            clique.push_back(best);
            const bit_word *b = rows.row(best);
            for (int x = 0; x < nw; ++x)
                cand[x] &= b[x];
        }
    };
    // Max-heap on (size, -position): ties go to the lower position.
    std::vector<std::pair<int, int>> heap;
    heap.reserve(m);
    for (int s = 0; s < m; ++s)
        heap.emplace_back(m + 1, -s);
    std::make_heap(heap.begin(), heap.end());
    while (!heap.empty()) {
        if (work > budget)
            return false;
        std::pop_heap(heap.begin(), heap.end());
        const int s = -heap.back().second;
        heap.pop_back();
        if (!alive.test(s))
            continue;
        grow(s);
        const int size = static_cast<int>(clique.size());
        if (!heap.empty() && heap.front().first > size) {
            heap.emplace_back(size, -s);
            std::push_heap(heap.begin(), heap.end());
            continue;
        }
        std::stable_sort(clique.begin(), clique.end(), [&](int a, int b) { return deg[a] < deg[b]; });
        for (int v : clique) {
            order.push_back(v);
            alive.reset(v);
        }
    }
    return static_cast<int>(order.size()) == m;
}

} // namespace

bit_rows::bit_rows(const csr_graph &g) : m_(g.size), nw_(words_for(g.size)), pos_of_(g.size, -1) {}

// Makes `order` the positions (order[i]: the vertex at position i) and
// fills the rows for them.
void bit_rows::build(const csr_graph &g, std::vector<int> order)
{
    node_of_ = std::move(order);
    for (int i = 0; i < m_; ++i)
        pos_of_[node_of_[i]] = i;
    rows_.assign(static_cast<std::size_t>(m_) * nw_, 0);
    for (int i = 0; i < m_; ++i) {
        const int v = node_of_[i];
        bit_word *r = rows_.data() + static_cast<std::size_t>(i) * nw_;
        for (const int *k = g.begin(v); k != g.end(v); ++k)
            bits_set(r, pos_of_[*k]);
    }
}

bit_rows bit_rows::for_search(const csr_graph &g, clique_order_rule rule)
{
    bit_rows rows(g);
    const int m = rows.m_;
    std::vector<int> deg(m, 0);
    std::vector<int> by_number(m);
    std::iota(by_number.begin(), by_number.end(), 0);
    for (int v = 0; v < m; ++v)
        deg[v] = g.degree(v);
    // Ascending degree (ties by node number): the greedy clique cover then
    // starts from the nodes that are hardest to cover, and the branching,
    // which runs from the last colour class down, meets high-degree nodes
    // first.
    std::vector<int> by_degree = by_number;
    std::stable_sort(by_degree.begin(), by_degree.end(), [&](int a, int b) { return deg[a] < deg[b]; });
    rows.build(g, by_degree);
    // Structured graphs (queens, quasigroups) are often numbered row by row,
    // and then the greedy cover in node-number order is far tighter (one
    // clique per row); the root cover size picks the order.
    clique_cover cover(rows);
    std::vector<bit_word> u(rows.nw_), q(rows.nw_);
    node_bitset all(m);
    all.fill();
    const int cover_by_degree = cover.count(all.data(), u.data(), q.data());
    rows.build(g, by_number);
    // On a tie, dense graphs keep node-number order when they are numbered
    // row by row (regular structured graphs tie at the root yet cover far
    // better by rows deeper down), sparse ones ascending degree (measured on
    // the mug and Insertions graphs). Numbered row by row means that at
    // least half the nodes are adjacent to the next: without that test the
    // tie also went to number order on randomly numbered graphs, where it is
    // no better than any other order and can be far worse than the degree
    // order (a question of le450_25d's first class, 369 nodes: 2.4 s by
    // degree, not within 60 s by number; the whole colouring went from over
    // 10 minutes to 80 s on one thread, 47 s on two).
    long long degree_sum = 0;
    for (int v = 0; v < m; ++v)
        degree_sum += deg[v];
    const bool dense = degree_sum >= 8LL * m;
    int next_adjacent = 0;
    for (int i = 0; i + 1 < m; ++i)
        next_adjacent += bits_test(rows.row(i), i + 1);
    const bool by_rows = 2 * next_adjacent >= m - 1;
    const int cover_by_number = cover.count(all.data(), u.data(), q.data());
    if (cover_by_number > cover_by_degree || (cover_by_number == cover_by_degree && !(dense && by_rows)))
        rows.build(g, by_degree);

    // Graphs made of planted cliques (Leighton's le450 graphs) are covered
    // far better by their large cliques than by either greedy pass: on
    // le450_25b the root cover drops from 87 to 81 against a greedy set of
    // 76, and with the positions clique by clique the greedy pass never uses
    // more classes on any candidate set than the cliques it meets (a class
    // started at a clique's first node takes the rest of it). But the
    // positions also fix the branching order, and where the bound stays far
    // off it is the degree order that finds and proves the maximum sooner
    // (le450_15b, root cover 97 -> 88 against 77: the maximum in 11 s by
    // degree, not within 90 s by cliques). So the clique order is taken only
    // when its cover is the smallest and within 12 % of the greedy set
    // (le450_25b: 7 % for its first class and 11 % for its second, the
    // whole colouring in 6 s instead of 10 minutes, on two threads;
    // le450_25a 13 %, already 1 s by degree; le450_15b 14 %, le450_25c
    // 29 %). It is not even made when the cover found is that close, nor
    // on graphs with an edge density above 1/8 or a cover below 20: there a
    // few nodes make a large percentage, and the cover by cliques costs
    // more than the search (DSJC250.9, r250.5, school1: 1.4 to 4 times the
    // time of the whole colouring when it was made for every class).
    if (rule == clique_order_rule::never || m < 2)
        return rows;
    const bool always = rule == clique_order_rule::always;
    constexpr long long gap_percent = 12;
    const int best_cover = std::min(cover_by_degree, cover_by_number);
    if (!always && (best_cover < 20 || degree_sum * 8 > static_cast<long long>(m) * m))
        return rows;
    std::vector<int> lower;
    const int g_size = greedy_independent_set(rows, lower);
    auto close = [&](int c) { return static_cast<long long>(c - g_size) * 100 <= gap_percent * g_size; };
    if (!always && close(best_cover))
        return rows;
    std::vector<int> pos_deg(m);
    for (int i = 0; i < m; ++i)
        pos_deg[i] = deg[rows.node_of_[i]];
    std::vector<int> order;
    if (!clique_first_order(rows, pos_deg, order))
        return rows;
    std::vector<int> current = rows.node_of_;
    std::vector<int> by_cliques(m);
    for (int i = 0; i < m; ++i)
        by_cliques[i] = current[order[i]];
    rows.build(g, std::move(by_cliques));
    const int cover_by_cliques = cover.count(all.data(), u.data(), q.data());
    if (!always && (cover_by_cliques >= best_cover || !close(cover_by_cliques)))
        rows.build(g, std::move(current));
    return rows;
}

int greedy_independent_set(const bit_rows &rows, std::vector<int> &out)
{
    const int m = rows.size();
    const int nw = rows.words();
    std::vector<int> deg(m);
    node_bitset alive(m);
    alive.fill();
    for (int v = 0; v < m; ++v)
        deg[v] = bits_count(rows.row(v), nw);
    out.clear();
    for (;;) {
        int best = -1;
        for (int v = alive.first(); v >= 0; v = alive.next(v + 1))
            if (best < 0 || deg[v] < deg[best])
                best = v;
        if (best < 0)
            break;
        out.push_back(best);
        // Remove N[best]; every neighbour of a removed node loses a degree.
        std::vector<int> gone{best};
        const bit_word *a = rows.row(best);
        for (int x = 0; x < nw; ++x) {
            bit_word y = a[x] & alive.data()[x];
            while (y) {
                gone.push_back(x * 64 + std::countr_zero(y));
                y &= y - 1;
            }
        }
        for (int g : gone)
            alive.reset(g);
        for (int g : gone) {
            const bit_word *r = rows.row(g);
            for (int x = 0; x < nw; ++x) {
                bit_word y = r[x] & alive.data()[x];
                while (y) {
                    --deg[x * 64 + std::countr_zero(y)];
                    y &= y - 1;
                }
            }
        }
    }
    return static_cast<int>(out.size());
}
