// The clique LP (see clique_lp.h), solved in three steps:
//
//  1. A family of cliques that covers every edge, so that the LP's feasible
//     points are at least as restricted as the edge formulation's: from
//     each vertex in turn, every edge not yet covered is grown into a
//     maximal clique, adding each time the candidate with the most
//     neighbours among the candidates left.
//  2. The LP over the family, by the simplex method (lp_tableau.h),
//     starting from the slack basis (x = 0 is feasible since every
//     right-hand side is 1). The LP is very degenerate, so the right-hand
//     sides are perturbed by at most 1e-6 each, in a fixed pattern: that
//     changes only the primal, not the dual constraints, and the bound is
//     computed afterwards from the duals with the true right-hand sides.
//  3. Cutting planes: cliques whose members' optimal x sum to more than 1
//     are grown from each vertex of positive x, taking the candidate of
//     largest x, added to the solved tableau, and the LP solved on from its
//     basis by the dual simplex (cut_rounds times).
//
// The duals are turned into a bound by lp_dual's formula, which holds for
// any non-negative weights, so rounding errors, an iteration cap or a
// family without the best cliques only weaken the bound, never falsify it.
#include "clique_lp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

#include "lp_tableau.h"
#include "node_bitset.h"
#include "parallel.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Rounds of cutting planes after the first solve. Measured on the whole
// graphs (bound after 0 / 1 / 4 rounds): le450_15a 77.62 / 77.56 / 77.56,
// le450_15b 79.75 / 79.67 / 79.67, le450_25c 50.17 / 49.83 / 49.79. A
// round costs little now that it goes on from the last basis, but a second
// one made le450_25d's colouring (one thread) 553 s against 45: the
// child's search is pruned by the costs of the dual of least bound, and
// that round's dual pruned one question's search far worse, so one is kept.
constexpr int cut_rounds = 1;

// No LP when covering the edges takes more than this many cliques per
// vertex: the cliques are then small and the LP little better than the
// edge formulation's, which is at least n/2, while the tableau has a row
// per clique (le450_5c and le450_5d: 7.3 per vertex, 4 s for a bound of
// 93.5 against alpha 90; le450_15b 1.8, le450_25c 2.4).
constexpr int rows_per_vertex = 3;

struct adjacency {
    int n = 0;
    int nw = 0;
    std::vector<bit_word> rows;
    const bit_word *row(int v) const { return rows.data() + at(v) * at(nw); }
    bit_word *row(int v) { return rows.data() + at(v) * at(nw); }
};

int count_and(const bit_word *a, const bit_word *b, int nw)
{
    int c = 0;
    for (int w = 0; w < nw; ++w)
        c += std::popcount(a[w] & b[w]);
    return c;
}

// Grows `clique` (its members already in it, cand their common neighbours)
// to a maximal clique: each step adds the candidate with the largest weight,
// ties to the most neighbours among the candidates, then the lowest number.
// weight may be null (all equal).
void grow(const adjacency &a, std::vector<int> &clique, std::vector<bit_word> &cand, const double *weight)
{
    for (;;) {
        int best = -1;
        double best_w = 0;
        int best_links = -1;
        for (int w = 0; w < a.nw; ++w)
            for (bit_word bits = cand[at(w)]; bits != 0; bits &= bits - 1) {
                const int c = w * 64 + std::countr_zero(bits);
                const double cw = weight != nullptr ? weight[c] : 0;
                if (best >= 0 && cw < best_w)
                    continue;
                const int links = count_and(a.row(c), cand.data(), a.nw);
                if (best < 0 || cw > best_w || links > best_links) {
                    best = c;
                    best_w = cw;
                    best_links = links;
                }
            }
        if (best < 0)
            break;
        clique.push_back(best);
        const bit_word *r = a.row(best);
        for (int w = 0; w < a.nw; ++w)
            cand[at(w)] &= r[w];
    }
    std::sort(clique.begin(), clique.end());
}

// Step 1: cliques covering every edge of a (and a one-vertex clique for an
// isolated vertex, so that every variable is bounded by some row).
void edge_cover(const adjacency &a, std::set<std::vector<int>> &family)
{
    std::vector<bit_word> covered(a.rows.size(), 0);
    std::vector<bit_word> cand(at(a.nw));
    std::vector<int> clique;
    for (int v = 0; v < a.n; ++v) {
        const bit_word *rv = a.row(v);
        bool isolated = true;
        for (int w = 0; w < a.nw; ++w) {
            isolated = isolated && rv[w] == 0;
            for (bit_word bits = rv[w] & ~covered[at(v) * at(a.nw) + at(w)]; bits != 0; bits &= bits - 1) {
                const int u = w * 64 + std::countr_zero(bits);
                if (bits_test(covered.data() + at(v) * at(a.nw), u))
                    continue; // covered by a clique grown earlier in this loop
                clique.assign({v, u});
                const bit_word *ru = a.row(u);
                for (int k = 0; k < a.nw; ++k)
                    cand[at(k)] = rv[k] & ru[k];
                grow(a, clique, cand, nullptr);
                for (int x : clique)
                    for (int y : clique)
                        if (x != y)
                            bits_set(covered.data() + at(x) * at(a.nw), y);
                family.insert(clique);
            }
        }
        if (isolated)
            family.insert(std::vector<int>{v});
    }
}

// Step 2's right-hand side of row i: 1 raised by a fixed pattern in
// [1e-7, 1e-6), different enough between rows to break the ties of a
// degenerate vertex.
double perturbed_rhs(std::size_t i)
{
    const std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u;
    return 1.0 + 1e-7 + 9e-7 * (static_cast<double>(h >> 8) / 16777216.0);
}

// lp_dual of the weights y on the rows (see clique_lp.h).
void make_dual(const std::vector<std::vector<int>> &rows, const std::vector<double> &y, int n, lp_dual &out)
{
    std::vector<double> cover(at(n), 0.0);
    double sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double w = std::max(0.0, y[i]);
        sum += w;
        for (int v : rows[i])
            cover[at(v)] += w;
    }
    out.cost_in.assign(at(n), 0.0);
    out.cost_out.assign(at(n), 0.0);
    for (int v = 0; v < n; ++v) {
        out.cost_in[at(v)] = std::max(0.0, cover[at(v)] - 1.0);
        out.cost_out[at(v)] = std::max(0.0, 1.0 - cover[at(v)]);
        sum += out.cost_out[at(v)];
    }
    out.bound = sum;
}

// Step 3: cliques that x violates, grown from each vertex of positive x, at
// most one per vertex. Adds those new to the family to it and to rows.
void add_cuts(const adjacency &a, const std::vector<double> &x, std::set<std::vector<int>> &family,
              std::vector<std::vector<int>> &rows)
{
    std::vector<int> by_x;
    for (int v = 0; v < a.n; ++v)
        if (x[at(v)] > 1e-6)
            by_x.push_back(v);
    std::stable_sort(by_x.begin(), by_x.end(), [&](int p, int q) { return x[at(p)] > x[at(q)]; });
    std::vector<bit_word> cand(at(a.nw));
    std::vector<int> clique;
    for (int v : by_x) {
        clique.assign(1, v);
        bits_copy(cand.data(), a.row(v), a.nw);
        grow(a, clique, cand, x.data());
        double sum = 0;
        for (int u : clique)
            sum += x[at(u)];
        if (sum > 1.0 + 1e-6 && family.insert(clique).second)
            rows.push_back(clique);
    }
}

// The adjacency matrix of g and its edge-covering family; false when g is
// outside clique_lp's limits.
bool set_up(const csr_graph &g, int max_vertices, adjacency &a, std::set<std::vector<int>> &family)
{
    const int n = g.size;
    if (n > max_vertices || n < 1)
        return false;
    a.n = n;
    a.nw = words_for(n);
    a.rows.assign(at(n) * at(a.nw), 0);
    for (int v = 0; v < n; ++v)
        for (const int *u = g.begin(v); u != g.end(v); ++u)
            bits_set(a.row(v), *u);
    edge_cover(a, family);
    return family.size() <= at(rows_per_vertex) * at(n);
}

} // namespace

bool clique_lp_applies(const csr_graph &g, int max_vertices)
{
    adjacency a;
    std::set<std::vector<int>> family;
    return set_up(g, max_vertices, a, family);
}

// The tableau of the first solve takes the cuts as rows of its own and goes
// on from its optimal basis; should that fail (rounding, the pivot cap),
// the LP is solved again from the slack basis with every row.
bool clique_lp(const csr_graph &g, int max_vertices, lp_dual &out, clique_lp_model *keep, const std::atomic<bool> *stop)
{
    const int n = g.size;
    adjacency a;
    std::set<std::vector<int>> family;
    if (!set_up(g, max_vertices, a, family))
        return false;
    const std::size_t row_cap = at(rows_per_vertex) * at(n);
    std::vector<std::vector<int>> rows(family.begin(), family.end());
    std::vector<double> x, y;
    lp_dual best;
    lp_tableau tab(n);
    const auto add_rows = [&](std::size_t from) {
        for (std::size_t i = from; i < rows.size(); ++i)
            tab.add_row(rows[i], perturbed_rhs(i));
    };
    add_rows(0);
    // The simplex method starts from a greedy independent set (its vertices
    // at 1 meet every clique at most once). Root LPs of the le450 graphs'
    // questions come sooner from there than from x = 0; whole colourings,
    // paired (medians of 3 to 5): le450_15b 0.94 of the time on one thread
    // and 0.92 on two, le450_15a 0.96 on two, le450_25c 1.00 on one, the
    // same reports. (The local search's start, this set improved by swaps,
    // gave le450_15b 1.00 and le450_15a 1.02 of this one's time on two
    // threads.)
    tab.crash(degree_greedy_set(g));
    for (int round = 0; round <= cut_rounds; ++round) {
        if (!tab.solve(stop) && round > 0 && !called_off(stop)) {
            tab = lp_tableau(n);
            add_rows(0);
            tab.solve(stop);
        }
        if (called_off(stop))
            return false;
        tab.primal(x);
        tab.duals(y);
        lp_dual dual;
        make_dual(rows, y, n, dual);
        if (round == 0) {
            best.most_with.assign(at(n), dual.bound);
            best.most_without.assign(at(n), dual.bound);
        }
        for (int v = 0; v < n; ++v) {
            best.most_with[at(v)] = std::min(best.most_with[at(v)], dual.bound - dual.cost_in[at(v)]);
            best.most_without[at(v)] = std::min(best.most_without[at(v)], dual.bound - dual.cost_out[at(v)]);
        }
        if (round == 0 || dual.bound < best.bound) {
            best.bound = dual.bound;
            best.cost_in.swap(dual.cost_in);
            best.cost_out.swap(dual.cost_out);
        }
        if (round == cut_rounds || family.size() >= row_cap)
            break;
        const std::size_t before = rows.size();
        add_cuts(a, x, family, rows);
        if (rows.size() == before)
            break;
        add_rows(before);
    }
    out = std::move(best);
    if (keep != nullptr) {
        keep->rows = std::move(rows);
        keep->tableau = std::move(tab);
    }
    return true;
}
