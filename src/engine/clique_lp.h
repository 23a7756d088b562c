// The clique LP: maximise the sum of x_v subject to x(K) <= 1 for every
// clique K of a family, 0 <= x <= 1. Its dual, a fractional cover of the
// vertices by cliques, bounds the independence number, and on graphs built
// from overlapping cliques it is far tighter than any partition into
// cliques (le450_15b: 79.6 against alpha 78, where the greedy partition
// gives 97).
//
// Only the dual matters here, and only through the bound it proves, so the
// LP solver need not be exact: any weights y_K >= 0 give a valid bound once
// each vertex's shortfall is paid for separately (see lp_dual).
#ifndef HUEWEAVER_ENGINE_CLIQUE_LP_H
#define HUEWEAVER_ENGINE_CLIQUE_LP_H

#include <atomic>
#include <vector>

#include "graph_view.h"
#include "lp_tableau.h"

// A dual solution of the clique LP of one graph, made feasible, with what it
// proves. For weights y_K >= 0 let cover_v be the sum of y_K over the cliques
// holding v; then for every independent set S
//     |S| <= bound - sum over v in S of cost_in[v] - sum over v not in S of cost_out[v],
// with bound = sum_K y_K + sum_v max(0, 1 - cover_v),
//      cost_in[v] = max(0, cover_v - 1), cost_out[v] = max(0, 1 - cover_v).
// (Each v in S contributes 1 = cover_v + cost_out[v] - cost_in[v]; summed
// over S, the y_K count at most once each since S meets a clique at most
// once, and the cost_out of the vertices outside S are left over.)
// So no independent set with more than `lower` members holds v when
// bound - cost_in[v] < lower + 1, and every such set holds v when
// bound - cost_out[v] < lower + 1.
//
// clique_lp finds several such duals (one per round of cuts), and each of
// them bounds the sets holding v and those without v by itself, so the
// least of those bounds holds too: most_with[v] is the least of
// bound - cost_in[v] over the duals found, most_without[v] that of
// bound - cost_out[v]. bound and the costs are those of the dual with the
// least bound.
struct lp_dual {
    double bound = 0;
    std::vector<double> cost_in;
    std::vector<double> cost_out;
    std::vector<double> most_with;
    std::vector<double> most_without;
};

// A solved clique LP kept for a branch and bound on it (lp_branch.h): the
// rows in the order added to the tableau (each a clique of g, ascending),
// and the tableau at the optimum of the last round.
struct clique_lp_model {
    std::vector<std::vector<int>> rows;
    lp_tableau tableau{0};
    // Per row id of the tableau past the first rows.size() (which are rows
    // in order): the clique of rows it holds, for a branch and bound that
    // drops rows and adds them again (lp_branch.cpp).
    std::vector<int> more_ids;
};

// Solves the clique LP of g over a family of cliques: cliques covering every
// edge, grown greedily, then a round of cliques that the primal optimum
// violates, the LP solved by the simplex method before and after (from a
// greedy independent set, then from the last basis).
// Returns false, leaving out unchanged, when g has more vertices than
// max_vertices or its edges take more than three cliques per vertex to
// cover (the simplex tableau grows with the vertices times the cliques, and
// many small cliques make a weak LP). With keep, the rows and the tableau
// are left there (and keep is untouched on a refusal). Deterministic.
// With stop, it also returns false, out and keep untouched, soon after
// *stop becomes true (another thread calling off an LP solved ahead).
// Throws std::bad_alloc.
bool clique_lp(const csr_graph &g, int max_vertices, lp_dual &out, clique_lp_model *keep = nullptr,
               const std::atomic<bool> *stop = nullptr);

// Whether clique_lp would solve g rather than refuse it: the cheap part of
// its work (the covering family), for callers that would spend effort
// before the LP only if it comes. Throws std::bad_alloc.
bool clique_lp_applies(const csr_graph &g, int max_vertices);

#endif
