// Exact maximum independent sets by branch and reduce on one dynamic graph
// (branch_graph.h), in the manner of Akiba and Iwata, "Branch-and-reduce
// exponential/FPT algorithms in practice: a case study of vertex cover"
// (2016), with rules and bounds of the KaMIS line (Lamm, Schulz, Strash,
// Williger and Zhang, 2019; Hespe, Lamm, Schulz and Strash, 2020).
//
// Every search node reduces the graph in place (only what the branch
// touched is looked at again), bounds what is left by the LP relaxation and
// a clique cover against the incumbent, splits it into components when it
// falls apart (each solved by a search of its own, the largest last against
// what the others leave to beat), hands small or dense components to the
// bitset search, and otherwise branches on a vertex v of largest degree:
// first v leaves together with its mirrors, then v joins the set. The
// incumbent at the root comes from a local search of the kernel.
#ifndef HUEWEAVER_ENGINE_BRANCH_REDUCE_H
#define HUEWEAVER_ENGINE_BRANCH_REDUCE_H

#include <vector>

#include "exact_mis.h"
#include "graph_view.h"

// exact_maximum's contract (exact_mis.h), by this search: an independent
// set of g with more than `lower` members, stopping at one of stop_at
// (stop_at < 1: no early stop); the size returned is alpha(g) when it is
// more than lower and less than stop_at. lower >= 0. Uses env's
// branch_reduce_rules (and the funnel where the kernel has few triangles:
// funnel_triangle_percent), the bitset search's thresholds and
// local_search_steps; env's count of search nodes grows by the bitset
// search's. With memory (names: one per vertex of g), the fractional covers
// start from memory's weights, and memory takes the root search's last
// ones. Throws std::bad_alloc.
int branch_reduce_maximum(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, search_env &env,
                          exact_stats &stats, cover_memory *memory = nullptr);

#endif
