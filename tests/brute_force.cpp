#include "brute_force.h"

#include <algorithm>
#include <bit>

std::vector<vertex_mask> neighbour_masks(int n, const edge_pairs &edges)
{
    std::vector<vertex_mask> adj(static_cast<std::size_t>(n), 0);
    for (auto [a, b] : edges) {
        adj[static_cast<std::size_t>(a - 1)] |= vertex_mask{1} << (b - 1);
        adj[static_cast<std::size_t>(b - 1)] |= vertex_mask{1} << (a - 1);
    }
    return adj;
}

std::vector<vertex_mask> neighbour_masks(const csr_graph &g)
{
    std::vector<vertex_mask> adj(static_cast<std::size_t>(g.size), 0);
    for (int v = 0; v < g.size; ++v)
        for (const int *u = g.begin(v); u != g.end(v); ++u)
            adj[static_cast<std::size_t>(v)] |= vertex_mask{1} << *u;
    return adj;
}

vertex_mask all_of(int n) { return n >= 64 ? ~vertex_mask{0} : (vertex_mask{1} << n) - 1; }

int brute_max_independent(const std::vector<vertex_mask> &adj, vertex_mask candidates)
{
    int taken = 0;
    for (;;) {
        if (candidates == 0)
            return taken;
        int most = -1, most_degree = -1;
        bool reduced = false;
        for (vertex_mask rest = candidates; rest != 0; rest &= rest - 1) {
            const int v = std::countr_zero(rest);
            const int degree = std::popcount(adj[static_cast<std::size_t>(v)] & candidates);
            if (degree <= 1) {
                ++taken;
                candidates &= ~(adj[static_cast<std::size_t>(v)] | (vertex_mask{1} << v));
                reduced = true;
                break;
            }
            if (degree > most_degree) {
                most = v;
                most_degree = degree;
            }
        }
        if (reduced)
            continue;
        const vertex_mask without = candidates & ~(vertex_mask{1} << most);
        return taken +
            std::max(brute_max_independent(adj, without),
                     1 + brute_max_independent(adj, without & ~adj[static_cast<std::size_t>(most)]));
    }
}

int brute_max_independent(int n, const edge_pairs &edges, const std::vector<bool> &allowed)
{
    const std::vector<vertex_mask> adj = neighbour_masks(n, edges);
    vertex_mask candidates = 0;
    for (int k = 0; k < n; ++k)
        if (allowed[static_cast<std::size_t>(k)] && !(adj[static_cast<std::size_t>(k)] >> k & 1))
            candidates |= vertex_mask{1} << k;
    return brute_max_independent(adj, candidates);
}
