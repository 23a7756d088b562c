#include "bipartite.h"

#include <climits>
#include <cstddef>

namespace {

// Two-colours g breadth first: side[v] is 0 or 1 with every edge between the
// sides. False when some edge joins two vertices of one side.
bool two_colour(const csr_graph &g, std::vector<signed char> &side)
{
    side.assign(static_cast<std::size_t>(g.size), -1);
    std::vector<int> queue;
    queue.reserve(static_cast<std::size_t>(g.size));
    for (int s = 0; s < g.size; ++s) {
        if (side[static_cast<std::size_t>(s)] >= 0)
            continue;
        side[static_cast<std::size_t>(s)] = 0;
        queue.clear();
        queue.push_back(s);
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const int v = queue[i];
            for (const int *u = g.begin(v); u != g.end(v); ++u) {
                signed char &su = side[static_cast<std::size_t>(*u)];
                if (su < 0) {
                    su = static_cast<signed char>(1 - side[static_cast<std::size_t>(v)]);
                    queue.push_back(*u);
                } else if (su == side[static_cast<std::size_t>(v)]) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

// Phases of one breadth-first layering from every free side-0 vertex, then
// vertex-disjoint shortest augmenting paths along the layers, found depth
// first with an explicit stack.
//
// The phases read only the edges from side 0 to side 1, so those are copied
// first into rows of their own (each side-0 vertex's side-1 neighbours, in
// g's order): the phases then visit exactly the edges they visited on g,
// in the same order, and find the same matching, without stepping over the
// rest on every phase. Where the matching pairs a witness with the vertices
// outside it (the tie-break), the edges among the outside vertices are most
// of g's (ca-CondMat: the matching took 11 % of the whole run's
// instructions before).
void maximum_matching(const csr_graph &g, const std::vector<signed char> &side, std::vector<int> &mate)
{
    const std::size_t n = static_cast<std::size_t>(g.size);
    std::size_t kept = 0, all = 0;
    for (int v = 0; v < g.size; ++v)
        if (side[static_cast<std::size_t>(v)] == 0)
            for (const int *y = g.begin(v); y != g.end(v); ++y) {
                kept += side[static_cast<std::size_t>(*y)] == 1;
                ++all;
            }
    // Where every edge of side 0 crosses (bipartite graphs, trees) the copy
    // would be g's own rows: g's are read instead.
    std::vector<int> own_start, own_row;
    if (kept != all) {
        own_start.assign(n + 1, 0);
        own_row.reserve(kept);
        for (int v = 0; v < g.size; ++v) {
            if (side[static_cast<std::size_t>(v)] == 0)
                for (const int *y = g.begin(v); y != g.end(v); ++y)
                    if (side[static_cast<std::size_t>(*y)] == 1)
                        own_row.push_back(*y);
            own_start[static_cast<std::size_t>(v) + 1] = static_cast<int>(own_row.size());
        }
    }
    const std::vector<int> &row_start = kept != all ? own_start : g.start;
    const std::vector<int> &row = kept != all ? own_row : g.adj;

    mate.assign(n, -1);
    std::vector<int> dist(n), next(n), queue, stack;
    queue.reserve(n);
    for (;;) {
        queue.clear();
        for (int v = 0; v < g.size; ++v) {
            if (side[static_cast<std::size_t>(v)] != 0)
                continue;
            if (mate[static_cast<std::size_t>(v)] < 0) {
                dist[static_cast<std::size_t>(v)] = 0;
                queue.push_back(v);
            } else {
                dist[static_cast<std::size_t>(v)] = INT_MAX;
            }
        }
        bool reachable = false;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const int v = queue[i];
            const int *first = row.data() + row_start[static_cast<std::size_t>(v)];
            const int *last = row.data() + row_start[static_cast<std::size_t>(v) + 1];
            for (const int *y = first; y != last; ++y) {
                const int w = mate[static_cast<std::size_t>(*y)];
                if (w < 0) {
                    reachable = true;
                } else if (dist[static_cast<std::size_t>(w)] == INT_MAX) {
                    dist[static_cast<std::size_t>(w)] = dist[static_cast<std::size_t>(v)] + 1;
                    queue.push_back(w);
                }
            }
        }
        if (!reachable)
            return;
        for (int v = 0; v < g.size; ++v)
            next[static_cast<std::size_t>(v)] = row_start[static_cast<std::size_t>(v)];
        for (int root = 0; root < g.size; ++root) {
            if (side[static_cast<std::size_t>(root)] != 0 || mate[static_cast<std::size_t>(root)] >= 0)
                continue;
            // stack holds side-0 vertices, each reached through its old mate.
            stack.assign(1, root);
            while (!stack.empty()) {
                const int v = stack.back();
                int &k = next[static_cast<std::size_t>(v)];
                if (k == row_start[static_cast<std::size_t>(v) + 1]) {
                    dist[static_cast<std::size_t>(v)] = INT_MAX; // a dead end for this phase
                    stack.pop_back();
                    continue;
                }
                const int y = row[static_cast<std::size_t>(k++)];
                const int w = mate[static_cast<std::size_t>(y)];
                if (w >= 0) {
                    if (dist[static_cast<std::size_t>(w)] == dist[static_cast<std::size_t>(v)] + 1)
                        stack.push_back(w);
                    continue;
                }
                // y is free: flip the path root .. v, y.
                int free_end = y;
                for (std::size_t level = stack.size(); level-- > 0;) {
                    const int x = stack[level];
                    const int old = mate[static_cast<std::size_t>(x)];
                    mate[static_cast<std::size_t>(x)] = free_end;
                    mate[static_cast<std::size_t>(free_end)] = x;
                    free_end = old;
                }
                break;
            }
        }
    }
}

bool bipartite_maximum(const csr_graph &g, std::vector<int> &out)
{
    std::vector<signed char> side;
    if (!two_colour(g, side))
        return false;
    std::vector<int> mate;
    maximum_matching(g, side, mate);
    // Konig: Z = the vertices reachable from free side-0 vertices along
    // alternating paths (any edge from side 0, matched edges back). Then
    // (side 0 - Z) + (side 1 within Z) is a minimum vertex cover, and its
    // complement (side 0 within Z) + (side 1 - Z) a maximum independent set.
    const std::size_t n = static_cast<std::size_t>(g.size);
    std::vector<unsigned char> reached(n, 0);
    std::vector<int> queue;
    for (int v = 0; v < g.size; ++v)
        if (side[static_cast<std::size_t>(v)] == 0 && mate[static_cast<std::size_t>(v)] < 0) {
            reached[static_cast<std::size_t>(v)] = 1;
            queue.push_back(v);
        }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const int v = queue[i];
        for (const int *y = g.begin(v); y != g.end(v); ++y) {
            if (reached[static_cast<std::size_t>(*y)])
                continue;
            reached[static_cast<std::size_t>(*y)] = 1;
            // A maximum matching leaves no free vertex reachable here.
            const int w = mate[static_cast<std::size_t>(*y)];
            if (w >= 0 && !reached[static_cast<std::size_t>(w)]) {
                reached[static_cast<std::size_t>(w)] = 1;
                queue.push_back(w);
            }
        }
    }
    out.clear();
    for (int v = 0; v < g.size; ++v)
        if ((side[static_cast<std::size_t>(v)] == 0) == (reached[static_cast<std::size_t>(v)] != 0))
            out.push_back(v);
    return true;
}
