// Every knob of the engine, in one place: the fields of engine_options, each
// with its default and the measurement behind it, and the table of them
// (engine_option_table) that gives each its name and range, through which
// benchmarks set them (mis_bench --set NAME=VALUE) and the tests check that
// their setups reach every one. A knob added here is added to the table too
// (engine_options.cpp), and a test fails until some test setup gives it a
// value other than its default (tests/engine_setups.h).
//
// An engine carries its options (engine_set_options); nothing else changes
// what a search does. The searches of one engine borrow them, with the
// engine's count of search nodes, as a search_env.
#ifndef HUEWEAVER_ENGINE_ENGINE_OPTIONS_H
#define HUEWEAVER_ENGINE_ENGINE_OPTIONS_H

#include <atomic>
#include <string>
#include <vector>

// Which engine finds a class. Automatic routing picks by measured rules
// (engine.cpp); tests force either one on every graph.
enum engine_route { route_automatic, route_dense, route_sparse };

// Whether the bitset search's positions follow a cover by large cliques: by
// the measured rule (bit_rows.cpp), never, or on every graph where that
// cover can be made (tests, to reach the order on small graphs).
enum class clique_order_rule { never, measured, always };

// When the tie-break answers a reduction log's question on another thread
// while it goes on as if the answer were no (tie_break_speculation.cpp):
// never, when there are threads for it and it pays (the log's questions
// cheap in nodes yet 0.3 ms or more each on average, most of them answered
// no: tie_break::aside_pays), or at every such question even on one thread
// (tests, to reach every path of it whatever the timing).
enum class speculation_rule { never, with_threads, always };

// When a question that gets the clique LP is also given a branch and bound
// on it (lp_branch.h), on all the threads there are, before the LP's
// fixing: never, by the measured rule (it sits out questions where it has
// been spending its budget in vain), or always (tests, to reach it on
// every question whatever it did before). See exact_lp_fixing.cpp.
enum class lp_branch_rule { never, measured, always };

// Which rules the kernel's reduce() applies; tests switch them off one by
// one to reach every path of the searches with and without them.
struct reduction_rules {
    bool degree = true;     // degree 0 and 1, and degree 2 inside a triangle
    bool fold = true;       // degree 2 with non-adjacent neighbours
    bool domination = true; // N[u] within N[v] for adjacent u, v: drop v
};

// Which reductions branch_graph::reduce (the branch and reduce on one
// dynamic graph) applies; tests switch each off.
struct branch_rules {
    bool degree = true;    // degree 0 and 1
    bool dominance = true; // N[v] within N[u], u adjacent to v: u leaves
    bool fold = true;      // degree 2 with non-adjacent neighbours
    bool twin = true;      // two vertices of degree 3 with the same neighbours
    // N(v) - u a clique for a neighbour u. Off by default: the edges it adds
    // spoil the clique covers of the SAT graphs' kernels, on which the
    // bitset search's bounds rest (alpha_bench, one run: vc-exact_075 5.8 s
    // with it, 0.16 s without; vc-exact_079 27 s against 0.18; vc-exact_087
    // 5.0 against 0.07; vc-exact_005 3.0 against 2.6).
    bool funnel = false;
    bool desk = true;       // a chordless 4-cycle with few outside neighbours
    bool unconfined = true; // unconfined vertices, diamonds among them
    bool lp = true;         // the LP relaxation's crown (Nemhauser and Trotter)
};

struct engine_options {
    // ---- Routing and budgets (engine.cpp) ----
    engine_route route = route_automatic;
    // Search nodes the dense tie-break may spend on a class, once the largest
    // size is known, before the class goes to the sparse tie-break instead
    // (automatic routing only). Measured on the DIMACS tiers 1 and 2: no
    // class there needs more than 19,315 (queen16_16; then flat300_28_0 with
    // 14,600), while on DSJR500.1 the dense tie-break is lost for minutes and
    // the sparse one takes 0.1 s. A node there costs about 7 microseconds, so
    // the budget wastes 0.35 s before the class moves over. Node counts,
    // unlike time, keep the route the same on every machine. On classes of
    // more than 512 candidates the budget shrinks with the rows' length
    // (engine.cpp, tie_break_budget).
    long long dense_node_budget = 50000;
    // Search nodes the bitset search may spend finding a class's largest
    // size before the exact solver takes the question over, on classes
    // where that solver would use the clique LP or branch and reduce
    // (engine.cpp, size_budget): le450_25c's first class, 47, took 5.2 M
    // nodes alone and 2.2 M after the LP dropped 23 vertices. Short
    // searches never meet the budget. (30,000 nodes against 100,000, with
    // 5,000 local-search steps against 20,000: le450_25c 51.7 s against
    // 54.8, 2 threads.) On the PACE answer-set graphs of 200 vertices the
    // bitset search needs 0.1 to 1.5 M nodes where it finishes at all, and
    // had not finished five of them after 2 M (30 s); the branch and reduce
    // proves every one in 1 to 22 s on one thread, so no budget separates
    // the two: the 30,000 nodes cost those five little. Shared out on two
    // threads (branch_share.cpp), the branch and reduce colours the other
    // 22, which the bitset search finishes on two threads, in a median 0.85
    // of its time (0.48 to 1.6; bench/RESULTS.md, 2026-12-17).
    long long dense_size_budget = 30000;

    // ---- The exact solver (exact_mis.cpp) ----
    reduction_rules rules;
    bool bipartite = true; // solve bipartite components by a matching
    // Components go to the bitset search when they have at most
    // dense_vertices vertices, or an average degree of at least dense_degree
    // and at most dense_limit vertices; the rest are branched on. Measured
    // on the reduced tier-3 graphs (DSJR500.1, DSJC125.1, le450_25a): with up
    // to 64 / 128 / 200 vertices handed over, DSJR500.1 took 3.0 / 1.4 /
    // 12.9 s (its kernel is sparse, average degree 9, and gains from
    // reducing at every node), while le450_25a's kernel (average degree 35)
    // took 2.5 s handed over whole and 14 to 18 s branched on; cuts at
    // average degree 12 to 24 made little difference. 4096 vertices keep the
    // bitset matrix within 2 MB.
    int dense_vertices = 128;
    int dense_degree = 16;
    int dense_limit = 4096;
    // The clique LP (clique_lp.h) is tried on a component of at least
    // lp_vertices and at most lp_max_vertices vertices that the bitset search
    // has not settled within lp_after_nodes nodes (0: at once), when
    // clique_lp takes the component. First a local search of
    // local_search_steps perturbations (local_search.h) looks for a set to
    // beat larger than the question's; then the LP's bound may settle the
    // question, and its reduced costs drop and force vertices before the
    // search goes on (exact_mis.cpp). Measured: a question of le450_15b
    // (411 vertices) that took over 110 s took 2.8 s through the LP; most
    // questions end within a few thousand nodes, far sooner than the LP can
    // be solved, so only the others pay for it. The size bounds bracket the
    // le450 questions it was measured on (333 to 450 vertices) and are not
    // measured more closely. Once the LP's cuts went on from the optimal
    // basis (lp_tableau.h), the LP paid sooner: le450_15b, 25c and 25d's
    // colourings (two threads, in turn) took 0.91, 0.97 and 0.94 of the
    // time after 5,000 nodes as after 20,000, and 0.96, 0.97 and 0.97 after
    // 1,000 as after 5,000 (at once: 0.94 to 0.96 of 2,000's, but then
    // every question of 200 vertices or more pays for a local search and
    // an LP, however soon its search would end).
    int lp_vertices = 200;
    int lp_max_vertices = 1024;
    long long lp_after_nodes = 1000;
    // ... and, as lp_branch says, a branch and bound on that LP of at most
    // lp_branch_nodes nodes (lp_branch.h), shared out among the threads and
    // tried before the reduced costs' fixing (exact_lp_fixing.cpp, where
    // the rule is measured). It colours le450_15a whole in about 4 s (two
    // threads), where no first class came within ten minutes. On le450_15a
    // a question is decided within 1,000 nodes; le450_25d's take more:
    // whole colourings with 4,000 against 2,000 (paired, medians of 3, of 2
    // on one thread): le450_25d 0.67 of the time on two threads and 0.65
    // on one; le450_15a, 15b and 25c 1.00, 1.00 and 1.00 on two threads,
    // le450_25c 1.00 on one; 8,000 and 16,000 gave le450_25d the same as
    // 4,000 (0.99 and 1.00).
    lp_branch_rule lp_branch = lp_branch_rule::measured;
    long long lp_branch_nodes = 4000;
    // le450_25c's 47 takes 1,000 steps, le450_15a's 75 and le450_15b's 78
    // take 10,000 (about 20 ms on 450 nodes).
    long long local_search_steps = 10000;
    // ... but question_local_search_steps in the reduction log's questions
    // (reduction_log_components.cpp: whether a component a deletion changed
    // still reaches what the class needs of it) once the class's questions
    // have taken fewer than question_cheap_nodes search nodes each on
    // average (after question_cheap_after of them). Most such questions are answered no,
    // where an incumbent gains nothing, and where they are cheap the local
    // search is most of their time: BAY's first class (10,262 kernel
    // solves of about 70 nodes each) 61 s with no steps, 68 s with 1,000,
    // 107 s with 10,000. Where each takes many nodes, the incumbent pays:
    // le450_25d's (about 60,000 nodes each) take 7 % longer without it.
    long long question_local_search_steps = 0;
    long long question_cheap_nodes = 1000;
    long long question_cheap_after = 16;
    // ... and at most part_local_search_steps per vertex in a component
    // that the branch and reduce falls into below its root: BAY's maximum
    // set (one thread, the same nodes within 2 %) 13.8 s with the full
    // steps, 11.8 s with 32 a vertex, 9.8 s with 8, 8.2 s with 4, 8.1 s
    // with 2; the road networks' searches fall apart into thousands of
    // such parts.
    long long part_local_search_steps = 4;
    // Components that are neither bipartite nor taken by the bitset search
    // go to the branch and reduce on one dynamic graph (branch_reduce.h)
    // instead of exact_mis.cpp's branching on induced copies; false keeps
    // the older path (tests run both). Measured in bench/RESULTS.md
    // (alpha_bench, first class proven within 60 s on the PACE 2019 public
    // graphs 001-101: 47 of 51 against 17 with the older branching).
    bool branch_reduce = true;
    // Its reductions (default all but the funnel; tests switch each off).
    branch_rules branch_reduce_rules;
    // ... and the funnel taken all the same by a search whose first kernel
    // has fewer than funnel_triangle_percent of a sample of its vertices in
    // a triangle (0: the funnel only by branch_reduce_rules). The funnel's
    // new edges spoil the clique covers of the SAT graphs' kernels (every
    // vertex there in a triangle, 72 to 100 %, as on facebook_combined's),
    // but the road networks' kernels (degree 3.7, 11 to 16 % in triangles)
    // shrink by a quarter with it and their searches far more: BAY's
    // maximum set in 9.5 s against 236 s without (alpha_bench, two
    // threads; bench/RESULTS.md).
    int funnel_triangle_percent = 40;
    // A graph that branch_reduce's reductions leave with at most
    // branch_dense_vertices vertices (0 to 4096: the bitset matrix) whose
    // greedy clique cover is within branch_dense_gap_percent (0 to 100) of
    // the local search's set goes whole to the bitset search, whose MaxSAT
    // bounds close such gaps fast. Measured on the PACE 2019 SAT graphs
    // (kernels of 400 to 600 vertices, cover 100 against a set of 97):
    // vc-exact_075 10.8 s against over 30 s branched on, vc-exact_039 0.3 s
    // against 56 s; and on the answer-set graphs of 200 vertices (cover 91,
    // set 68), where the branching wins: vc-exact_005 1.3 s against over
    // 15 s.
    // Its branching takes v's satellites with v when v has no mirrors
    // (branch_choice.cpp, satellites). On email-Enron's third class's graph
    // (7,958 nodes, one thread): 1,715 nodes and 2.97 s against 2,493 and
    // 4.28 s without; the PACE graphs that finish a median 0.98 of the time.
    bool branch_satellites = true;
    int branch_dense_vertices = 1024;
    int branch_dense_gap_percent = 3;
    // A branch and reduce whose kernel has branch_cover_min_vertices to
    // branch_cover_vertices vertices and whose fractional cover by cliques (fractional_cover.h,
    // branch_cover_steps subgradient steps) comes within
    // branch_cover_gap_percent of the set the local search found tries that
    // bound at every node the clique partition doesn't prune (measured in
    // branch_root.cpp, cover_pays).
    // Steps a node, on email-Enron's hardest kernel (1,058 vertices): with
    // the steps aimed at the size to beat (fractional_cover.cpp), 200 take
    // 7.2 s and 4,583 nodes (with a fixed target slack: 100 more than 100 s,
    // 200 10.2 s, 400 10.8 s and 3,507 nodes); before that aim, 60 63 s,
    // 200 22 s, 400 24 s, 1,000 33 s. With each bound starting from the
    // weights the last one ended with (cover_weights), on email-Enron's third
    // class's graph (7,958 nodes), one thread: 200 4.6 s and 1,871 nodes
    // (7.5 s and 4,585 before), 400 7.0 s and 1,773; with the root's
    // decision kept at 200 steps (branch_root.cpp, root_cover_steps), 60
    // a node 4.15 s and 2,493 nodes against 4.9 s for 200 (two runs each,
    // in turn), 120 4.3 s.
    // Smaller kernels are settled before the bound would pay for its steps
    // (the tie-break asks thousands of questions on such kernels).
    int branch_cover_min_vertices = 64;
    int branch_cover_vertices = 4096;
    int branch_cover_steps = 60;
    int branch_cover_gap_percent = 5;
    // A part that a branch and reduce falls into below its root, whose
    // parent found that the cover doesn't pay, doesn't try it either instead
    // of taking 200 steps to decide again (measured in branch_root.cpp,
    // cover_pays); false: each part decides for itself.
    bool parts_inherit_cover = true;
    // A branch and reduce whose kernel has at least cover_sat_min_vertices
    // vertices and whose partition into cliques (cover_sat.h) is within
    // cover_sat_gap_percent (-1: never) of the local search's set asks the
    // clause search for a set meeting every clique, within
    // cover_sat_conflicts conflicts, before it branches (branch_root.cpp,
    // settled_by_clauses; measured there). The ten PACE graphs of
    // satisfiable 3-SAT formulas need 7,500 to 82,000 conflicts.
    int cover_sat_min_vertices = 64;
    int cover_sat_gap_percent = 2;
    long long cover_sat_conflicts = 1000000;
    // ... and where the set to beat is within cover_sat_unmet + 1 of the
    // partition, a set meeting all but that many cliques (cover_sat.h): the
    // question is then decided either way (0: only sets meeting every
    // clique). Measured in branch_root.cpp, settled_by_clauses.
    int cover_sat_unmet = 8;
    // The same for a class's graph whole, before any reduction
    // (cover_sat.h, cover_sat_maximum), when its partition is within
    // class_sat_gap_percent (-1: never) of a greedy set, within
    // class_sat_conflicts conflicts: measured in cover_sat.cpp.
    int class_sat_gap_percent = 10;
    long long class_sat_conflicts = 100000;
    // ... its size asked downwards from the partition: a set missing no
    // clique, then one, ..., up to class_sat_unmet (0: every clique met or
    // no answer). Measured in cover_sat.cpp.
    int class_sat_unmet = 2;
    // ... and when at most class_sat_alone_percent of its cliques are single
    // vertices: the graphs of formulas have none, as-caida 85 % and
    // ca-CondMat 37 % (measured in cover_sat.cpp). Tests use 100.
    int class_sat_alone_percent = 5;
    // ... and when at least class_sat_triangle_percent of a sample of its
    // vertices lie in triangles (graph_view.h, many_in_triangles); 0
    // (tests): every graph.
    int class_sat_triangle_percent = 25;

    // ---- The sparse tie-break (tie_break.h) ----
    // Decisions of components that are not Konig-Egervary are settled on a
    // reduction log (reduction_log.h) that deletions revise in place, instead
    // of an exact search of the component per question. Measured on
    // email-Enron: class 1 5.4 s -> 0.2 s, class 2 8.0 s -> 0.3 s.
    bool reduction_log = true;
    // ... when the class has at least this many loose candidates. From a
    // few thousand on the log pays many times (vc-exact_001, 6,160
    // vertices: 0.22 s against 0.87 with the log off; vc-exact_039, 6,795:
    // 0.22 against 8.8). Below, it once cost more than the searches it
    // replaces (gnm-300-750, 300 loose: 1.01 s against 0.91, when the
    // threshold was set at 1,024); measured again with today's log, 256
    // against 1,024 (whole process, two threads, 15-core VM, side by side):
    // ca-CondMat 0.87, as-caida 0.88, vc-exact_001 0.82 (medians of 7),
    // udg-1000-d6 0.52 (numbered by x: 0.26), gnm-300-750 0.99, tiers 1
    // and 2 in all 1.01 and 0.96, le450_5c, 5d and 15b 1.04, 0.99 and 1.04
    // (medians of 3, within the noise), the PACE graphs in all 0.99 (one
    // run each). The PACE graphs of 200 nodes stay below either.
    int reduction_log_vertices = 256;
    // A deletion that takes vertices out of one of the log's components of
    // at least this many vertices (and brings at most a few back) keeps it
    // whole when a search around the hole reconnects the hole's rim,
    // instead of splitting and sorting the whole component again
    // (reduction_log_components.cpp, region_stays_whole). BAY, against
    // splitting every time with std::sort (paired, medians of 7): 0.93 of
    // the time on two threads and 0.95 on one; the splits took 0.096 s of
    // the walk's thread against 0.88. Not measured at other sizes: below a
    // few hundred vertices a split costs little either way.
    int log_whole_vertices = 256;
    // Loose components whose kernel on the log keeps at least this many
    // vertices are walked by clauses when a cover by cliques proves their
    // witness maximum (cover_walk.h); 0: every loose component; -1: never.
    // Below 64 vertices the kernel's exact searches end sooner than the
    // walk's cover is built.
    int cover_walk_kernel = 64;
    // A walked question first tries chains of up to this many exchanges
    // within the cover's cliques (cover_walk.h); -1: every question to the
    // clause search. vc-exact_075 coloured whole (one thread, mis_bench):
    // 10.7-12.6 s with -1, 0.49-0.80 s with 6 (three runs each, side by
    // side; 6 against 16 changed nothing but the time spent on failed chains).
    int cover_walk_exchanges = 6;
    // A walked question goes to the clause search over the whole walk
    // within cover_walk_plain_conflicts conflicts (0: never), then to one on
    // a window: the clauses with the decisions so far as units and every
    // vertex but the next cover_walk_window to be decided (or an eighth of
    // the walk's, if more) eliminated where that doesn't add clauses
    // (clause_elimination.h), kept until the walk is past them
    // (cover_walk.cpp, open_window, has the measurement). Most walks never
    // need a window: vc-exact_039's 1,600 solves take 800 conflicts in all,
    // and windows for all of them made its first class 0.10 s instead of
    // 0.06. Tests use 0 and 1 to set windows up at nearly every question.
    long long cover_walk_plain_conflicts = 1000;
    int cover_walk_window = 256;
    // A loose component with no cover as large as its witness is walked on
    // a partition into cliques with up to cover_walk_unmet cliques more
    // (its sets' size then a count in the clauses: cover_walk.h), once the
    // log's questions have taken cover_walk_unmet_after_nodes search nodes
    // each on average; 0: only covers of the witness's size. The partition
    // is made for the class's loose part when the class's size search gave
    // none and at least class_sat_triangle_percent of a sample of its
    // vertices lie in triangles (roads have few: BAY would spend 34 ms on
    // one to refuse). Tests use 0 nodes, to walk from the first question.
    int cover_walk_unmet = 8;
    long long cover_walk_unmet_after_nodes = 1000;

    // ---- The bitset search (dense_search.h) ----
    clique_order_rule clique_order = clique_order_rule::measured;
    // Under the measured rule, a class's size search that outlasts
    // order_trial_nodes nodes (divided by a row's words past eight) is
    // weighed again: Knuth's estimate of its tree, order_trial_dives random
    // paths each, in the measured order and clique by clique, and the
    // search starts again in the clique order when that estimate is less
    // than a quarter of the other (dense_search.cpp has the measurements).
    // 0: never.
    // Tests set 1 and a few dives, so that small graphs take both orders.
    long long order_trial_nodes = 65536;
    int order_trial_dives = 128;
    // The MaxSAT filter drops branching vertices above its lowest branching
    // class by an incremental bound only once the engine's searches have
    // spent this many nodes in all: on short runs it costs more than it
    // saves (flat300_28_0 and DSJC250.5, about 100,000 nodes each, 15 %
    // slower with it), on long ones it pays (le450_15b's maximum, 0.77 M
    // nodes: 2.7 times fewer nodes and 20 % faster). Tests set 0 to use it
    // from the start.
    long long incremental_bound_after = 300000;

    // ---- Threads (parallel.h) ----
    // The threads a search may use; 0: the process's count
    // (engine_use_threads; in the program, HUEWEAVER_THREADS or every
    // hardware thread). Reports are the same for every count.
    int threads = 0;
    // Searches of graphs with fewer vertices than this stay on one thread:
    // they end before tasks would pay for themselves. Every parallel search
    // goes by it: the bitset search's graph, the branch and reduce's kernel
    // (branch_share.cpp), and the older branching's first branch node.
    // Tests lower it to 0 to run the parallel searches on small graphs.
    int parallel_min_vertices = 64;
    // A bitset search of up to 64 vertices first runs alone for this many
    // nodes (a larger one for this many divided by the 64-bit words of its
    // rows) and is shared out among the threads only if it outlasts them; 0:
    // shared out from the start. Most tie-break questions end far sooner,
    // and waking the team for them cost more than it saved (1-4 ms more per
    // graph of 5-15 ms on two threads); a search that outlasts its trial
    // starts again, so the trial's nodes are spent twice (le450_25a: 4 of
    // its 91 searches outlast a trial of 1,024 nodes; at 4,096 the trials
    // were 15 % of their nodes). Tests use 0 and small values to reach the
    // parallel paths on small graphs.
    long long parallel_trial_nodes = 8192;
    // ... and for at most this many microseconds (0: no cap), whichever
    // ends first. A node's work grows with more than its words (the colour
    // classes, the MaxSAT filter): on le450_5c 1,024 nodes alone took some
    // 30 ms, far longer than waking the team costs. Two threads, paired
    // (medians of 5): at 2,000 le450_15b took 0.95 and le450_5c 0.96 of the
    // time without a cap, at 5,000 1.03 and 1.02 of 2,000's; but at 2,000
    // gnm-1000-1500 (bench/sparse_bench.py) took 17 ms against 14 (medians
    // of 21), where at 5,000 and without a cap it takes 14, and at 1,000
    // queen15_15 took 36 to 43 ms against 29 to 38.
    long long parallel_trial_microseconds = 5000;
    // The branch and reduce shared out (branch_share.cpp) and the parallel
    // bitset search (work_sharing.h) hand a part of their tree to another
    // thread only when one waits for work; tests set this to hand one over
    // at every node where they can (the branch and reduce: where none is
    // waiting to be taken), so that the hand-over runs on small graphs
    // whatever the timing.
    bool hand_over_every_node = false;
    // ---- The fractional cover's odd cycles ----
    // The longest odd cycle that the branch and reduce's fractional cover
    // (branch_cover_*) adds to its cliques (odd_cycles.h; below 5: none).
    // BAY's maximum set, two threads: 5 1.21 s (2,233 nodes), 7 1.52 s
    // (4,871), 9 1.74 s, 11 2.35 s, 15 2.76 s; its whole colouring 26.7 s
    // for 5 against 28.4 s for 7. Two or four cycles from each vertex
    // instead of one: 1.26 and 1.41 s. (Put among the cover's fields above,
    // it made le450_15b's bitset search 5 % slower with no more work; the
    // same slowdown came back when two fields were added at the end, and
    // went once search_env's counters had a cache line of their own.)
    int cover_odd_cycles = 5;
    // ---- The reduction log's questions ----
    // Each question's search starts its fractional covers from the weights
    // the last question's search ended with (reduction_log's
    // question_memory_), not from 1/|K|: the questions of a class are mostly
    // about one component a few vertices smaller each time.
    bool question_cover_memory = true;
    // The steps of the branch and reduce's fractional cover at each node
    // when its family holds odd cycles (in place of branch_cover_steps): with
    // more sets to weigh, the steps take longer to settle. BAY's first
    // class, one thread: 60 18.9 s, 120 17.1 s, 200 17.1 s; its maximum set
    // (two threads) 1.10 s, 0.99 s and 1.02 s, 1,979, 1,185 and 1,068
    // branch nodes. email-Enron's kernels get no cycles (odd_cycles.h), and
    // 120 steps at every node made its third class 1.05 times as long.
    int branch_cover_cycle_steps = 120;
    // ---- The tie-break's speculation ----
    // A question of the reduction log that asks whether a vertex of its set
    // can stay out, or one out of its set can join, is answered no four to
    // six times in five on road networks (BAY's first class: 5,600 of 6,600
    // and 2,100 of 2,600 of those searched on the walk's thread): such a
    // question goes to another thread while this one goes on as if it were
    // no, and takes back what it did when it was yes. BAY's colouring on two
    // threads: 6.0 s against 8.5 s without (0.69), COL's 341 s against 421,
    // with the vertex's stay-out questions only; with both kinds and three
    // searches beside the walk, COL's first class 288 s against 329 on two
    // threads and 261 s against 340 on four, BAY's colouring 0.98 and 0.89
    // of the time (paired).
    speculation_rule speculate_questions = speculation_rule::with_threads;
    // The decisions the tie-break takes past a question set aside before it
    // looks whether the answer has come; tests raise it so that work is
    // taken back on small graphs, where the answer comes at once.
    long long speculation_min_decisions = 0;
    // ... and only a question whose component has this many vertices: a
    // smaller one is asked as usual, as handing it over costs more than it
    // saves (BAY's colouring, single runs: 0 6.18 s, 64 6.09 s, 256 5.99 s,
    // 1,024 6.32 s).
    int speculation_min_vertices = 256;
    // ... and answered by this many searches beside the walk at most, one
    // per thread (0: one per thread but the walk's). COL's first class
    // (15-core VM, side by side): 288 s on two threads, 261 s on four, 247 s
    // on eight, where its peak memory rose to 181 MB, past its bound of 167
    // MB (125 MB on four): three, so that more threads change nothing here.
    int speculation_searches = 3;
};

// One row of the table: a knob's name, its range, what it means in a line,
// and how to read and set it as a whole number (enums and booleans by
// their values; `labels`, when not null, names the values from min up,
// separated by commas).
struct engine_option {
    const char *name;
    long long min;
    long long max;
    const char *meaning;
    const char *labels;
    long long (*get)(const engine_options &);
    void (*set)(engine_options &, long long);
};

// Every knob of engine_options, in the order of its fields.
const std::vector<engine_option> &engine_option_table();

// The row named `name`, or null.
const engine_option *find_engine_option(const std::string &name);

// Sets the knob `name` from `value`: a whole number within its range, or
// one of its labels. False, with options unchanged and a reason in `error`,
// when the name is unknown or the value out of range.
bool set_engine_option(engine_options &options, const std::string &name, const std::string &value, std::string &error);

// What every search of one engine borrows from it: its options, fixed while
// it searches, and the count of bitset search nodes its searches have
// spent, which they add to in batches of 1,024 from every thread and which
// the incremental bound waits for (incremental_bound_after), and of the
// tasks its parallel bitset searches handed over on demand (work_sharing.h).
// One engine lives per run of the program, so the counts are the run's.
struct search_env {
    engine_options options;
    // On a cache line of their own: the searches' threads write these while
    // they read the options at every node, and a field of the options that
    // shared the line with them made le450_15b's bitset search (two
    // threads) 4 to 5 % slower whenever the options' size changed.
    alignas(64) std::atomic<long long> nodes_spent{0};
    std::atomic<long long> tasks_handed_over{0};
    // Set once a class's graph asked whole of the clause search was not
    // settled (class_maximum, exact_mis.h): the later classes, subgraphs of
    // it, are not asked.
    std::atomic<bool> class_clauses_refused{false};
    // The LP's branch and bound before its fixing (exact_lp_fixing.cpp):
    // how many times, net of its wins, it has spent its budget without
    // deciding, and the questions to go without it before the next one.
    std::atomic<int> lp_branch_lost{0};
    std::atomic<int> lp_branch_wait{0};
};

#endif
