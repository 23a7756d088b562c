// Brute-force references for a report's check (colouring_reference.h): a
// largest independent set by branching, and the first-met set found both node
// by node and by walking the enumeration order.
#include "colouring_reference.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>
#include <vector>

small_graph make_small_graph(int n, const edge_pairs &edges)
{
    small_graph g;
    g.n = n;
    g.adj.assign(static_cast<size_t>(n), 0);
    for (auto [a, b] : edges) {
        if (a == b) {
            g.self_loop = true;
            continue;
        }
        g.adj[a - 1] |= node_mask{1} << (b - 1);
        g.adj[b - 1] |= node_mask{1} << (a - 1);
    }
    return g;
}

bool independent(const small_graph &g, node_mask s)
{
    for (node_mask rest = s; rest != 0; rest &= rest - 1)
        if (g.adj[static_cast<size_t>(std::countr_zero(rest))] & s)
            return false;
    return true;
}

// The size of a largest independent set within p. A node with at most one
// neighbour left belongs to some largest set, so it is taken without
// branching; otherwise the search branches on a node of highest degree.
int largest_independent(const small_graph &g, node_mask p)
{
    int forced = 0;
    for (;;) {
        int branch = -1;
        int branch_degree = 0;
        bool reduced = false;
        for (node_mask rest = p; rest != 0; rest &= rest - 1) {
            int v = std::countr_zero(rest);
            if (!(p & (node_mask{1} << v)))
                continue;
            int degree = std::popcount(g.adj[static_cast<size_t>(v)] & p);
            if (degree <= 1) {
                p &= ~(g.adj[static_cast<size_t>(v)] | node_mask{1} << v);
                ++forced;
                reduced = true;
            } else if (degree > branch_degree) {
                branch = v;
                branch_degree = degree;
            }
        }
        if (p == 0)
            return forced;
        if (!reduced) {
            node_mask without = p & ~(node_mask{1} << branch);
            int skip = largest_independent(g, without);
            int keep = 1 + largest_independent(g, without & ~g.adj[static_cast<size_t>(branch)]);
            return forced + std::max(skip, keep);
        }
    }
}

namespace {

// Of the independent sets of the given size within avail (one exists), the
// first one the enumeration order meets: test i looks at subset g(2^n - 1 - i),
// g(k) = k ^ (k >> 1), node 1 the most significant bit. Walks the order
// itself, so it costs up to 2^n tests.
node_mask first_met_by_enumeration(const small_graph &g, node_mask avail, int size)
{
    const int n = g.n;
    const node_mask all = (node_mask{1} << n) - 1;
    for (node_mask i = 0; i <= all; ++i) {
        node_mask k = all - i;
        node_mask code = k ^ (k >> 1);
        node_mask s = 0;
        for (int node = 1; node <= n; ++node)
            if (code & (node_mask{1} << (n - node)))
                s |= node_mask{1} << (node - 1);
        if ((s & ~avail) == 0 && std::popcount(s) == size && independent(g, s))
            return s;
    }
    return 0;
}

// The same set, found node by node from node 1 instead: of two sets, at the
// first node where they differ, the one holding it is met first exactly when
// they have an even number of common members before it. So with the members
// below node k fixed, node k goes in when that count is even and a set of the
// size still exists with it, or when the count is odd and none exists
// without it. Costs about n largest-set queries.
node_mask first_met_by_rule(const small_graph &g, node_mask avail, int size)
{
    node_mask chosen = 0;
    int taken = 0;
    node_mask open = avail; // undecided nodes not adjacent to a chosen one
    for (int v = 0; v < g.n; ++v) {
        const node_mask bit = node_mask{1} << v;
        if (!(open & bit))
            continue;
        open &= ~bit;
        const bool with = taken + 1 + largest_independent(g, open & ~g.adj[static_cast<size_t>(v)]) >= size;
        const bool without = taken + largest_independent(g, open) >= size;
        if (taken % 2 == 0 ? with : !without) {
            chosen |= bit;
            ++taken;
            open &= ~g.adj[static_cast<size_t>(v)];
        }
    }
    return taken == size ? chosen : 0;
}

} // namespace

bool reference_classes(const small_graph &g, bool compare_enumeration, std::vector<node_mask> &classes,
                       std::string &fault)
{
    const node_mask all = g.n == 0 ? 0 : (node_mask{1} << g.n) - 1;
    classes.clear();
    node_mask covered = 0;
    while (covered != all) {
        const int size = largest_independent(g, all & ~covered);
        const node_mask found = first_met_by_rule(g, all & ~covered, size);
        if (found == 0) {
            fault = "reference found no class (harness fault)";
            return false;
        }
        if (compare_enumeration && first_met_by_enumeration(g, all & ~covered, size) != found) {
            fault = "the two references disagree (harness fault)";
            return false;
        }
        classes.push_back(found);
        covered |= found;
    }
    return true;
}

std::string describe_classes(const std::vector<node_mask> &classes)
{
    std::string out;
    for (node_mask c : classes) {
        out += "{";
        for (node_mask rest = c; rest != 0; rest &= rest - 1)
            out += " " + std::to_string(std::countr_zero(rest) + 1);
        out += " }";
    }
    return out;
}
