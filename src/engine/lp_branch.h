// Branch and bound on the clique LP (clique_lp.h): every node's bound is
// the LP of the vertices it has not ruled out, solved on from its parent's
// basis on one tableau (lp_tableau.h, fixings undone in place), the way an
// integer programming solver treats the clique formulation of a maximum
// independent set. Where a few hundred vertices lie in many overlapping
// cliques, the LP at each node prunes far more than a colouring bound: on
// le450_15a, no set beats the 75 a local search finds is proved in 139
// nodes and 0.7 s, where the bitset search after the root LP's fixing had
// no proof after ten minutes.
#ifndef HUEWEAVER_ENGINE_LP_BRANCH_H
#define HUEWEAVER_ENGINE_LP_BRANCH_H

#include <atomic>
#include <vector>

#include "clique_lp.h"
#include "graph_view.h"

// What one branch and bound did, for benchmarks.
struct lp_branch_stats {
    long long nodes = 0;
    long long handed_over = 0; // subtrees one thread gave another
};

// Looks for an independent set of g with more than `lower` members
// (lower >= 0), stopping at the first of stop_at members (stop_at < 1: no
// early stop), within `node_budget` nodes. model holds g's solved clique
// LP (clique_lp with keep); its tableau is used as the search's scratch and
// left with no variable fixed and the same LP (rows near binding only, the
// others in model.more_ids' reach), model.rows untouched. Returns the size
// found when it is more than lower, out holding such a set (vertices of g,
// ascending), which is alpha(g) unless it reached stop_at; lower when no set
// beats lower, out empty; -1 when it could not decide within the budget or
// the LP's rounding left a node it cannot close (out empty). Every node is
// closed by a bound that holds whatever the rounding (clique_lp.h's
// lp_dual inequality), and every set it returns is checked to be
// independent. On `threads` threads (parallel.h; one inside work already
// shared out) the tree is shared out as the threads run dry, and with
// every_node a subtree is handed over at every node where one can be (the
// tests' mode); the size is the same on any number, the set of it and the
// nodes a budget allows may differ. Throws std::bad_alloc, from any thread.
int lp_branch_maximum(const csr_graph &g, clique_lp_model &model, int lower, int stop_at, long long node_budget,
                      std::vector<int> &out, lp_branch_stats &stats, int threads = 1, bool every_node = false);

#endif
