// Exact maximum independent sets of arbitrary graphs, for size questions:
// reduce, split what is left into connected components, and solve each by
// the cheapest exact method that applies (bipartite: a matching; small or
// dense: the bitset branch and bound; otherwise branch and reduce).
#ifndef HUEWEAVER_ENGINE_EXACT_MIS_H
#define HUEWEAVER_ENGINE_EXACT_MIS_H

#include <vector>

#include "branch_graph.h"
#include "fractional_cover.h"
#include "engine_options.h"
#include "graph_view.h"

// Counters for benchmarks, added to by every call.
struct exact_stats {
    long long calls = 0;
    long long vertices = 0;          // vertices of the graphs asked about
    long long kernel_vertices = 0;   // of them left after the reductions
    long long bipartite = 0;         // components solved by a matching
    long long searches = 0;          // components given to the bitset search
    long long search_nodes = 0;      // branch-and-bound nodes of those searches
    int largest_search = 0;          // vertices of the largest of them
    long long branch_nodes = 0;      // nodes of the branch and reduce
    long long parts_handed_over = 0; // of the branch and reduce, to another thread
    long long funnel_searches = 0;   // its searches that took the funnel for their kernel's few triangles
    long long cover_bounds = 0;      // branch nodes that tried a fractional cover
    long long cover_prunes = 0;      // of them, pruned by it
    long long satellites = 0;        // vertices taken with a branching vertex as its satellites
    long long satellite_skips = 0;   // branch nodes whose second side adjacent satellites ruled out
    long long cover_sats = 0;        // kernels asked of the clause search whole (cover_sat.h)
    long long cover_sat_settled = 0; // of them, settled by it
    long long cover_sat_conflicts = 0;
    long long lp_calls = 0;          // clique LPs solved
    long long lp_settled = 0;        // of them, bound at most the size to beat
    long long lp_fixed = 0;          // vertices dropped or forced by reduced costs
    long long lp_branches = 0;       // branch and bounds on a clique LP
    long long lp_branch_decided = 0; // of them, decided within their budget
    long long lp_branch_nodes = 0;   // their nodes
    long long local_searches = 0;    // local searches for an LP's incumbent (some called off)
    long long local_search_wins = 0; // of them, beat the size asked about
    branch_rule_stats branch_rules;  // what branch_reduce's rules did
};

// Adds the counters of a search done in parts (on several threads, each
// part with counters of its own) to the whole's: sums, and the larger of the
// two largest searches.
void add_stats(exact_stats &to, const exact_stats &from);

// Whether the exact solver hands a connected, reduced component g to the
// bitset search whole rather than branching on it: by size and average
// degree (dense_vertices, dense_degree, dense_limit; their measurement is
// in engine_options.h).
bool bitset_search_takes(const csr_graph &g, const engine_options &options);

// Looks for an independent set of g with more than `lower` members,
// stopping as soon as one of stop_at members is found (stop_at < 1: no early
// stop). Returns the size found; when it is more than lower, out holds such a
// set (vertices of g, ascending), and the size is alpha(g) unless it reached
// stop_at. A return of `lower` means alpha(g) <= lower, and out is empty.
// lower must be >= 0. Solved as env's options say (the rules, the
// thresholds of each method, the threads); env's count of search nodes
// grows by the bitset search's. With memory (names: one per vertex of g),
// a branch and reduce of g's largest component starts its fractional
// covers from memory's weights and leaves its own there. Throws
// std::bad_alloc.
int exact_maximum(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, search_env &env,
                  exact_stats &stats, cover_memory *memory = nullptr);

// The largest size of a class's graph g, no more than stop_at when that is
// >= 1 (a known bound): exact_maximum(g, 0, stop_at, ...), asked first of
// the clause search on g whole where a partition into cliques comes close
// (cover_sat_maximum, cover_sat.h). out holds a largest set; partition, when
// given, the partition into cliques that bounds it exactly when the clause
// search settled it, else nothing. Throws std::bad_alloc.
int class_maximum(const csr_graph &g, int stop_at, std::vector<int> &out, search_env &env, exact_stats &stats,
                  std::vector<int> *partition = nullptr);

#endif
