// The colouring engine: finds each colour class for graphs beyond the
// enumeration's reach. Read this first.
//
// What it answers. The colouring takes, again and again, a largest
// independent set of the uncoloured vertices, and among equally large ones
// the one an exhaustive enumeration of all subsets meets first (reflected
// Gray code run backwards, vertex 1 the most significant bit). That set is
// unique, and it can be decided vertex by vertex in increasing number: with
// an even number of members chosen so far the enumeration prefers to include
// the next vertex, with an odd number to exclude it, and the preferred
// decision is taken exactly when a largest set still exists after it. Every
// question the engine asks is therefore a pure size question ("is there an
// independent set of size t among these vertices?"), and anything that keeps
// sizes -- reductions, any branching order, components solved apart -- may be
// used to answer it without changing which set wins.
//
// How, one job per file:
//   engine        this interface, and the routing of each class (engine.cpp)
//   engine_options every knob, with its default, range and the measurement
//                 behind it, and their table (names for benchmarks and the
//                 tests' setups); an engine carries one set, and its
//                 searches borrow it with the engine's count of search nodes
//                 (search_env): nothing process-wide changes what a search
//                 does
//   graph_view    adjacency arrays of the whole graph, and induced subgraphs;
//                 one-word sketches of neighbourhoods, which let the
//                 domination rules pass over most pairs unread
//   tie_break     the vertex-by-vertex walk for large and sparse graphs: a
//                 witness answers most decisions; where a matching pairs
//                 with it (Konig-Egervary components: forests, grids, all
//                 bipartite graphs) the rest follow from forced implications;
//                 elsewhere a one-member swap, or a question settled on
//                 the reduction log; with two threads or more, the log's
//                 questions that are mostly answered no are searched
//                 beside the walk, one search per thread, while it goes on
//                 as if no, and what it did is taken back when the answer
//                 is yes (tie_break_speculation); which
//                 components go to a walk by clauses, and when
//                 (tie_break_walks)
//   reduction_log the loose (not Konig-Egervary) part of a class reduced
//                 once and kept: each decision deletes vertices, and only
//                 the kernel components it changes are solved again; a
//                 decision that agrees with the log's set costs no search
//                 (the log's upkeep; its kernel's components, grouped
//                 again and solved, in reduction_log_components: a
//                 component the deletion leaves connected is kept whole;
//                 once a class's questions prove cheap, without a local
//                 search)
//   cover_walk    loose components whose kernel stays large and whose
//                 witness a cover by cliques proves maximum (or a cover
//                 of up to eight cliques more than the witness has
//                 members, the count of those it misses then in the
//                 clauses, once the log's questions prove expensive):
//                 decisions by exchange chains against the
//                 cover, the rest asked of clause_search, a clause-learning
//                 search that keeps what it learns from question to
//                 question (its conflict analysis in clause_analysis;
//                 the cover found in cover_walk_cover)
//   exact_mis     exact size questions by branch and reduce: reduce, split
//                 into components, solve each by the cheapest exact method
//                 (exact_solver.h: the solver's parts, in three files);
//                 exact_lp_fixing: a question the bitset search doesn't
//                 settle soon gets a local-search incumbent, then the
//                 clique LP, whose reduced costs drop and force vertices,
//                 and prune every node of the search that follows; a
//                 branch and bound on that LP (lp_branch, shared out among
//                 the threads as they run dry) goes first within a budget;
//                 exact_branching: the older branching on induced copies
//                 (the first branch node's subtrees on the threads,
//                 sharing an incumbent), when the branch and reduce is off
//   branch_reduce exact size questions on components that are neither
//                 bipartite nor small or dense: branch and reduce on one
//                 dynamic graph with an undo trail (branch_graph; its
//                 rules in branch_rule_*.cpp: degree, dominance, fold,
//                 twin, funnel (on kernels with few triangles: the road
//                 networks'), desk, unconfined, the LP's crown), LP and
//                 clique-cover bounds, and on kernels where it comes close
//                 to the set found a fractional cover by cliques; mirrors
//                 or satellites, components apart; small kernels with a
//                 tight clique cover go to the bitset search
//                 (branch_search: the search itself, for its files;
//                 branch_root: its steps at the root before branching;
//                 branch_choice: the branching vertex, its mirrors and
//                 satellites; branch_share: the search shared out among the threads,
//                 a waiting thread handed the shallowest side still to
//                 come, as a copy of the graph)
//   cover_sat     at a branch and reduce's root, a kernel whose partition
//                 into cliques comes within a few per cent of its set,
//                 asked whole of the clause search: a set meeting every
//                 clique is a largest one (the PACE graphs of 3-SAT
//                 formulas), and a set leaving at most k cliques unmet (a
//                 counter over a variable per clique) one of at least
//                 that many less; clause_elimination first eliminates the
//                 variables that eliminating doesn't multiply (bounded
//                 variable elimination), and extends the model back
//   clique_lp     the clique LP's dual (a fractional cover by cliques) by
//                 the simplex method (lp_tableau: its cuts taken on from
//                 the optimal basis by the dual simplex), turned into a
//                 bound that holds for any weights
//   lp_branch     branch and bound with that LP at every node, on one
//                 tableau whose variables are fixed at zero and released
//                 in place
//   fractional_cover the same dual lowered by subgradient steps, without
//                 a tableau: for the branch and reduce's nodes, on kernels
//                 of thousands of vertices, each node starting from the
//                 weights the last one ended with
//   work_queue    the queue both parallel searches hand work through: a
//                 waiting thread is what makes a search hand work over
//   local_search  large independent sets by iterated local search: the
//                 sizes to beat that the LP's reduced costs need
//   kernel        the graph under reduction; reduce_*.cpp are the rules,
//                 each with the argument that it keeps the maximum size
//   bounds        clique-cover and LP upper bounds for the branching
//   bipartite     bipartite components by maximum matching (Konig)
//   dense_search  the bitset branch and bound for small or dense graphs:
//                 its two entry points (a class's first-met set, a largest
//                 set) and the overview of its parts (dense_search.cpp),
//                 which are:
//     bit_rows       the fixed model: the adjacency as rows of bits, in the
//                    order of the search positions (ascending degree, number
//                    order, or clique by clique where large cliques cover
//                    well), built once and read by every thread
//     clique_cover   the bound: the one greedy pass of cliques (inline, the
//                    hot loop), improved by augmenting paths and
//                    re-colouring; a tight cover forces a vertex
//     maxsat_filter  unit propagation over the cover's classes, which drops
//                    branching vertices (incrementally, on long runs)
//     crossing_bound a matching bound from two crossing clique partitions,
//                    for the tie-break's questions (exact on rook's graphs)
//     searcher       the search nodes (reduce, split into components,
//                    cover, filter, branch); one searcher is one thread's
//                    scratch
//     tree_estimate  Knuth's estimate of a search's tree by random dives:
//                    a class's size search that outlasts a short trial
//                    takes the positions' order whose tree is smaller
//                    (dense_search.cpp)
//     work_sharing   a search that outlasts a short trial, its top branches
//                    on the threads with one shared incumbent, then the
//                    rest of a worker's loops handed over on demand
//     dense_walk     its own whole-class tie-break: vertex by vertex, each
//                    decision asked of a witness, an augmenting path, the
//                    bounds, and last the search
//   parallel      the team of threads, and who owns what while it runs
//   node_bitset   the bitset type of the dense search
//
// Where to start: this note, then engine_options.h (what can be tuned and
// why it is set as it is), engine.cpp (which path a class takes), and the
// header of the part at hand: each says what it owns, what it borrows and
// its invariant. The tests of each part against brute force are in
// tests/dense_search_test.cpp, tests/engine_test.cpp (against the
// enumeration) and tests/engine_paths_test.cpp (the exact solver's contract,
// forced routings); tests/engine_setups.h lists the setups every test runs
// the engine under.
//
// Routing, per class: up to a few thousand candidates, the largest size
// comes from exact_mis (or, on dense or irreducible graphs, from the bitset
// search itself, until a node budget hands it to exact_mis where the clique
// LP applies or where exact_mis would branch and reduce, a sparse graph;
// after the latter the tie-break goes to tie_break at once) and the
// tie-break from the bitset search, within a node budget; beyond the budget
// or the size, from tie_break. Each rule is
// commented with its measurement where it is made; each threshold in
// engine_options.h.
//
// Memory: adjacency arrays of the whole graph (4 bytes per edge end plus 4
// per vertex) and a few bytes per vertex of scratch; subproblems hold their
// own induced copies; the bitset matrix only for graphs the dense search
// takes. engine_create refuses a graph whose peak it can't reserve.
#ifndef HUEWEAVER_ENGINE_ENGINE_H
#define HUEWEAVER_ENGINE_ENGINE_H

#include <vector>

#include "dense_search.h"
#include "engine_options.h"
#include "exact_mis.h"
#include "tie_break.h"
#include "vector.h"

struct colouring_engine;

// Counters of the last engine_first_met call, for benchmarks.
struct engine_stats {
    bool dense = false;         // the class went to the dense search's own tie-break
    bool dense_gave_up = false; // it was tried there first, and exceeded its budget
    dense_stats dense_search{0, 0, 0};
    tie_break_stats sparse; // its exact counters also hold the largest-size search
};

// Builds the engine for a graph of n >= 1 vertices from an edge list whose
// endpoints are in 1..n, with no self-loops (repeats are merged). Null when
// n < 1 or memory runs out; never throws.
colouring_engine *engine_create(int n, const edge_node *edges);

// Releases e (null is accepted).
void engine_free(colouring_engine *e);

// Replaces the options of e (tests and benchmarks); the count of search
// nodes e's searches have spent stays (engine_options.h, search_env).
void engine_set_options(colouring_engine *e, const engine_options &options);

// Lets every engine whose options leave the thread count at 0 (the
// default) use this many threads (>= 1) from now on; 1 runs the sequential
// search on the calling thread. Reports are the same for every count. Not
// to be called while a search runs. Returns the number set (the threads
// start when a search first shares out work, and fewer run when the system
// refuses more); never throws.
int engine_use_threads(int threads);

// Among the vertices k (1..n) with excluded[k - 1] == 0, the largest
// independent set the enumeration meets first. Writes it to chosen (n bytes,
// 1 for members and 0 otherwise) and returns its size, 0 only when there is
// no candidate; -1 when memory runs out (chosen is then unspecified).
// size_limit is a known upper bound on the size (the previous class's), or
// < 1 when unknown.
int engine_first_met(colouring_engine *e, const unsigned char *excluded, int size_limit, unsigned char *chosen);

// The same for the candidates given as a list of vertex numbers 0..n-1,
// ascending; the members go to chosen, ascending. For callers that keep the
// uncoloured vertices as a list, so that a class costs time in proportion to
// the candidates, not to n.
int engine_first_met_list(colouring_engine *e, const int *candidates, int count, int size_limit,
                          std::vector<int> &chosen);

// Counters of the last call on e.
engine_stats engine_last_stats(const colouring_engine *e);

#endif
