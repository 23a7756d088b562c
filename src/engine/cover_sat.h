// A size question settled by satisfiability, for kernels that a cover by
// cliques bounds exactly.
//
// Why it holds. Partition a graph's vertices into k cliques. An independent
// set holds at most one vertex of each, so alpha <= k; and a set of k
// members is exactly an independent set that meets every clique: a model
// of the clauses "at least one vertex of this clique" (one per clique) and
// "not both ends of this edge" (one per edge). So a model proves alpha = k
// and is a largest set, and a refutation proves alpha <= k - 1.
//
// Where it pays. The PACE 2019 graphs made from satisfiable 3-SAT formulas
// by the textbook reduction (a triangle per clause, an edge per variable,
// each clause vertex joined to its literal's vertex) have alpha equal to
// exactly such a cover, and a branch and bound proves nothing there: the
// local search ends a few members short (vc-exact_131: 1,054 against
// 1,060) and no bound sees why the last few can't be had, while the clause
// search finds a model in well under a second. The answer is a size, as
// any exact method's, so which method finds it changes no report.
#ifndef HUEWEAVER_ENGINE_COVER_SAT_H
#define HUEWEAVER_ENGINE_COVER_SAT_H

#include <vector>

#include "clause_elimination.h"
#include "clause_search.h"
#include "engine_options.h"
#include "exact_mis.h"
#include "graph_view.h"

// The adjacency tests a partition may spend per vertex and edge of its
// graph before it gives up: sparse graphs take a few dozen.
constexpr long long partition_work_per_element = 64;

// A partition of g's vertices into cliques, found greedily with the large
// cliques first: a pass over the vertices by increasing degree grows a
// clique from each vertex not yet placed (adding, each time, the candidate
// adjacent to most other candidates, or the first of more than 64) and
// keeps it when it has 3 members or
// more; what is left is paired up along edges as a near-maximum matching,
// and the rest stand alone. The order matters on the graphs above: a
// clause's vertex that took its literal's vertex as an edge first would
// leave both the clause's clique and the variable's edge split. Writes each
// vertex's clique to clique_of and returns the number of cliques; -1 when
// the first pass would take more than work_limit adjacency tests
// (clique_of is then unspecified). Throws std::bad_alloc.
int partition_into_cliques(const csr_graph &g, long long work_limit, std::vector<int> &clique_of);

// Appends to clauses "at most `most` (>= 1) of the literals r_0 ..
// r_{count-1} are true", r_c the variable first + c, by Sinz's sequential
// counter (2005), over count * most new variables from `counter` on:
// variable counter + c * most + j stands for "at least j + 1 of r_0 .. r_c
// are true", and the clauses only force it up: r_c sets its first, each
// counter carries up to the next position, and r_c with j + 1 true before
// it sets its (j + 1)-th. A count past `most` meets the last clause, which
// forbids r_c once `most` were true before it. So a model exists exactly
// when at most `most` of the r_c hold (the counters then set to the
// counts). Throws std::bad_alloc.
void append_at_most(clause_list &clauses, int first, int count, int most, int counter);

// Looks for an independent set of g meeting all but at most `unmet` (>= 0)
// of the `count` cliques of the partition clique_of (as
// partition_into_cliques gives): a set of count - unmet members or more.
// satisfiable: out holds it (vertices of g, ascending; with unmet 0, count
// of them, a largest set of g); unsatisfiable: alpha(g) < count - unmet;
// undecided: conflict_limit conflicts passed first (< 1: no limit). The
// search's decisions first try the members of `hint` in and the rest out (a
// large set the caller knows; may be empty). With unmet > 0 the formula
// has a variable per clique that excuses its clause, and a counter keeping
// at most `unmet` of them true (count * unmet variables more): the
// cardinality the partition alone can't state, for graphs whose largest
// sets miss a few cliques of every partition found (the PACE 2019 graphs
// vc-exact_085 and 153: 2 and 7). Throws std::bad_alloc.
clause_search::result cover_sat_set(const csr_graph &g, const std::vector<int> &clique_of, int count, int unmet,
                                    const std::vector<int> &hint, long long conflict_limit, std::vector<int> &out,
                                    clause_search_stats &stats);

// A class's largest size settled before any reduction (the class's graph
// g whole): when g's partition into cliques is within
// options.class_sat_gap_percent of a greedy set (improved by swaps), the
// clause search is asked for a set meeting every clique, within
// options.class_sat_conflicts conflicts. Returns its size with the set in
// out (vertices of g, ascending), a largest set of g; -1 when not settled
// (out empty). The reductions' folds merge the cliques of the graphs this
// is for, so that a greedy partition of the kernel no longer matches its
// set (vc-exact_089: tight on the graph, 2.7 % above the set on the
// branch and reduce's kernel). With partition, a settled answer also leaves
// there the partition that bounds it (each vertex's clique), which the
// tie-break's walk takes as its cover. Counts in stats. Throws
// std::bad_alloc.
int cover_sat_maximum(const csr_graph &g, const engine_options &options, std::vector<int> &out, exact_stats &stats,
                      std::vector<int> *partition = nullptr);

#endif
