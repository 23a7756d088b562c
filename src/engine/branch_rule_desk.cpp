// Desks: a chordless 4-cycle a1 b1 a2 b2 whose vertices all have degree at
// least 3, with A = {a1, a2}, B = {b1, b2}, |N(A) - B| <= 2 and
// |N(B) - A| <= 2. Some maximum independent set meets the cycle in exactly
// A or exactly B, so the alternative of branch_graph.h applies
// (branch_rule_funnel.cpp has its argument), alpha(G) = alpha(G') + 2.
//
// Why: a maximum set S meets the cycle in an independent part of it: none,
// one vertex, A or B. With none, S - N(A) + A is independent and no smaller
// (S meets N(A) only in N(A) - B, at most two). With one, say a1: a1 has a
// neighbour outside B (degree >= 3), not in S, so S holds at most one
// vertex of N(A) - B, and S - N(a2) + a2 is independent and no smaller (S
// meets N(a2) only there). The same for B.
// (Xiao and Nagamochi, 2013; Akiba and Iwata's desk rule.)
//
// |N(A) - B| <= 2 and degree >= 3 make every vertex of a desk of degree 3
// or 4, so the search from a1 = v is small.
#include "branch_graph.h"

#include <algorithm>
#include <array>

namespace {
bool desk_degree(int d) { return d == 3 || d == 4; }
} // namespace

bool branch_graph::reduce_desk(int v)
{
    if (!desk_degree(deg_[at(v)]))
        return false;
    // v's 3 or 4 alive neighbours, copied out of the scratch row (which
    // alternative uses) onto the stack: the rule is tried on every touched
    // vertex of degree 3 or 4, and a copy on the heap cost an allocation
    // each time (BAY's maximum set, one thread: 6.5 s against 6.8, the
    // same nodes, beside other benchmarks).
    alive_neighbours(v, s1_);
    std::array<int, 4> around{};
    const std::size_t count = s1_.size();
    if (count > around.size())
        return false;
    std::copy(s1_.begin(), s1_.end(), around.begin());
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j) {
            const int b1 = around[i], b2 = around[j];
            if (!desk_degree(deg_[at(b1)]) || !desk_degree(deg_[at(b2)]) || adjacent(b1, b2))
                continue;
            for (int a2 : adj_[at(b1)]) {
                if (a2 == v || state_[at(a2)] != alive_state || !desk_degree(deg_[at(a2)]) || !adjacent(b2, a2) ||
                    adjacent(v, a2))
                    continue;
                // Neighbours outside the cycle of each side, at most 2.
                const auto outside = [&](int p, int q, int skip1, int skip2) {
                    s2_.clear();
                    for (int z : {p, q})
                        for (int w : adj_[at(z)])
                            if (state_[at(w)] == alive_state && w != skip1 && w != skip2 &&
                                std::find(s2_.begin(), s2_.end(), w) == s2_.end())
                                s2_.push_back(w);
                    return s2_.size() <= 2;
                };
                if (outside(v, a2, b1, b2) && outside(b1, b2, v, a2)) {
                    alternative({v, a2}, {b1, b2});
                    return true;
                }
            }
        }
    return false;
}
