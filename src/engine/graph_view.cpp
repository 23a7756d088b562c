#include "graph_view.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>

bool build_graph_view(csr_graph &g, int n, const edge_node *edges)
{
    const std::size_t nodes = static_cast<std::size_t>(n);
    // Two passes over the list: degrees, then placement. Counted in size_t
    // so that a list too long for int offsets is noticed, not wrapped.
    std::vector<std::size_t> fill(nodes + 1, 0);
    for (const edge_node *e = edges; e != nullptr; e = e->link) {
        ++fill[static_cast<std::size_t>(e->from)];
        ++fill[static_cast<std::size_t>(e->to)];
    }
    for (std::size_t v = 1; v <= nodes; ++v)
        fill[v] += fill[v - 1];
    if (fill[nodes] > static_cast<std::size_t>(INT_MAX))
        return false;
    g.size = n;
    g.adj.assign(fill[nodes], 0);
    // fill[v] now starts vertex v's range; placing advances it, so that
    // afterwards it ends the range, and the range of v is
    // [fill[v - 1], fill[v]) with fill[-1] read as 0.
    for (const edge_node *e = edges; e != nullptr; e = e->link) {
        g.adj[fill[static_cast<std::size_t>(e->from - 1)]++] = e->to - 1;
        g.adj[fill[static_cast<std::size_t>(e->to - 1)]++] = e->from - 1;
    }
    // Sort and merge repeats, compacting in place (the compacted list never
    // overtakes the range being read).
    g.start.assign(nodes + 1, 0);
    int out = 0;
    std::size_t from = 0;
    for (std::size_t v = 0; v < nodes; ++v) {
        auto first = g.adj.begin() + static_cast<std::ptrdiff_t>(from);
        auto last = g.adj.begin() + static_cast<std::ptrdiff_t>(fill[v]);
        from = fill[v];
        std::sort(first, last);
        last = std::unique(first, last);
        g.start[v] = out;
        for (auto it = first; it != last; ++it)
            g.adj[static_cast<std::size_t>(out++)] = *it;
    }
    g.start[nodes] = out;
    g.adj.resize(static_cast<std::size_t>(out));
    g.adj.shrink_to_fit();
    return true;
}

void induce(const csr_graph &g, const int *nodes, int count, std::vector<int> &local_of, csr_graph &out)
{
    // local_of must be all -1 again however this ends, bad_alloc included.
    struct restore {
        const int *nodes;
        int count;
        std::vector<int> &map;
        ~restore()
        {
            for (int i = 0; i < count; ++i)
                map[static_cast<std::size_t>(nodes[i])] = -1;
        }
    } guard{nodes, count, local_of};
    bool ascending = true;
    for (int i = 0; i < count; ++i) {
        local_of[static_cast<std::size_t>(nodes[i])] = i;
        if (i > 0 && nodes[i] < nodes[i - 1])
            ascending = false;
    }
    out.size = count;
    out.start.assign(static_cast<std::size_t>(count) + 1, 0);
    out.adj.clear();
    for (int i = 0; i < count; ++i) {
        const int v = nodes[i];
        for (const int *u = g.begin(v); u != g.end(v); ++u) {
            const int k = local_of[static_cast<std::size_t>(*u)];
            if (k >= 0)
                out.adj.push_back(k);
        }
        out.start[static_cast<std::size_t>(i) + 1] = static_cast<int>(out.adj.size());
        if (!ascending)
            std::sort(out.adj.begin() + out.start[static_cast<std::size_t>(i)], out.adj.end());
    }
}

void closed_sketches(const csr_graph &g, std::vector<std::uint64_t> &out)
{
    out.resize(static_cast<std::size_t>(g.size));
    for (int v = 0; v < g.size; ++v) {
        std::uint64_t s = vertex_sketch(v);
        for (const int *u = g.begin(v); u != g.end(v); ++u)
            s |= vertex_sketch(*u);
        out[static_cast<std::size_t>(v)] = s;
    }
}

std::vector<int> degree_greedy_set(const csr_graph &g)
{
    const std::size_t n = static_cast<std::size_t>(g.size);
    std::vector<int> order(n), set;
    for (int v = 0; v < g.size; ++v)
        order[static_cast<std::size_t>(v)] = v;
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return g.degree(p) < g.degree(q); });
    std::vector<unsigned char> blocked(n, 0);
    for (int v : order)
        if (!blocked[static_cast<std::size_t>(v)]) {
            set.push_back(v);
            for (const int *u = g.begin(v); u != g.end(v); ++u)
                blocked[static_cast<std::size_t>(*u)] = 1;
        }
    return set;
}

void sort_vertices(int *vertices, std::size_t count, int bound, std::vector<int> &buffer)
{
    // Below this many, std::sort is at least as fast as the passes over
    // 2,048 buckets.
    constexpr std::size_t radix_min = 1024;
    constexpr int digit_bits = 11;
    constexpr std::size_t buckets = std::size_t{1} << digit_bits;
    if (count < radix_min) {
        std::sort(vertices, vertices + count);
        return;
    }
    buffer.resize(count);
    int *from = vertices;
    int *to = buffer.data();
    // Least significant digit first: each pass is stable, so after the last
    // the list is ordered by every digit.
    const unsigned top = bound > 0 ? static_cast<unsigned>(bound - 1) : 0;
    for (int shift = 0; shift == 0 || (shift < 32 && top >> shift != 0); shift += digit_bits) {
        std::array<std::size_t, buckets> start{};
        for (std::size_t i = 0; i < count; ++i)
            ++start[static_cast<unsigned>(from[i]) >> shift & (buckets - 1)];
        std::size_t sum = 0;
        for (std::size_t &b : start) {
            const std::size_t here = b;
            b = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < count; ++i)
            to[start[static_cast<unsigned>(from[i]) >> shift & (buckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != vertices)
        std::copy(from, from + count, vertices);
}

bool many_in_triangles(const csr_graph &g, int percent)
{
    if (percent <= 0)
        return true;
    const int samples = std::min(g.size, 1024);
    int in_triangle = 0;
    for (int i = 0; i < samples; ++i) {
        const int v = static_cast<int>(static_cast<long long>(i) * g.size / samples);
        // Offsetting only within the row: an edgeless graph's rows are null.
        const int *first = g.begin(v), *last = first + std::min<std::ptrdiff_t>(g.end(v) - first, 16);
        bool found = false;
        for (const int *a = first; a != last && !found; ++a)
            for (const int *b = a + 1; b != last && !found; ++b)
                found = std::binary_search(g.begin(*a), g.end(*a), *b);
        in_triangle += found;
    }
    return in_triangle * 100 >= percent * samples;
}
