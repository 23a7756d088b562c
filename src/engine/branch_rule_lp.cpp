// The LP relaxation's crown (Nemhauser and Trotter, 1975): for an optimal
// half-integral solution x of the vertex cover LP (minimise the sum of x_v
// with x_u + x_v >= 1 on every edge), some maximum independent set holds
// every v with x_v = 0 and avoids every v with x_v = 1. Those join the set
// and leave the graph.
//
// The solutions come from the bipartite double cover B (a left copy v' and
// a right copy v'' of each vertex, an edge u'v'' for each edge uv, both
// ways) as a flow network s -> v' -> u'' -> t, unit capacities at s and t.
// Every minimum s-t cut (S, T) gives a minimum vertex cover C of B, the
// left copies in T and the right copies in S, and x_v = |C within
// {v', v''}| / 2 is an optimal LP solution: it is feasible (each edge uv
// gives the two edges u'v'' and v'u'' of B, both covered) and its value is
// |C| / 2 = nu(B) / 2, the LP optimum. So x_v = 0 exactly when v' is in S
// and v'' is not, and x_v = 1 when v'' is in S and v' is not.
//
// The minimum cuts are the sets S of the residual graph of a maximum flow
// (here a maximum matching of B) that hold s, not t, and no residual edge
// leaving them. This rule builds one that makes many vertices integral, in
// the spirit of Iwata, Oka and Yoshida (2014): what s reaches is in S, what
// reaches t is not, and the strongly connected components in between are
// decided in reverse topological order, each put in S unless an edge leads
// from it to a component already out, or the copies' other halves already
// decided vote for the opposite (a vertex is integral when its two copies
// fall on different sides). Any such S is closed, so the argument holds
// whatever the votes decide; they only decide how much is fixed.
//
// The matching is kept from node to node of the search: it is repaired
// (pairs that a change broke are dropped) and augmented by Hopcroft and
// Karp's phases, so a node pays for what changed.
#include "branch_graph.h"

#include <algorithm>
#include <climits>

// Every pass goes over the alive vertices alone (alive_vertices), in the
// same order as over all of them: deep in a search they are a fraction of
// the graph's vertices (BAY's first class: 251 of 1,147 on average at the
// LP rule); the same matching and fixes, BAY's maximum set (one thread)
// 6.65 s against 7.07 s, its first class (two threads) 50.2 s against
// 53.0 s. A vertex out of the graph has no pair: those that left since the
// last call drop theirs (the others did then, and nothing gives them one).
void branch_graph::maximum_matching()
{
    for (int v : left_since_matching_)
        if (state_[at(v)] != alive_state) {
            mate_l_[at(v)] = -1;
            mate_r_[at(v)] = -1;
        }
    left_since_matching_.clear();
    const std::vector<int> &alive = alive_vertices();
    for (int v : alive) {
        const int u = mate_l_[at(v)];
        if (u >= 0 && (state_[at(u)] != alive_state || mate_r_[at(u)] != v || !adjacent(v, u)))
            mate_l_[at(v)] = -1;
    }
    for (int u : alive) {
        const int v = mate_r_[at(u)];
        if (v >= 0 && mate_l_[at(v)] != u)
            mate_r_[at(u)] = -1;
    }
    std::vector<int> &dist = lp_index_;
    std::vector<int> &next = lp_next_;
    std::vector<int> &queue = lp_stack_;
    std::vector<int> &stack = lp_low_;
    dist.assign(at(n_), INT_MAX);
    next.assign(at(n_), 0);
    for (;;) {
        queue.clear();
        for (int v : alive) {
            if (mate_l_[at(v)] < 0) {
                dist[at(v)] = 0;
                queue.push_back(v);
            } else {
                dist[at(v)] = INT_MAX;
            }
        }
        // Layer by layer, to the first layer that reaches a free right copy:
        // the phase augments along shortest paths only (Hopcroft and Karp),
        // and a search past that layer would only be thrown away. Left
        // copies it doesn't reach keep INT_MAX, so the augmenting walk
        // below stays within the layers. Only the free left copies are roots
        // of that walk, and only what the layers reached is reset for it:
        // BAY's maximum set (one thread) 6.9 s against 7.7 s with the same
        // nodes, its first class (two threads) 52.2 s against 55.1 s. The
        // free left copies are the queue's first entries.
        const std::size_t free_left = queue.size();
        int reach_layer = INT_MAX;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const int v = queue[i];
            if (dist[at(v)] >= reach_layer)
                break;
            for (int u : adj_[at(v)]) {
                if (state_[at(u)] != alive_state)
                    continue;
                const int w = mate_r_[at(u)];
                if (w < 0) {
                    reach_layer = dist[at(v)] + 1;
                } else if (dist[at(w)] == INT_MAX) {
                    dist[at(w)] = dist[at(v)] + 1;
                    queue.push_back(w);
                }
            }
        }
        if (reach_layer == INT_MAX)
            break;
        for (int v : queue)
            next[at(v)] = 0;
        for (std::size_t r = 0; r < free_left; ++r) {
            const int root = queue[r];
            if (mate_l_[at(root)] >= 0)
                continue;
            stack.assign(1, root);
            while (!stack.empty()) {
                const int v = stack.back();
                int &k = next[at(v)];
                if (k == static_cast<int>(adj_[at(v)].size())) {
                    dist[at(v)] = INT_MAX;
                    stack.pop_back();
                    continue;
                }
                const int u = adj_[at(v)][at(k++)];
                if (state_[at(u)] != alive_state)
                    continue;
                const int w = mate_r_[at(u)];
                if (w >= 0) {
                    if (dist[at(w)] == dist[at(v)] + 1)
                        stack.push_back(w);
                    continue;
                }
                int free_end = u;
                for (std::size_t level = stack.size(); level-- > 0;) {
                    const int x = stack[level];
                    const int old = mate_l_[at(x)];
                    mate_l_[at(x)] = free_end;
                    mate_r_[at(free_end)] = x;
                    free_end = old;
                }
                break;
            }
        }
    }
    matched_ = 0;
    for (int v : alive)
        matched_ += mate_l_[at(v)] >= 0;
    matching_fresh_ = true;
}

int branch_graph::lp_bound()
{
    if (!matching_fresh_)
        maximum_matching();
    // alpha <= n - nu(B) / 2, and alpha is a whole number.
    return alive_count_ - (matched_ + 1) / 2;
}

bool branch_graph::reduce_lp()
{
    maximum_matching();
    const std::vector<int> &alive = alive_vertices();
    changed_since_lp_ = false;
    // Nodes: v' is v, v'' is n + v. side: 0 undecided, 1 in S, 2 out.
    const int nodes = 2 * n_;
    std::vector<signed char> &side = lp_side_;
    side.assign(at(nodes), 0);
    std::vector<int> &queue = lp_stack_;
    queue.clear();
    // In S: what the free left copies reach (s's edges lead to them).
    for (int v : alive)
        if (mate_l_[at(v)] < 0) {
            side[at(v)] = 1;
            queue.push_back(v);
        }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const int x = queue[i];
        if (x < n_) {
            for (int u : adj_[at(x)])
                if (state_[at(u)] == alive_state && side[at(n_ + u)] == 0) {
                    side[at(n_ + u)] = 1;
                    queue.push_back(n_ + u);
                }
        } else {
            const int w = mate_r_[at(x - n_)];
            if (w >= 0 && side[at(w)] == 0) {
                side[at(w)] = 1;
                queue.push_back(w);
            }
        }
    }
    // Out: what reaches a free right copy (those lead to t), backwards.
    queue.clear();
    for (int u : alive)
        if (mate_r_[at(u)] < 0 && side[at(n_ + u)] == 0) {
            side[at(n_ + u)] = 2;
            queue.push_back(n_ + u);
        }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const int x = queue[i];
        if (x >= n_) {
            for (int v : adj_[at(x - n_)])
                if (state_[at(v)] == alive_state && side[at(v)] == 0) {
                    side[at(v)] = 2;
                    queue.push_back(v);
                }
        } else {
            const int u = mate_l_[at(x)];
            if (u >= 0 && side[at(n_ + u)] == 0) {
                side[at(n_ + u)] = 2;
                queue.push_back(n_ + u);
            }
        }
    }
    // The rest by Tarjan's algorithm, iteratively; a component is decided
    // when it is complete, after every component it leads to.
    std::vector<int> &index = lp_index_;
    std::vector<int> &low = lp_low_;
    std::vector<int> &stack = lp_next_;
    index.assign(at(nodes), -1);
    low.assign(at(nodes), 0);
    stack.clear();
    std::vector<std::pair<int, int>> &calls = lp_calls_;
    int counter = 0;
    // The successor of node x after position pos, or -1; pos advances.
    const auto successor = [&](int x, int &pos) {
        if (x < n_) {
            const std::vector<int> &r = adj_[at(x)];
            while (pos < static_cast<int>(r.size())) {
                const int u = r[at(pos++)];
                if (state_[at(u)] == alive_state)
                    return n_ + u;
            }
            return -1;
        }
        if (pos++ == 0 && mate_r_[at(x - n_)] >= 0)
            return mate_r_[at(x - n_)];
        return -1;
    };
    const auto decide = [&](std::size_t from) {
        bool forced_out = false;
        int votes_in = 0, votes_out = 0;
        for (std::size_t i = from; i < stack.size(); ++i) {
            const int x = stack[i];
            int pos = 0;
            for (int y = successor(x, pos); y >= 0 && !forced_out; y = successor(x, pos))
                forced_out = side[at(y)] == 2;
            const int mirror = x < n_ ? x + n_ : x - n_;
            votes_in += side[at(mirror)] == 2;
            votes_out += side[at(mirror)] == 1;
        }
        const signed char chosen = forced_out || votes_out > votes_in ? 2 : 1;
        for (std::size_t i = from; i < stack.size(); ++i)
            side[at(stack[i])] = chosen;
        stack.resize(from);
    };
    // The roots in the order of the nodes: the left copies, then the right.
    for (std::size_t r = 0; r < 2 * alive.size(); ++r) {
        const int root = r < alive.size() ? alive[r] : n_ + alive[r - alive.size()];
        if (side[at(root)] != 0 || index[at(root)] >= 0)
            continue;
        index[at(root)] = low[at(root)] = counter++;
        stack.push_back(root);
        calls.assign(1, {root, 0});
        while (!calls.empty()) {
            const int x = calls.back().first;
            const int y = successor(x, calls.back().second);
            if (y >= 0) {
                if (side[at(y)] != 0)
                    continue;
                if (index[at(y)] < 0) {
                    index[at(y)] = low[at(y)] = counter++;
                    stack.push_back(y);
                    calls.push_back({y, 0});
                } else {
                    // On the stack exactly when undecided.
                    low[at(x)] = std::min(low[at(x)], index[at(y)]);
                }
                continue;
            }
            calls.pop_back();
            if (!calls.empty())
                low[at(calls.back().first)] = std::min(low[at(calls.back().first)], low[at(x)]);
            if (low[at(x)] == index[at(x)])
                // x is the component's first node on the stack; the rest lie above it.
                decide(static_cast<std::size_t>(stack.rend() - std::find(stack.rbegin(), stack.rend(), x)) - 1);
        }
    }
    // x_v = 0: v joins the set; x_v = 1: v leaves. Every neighbour of a
    // vertex at 0 is at 1 (the LP's constraint), so the takes come first.
    std::vector<int> &fixed = s3_;
    fixed.clear();
    for (int v : alive)
        if (side[at(v)] == 1 && side[at(n_ + v)] == 2)
            fixed.push_back(v);
    const std::size_t takes = fixed.size();
    for (int v : alive)
        if (side[at(v)] == 2 && side[at(n_ + v)] == 1)
            fixed.push_back(v);
    for (std::size_t i = 0; i < fixed.size(); ++i)
        if (state_[at(fixed[i])] == alive_state) {
            if (i < takes)
                take(fixed[i]);
            else
                remove(fixed[i]);
        }
    return !fixed.empty();
}
