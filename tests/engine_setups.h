// The engine's setups for the tests and the fuzz target: each one a way of
// running the engine (engine_options, engine_options.h), chosen so that
// every path -- the dense search's own tie-break, the sparse tie-break, each
// reduction alone and all together, the matching for bipartite parts,
// branch and reduce, the clique LP, the threads -- meets the same
// references. engine_options_test checks that together they move every knob
// of the table off its default, so that a new knob can't be left untested.
//
// Header only, so that the fuzz target (built apart, fuzz/run.sh) shares it.
#ifndef HUEWEAVER_TESTS_ENGINE_SETUPS_H
#define HUEWEAVER_TESTS_ENGINE_SETUPS_H

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "engine_options.h"

// Which suites run a setup (a bit each).
enum setup_use : unsigned {
    use_engine_tests = 1, // engine_test's references, every setup on every graph
    use_fuzz = 2,         // fuzz/graph_fuzz.cpp, on every input of up to 14 nodes
    use_reference = 4,    // sparse_reference_test's large forests and bipartite graphs
    use_many_threads = 8, // engine_test's repeated runs on more threads than cores
};

struct engine_setup {
    const char *name; // letters, digits and underscores: a test name's suffix
    engine_options options;
    unsigned uses;
};

namespace setup_options {

// One thread, and the incremental bound and the tie-break's reduction log
// from the first node and vertex, so that small graphs reach them.
inline engine_options base()
{
    engine_options o;
    o.threads = 1;
    o.incremental_bound_after = 0;
    o.reduction_log_vertices = 0;
    return o;
}

inline engine_options routed(engine_route route)
{
    engine_options o = base();
    o.route = route;
    return o;
}

// The sparse tie-break with the given reductions and matching.
inline engine_options sparse(bool degree, bool fold, bool domination, bool bipartite)
{
    engine_options o = routed(route_sparse);
    o.rules = reduction_rules{degree, fold, domination};
    o.bipartite = bipartite;
    return o;
}

// Branch and reduce down to the last vertex: no component is small or dense
// enough for the bitset search.
inline engine_options branching(engine_options o)
{
    o.dense_vertices = 0;
    o.dense_degree = INT_MAX;
    return o;
}

// The sparse tie-break's branch and reduce down to the last vertex, with
// the fractional cover tried at every node however far from the set and on
// kernels of any size.
inline engine_options cover_at_every_node()
{
    engine_options o = branching(sparse(true, true, true, false));
    o.branch_cover_gap_percent = 100;
    o.branch_cover_min_vertices = 0;
    return o;
}

// The clique LP and its fixing on every question that reaches the bitset
// search, however small, without a search first.
inline engine_options with_lp(engine_options o)
{
    o.lp_vertices = 1;
    o.lp_after_nodes = 0;
    return o;
}

// Several threads, and the parallel searches whatever the graph's size,
// after a trial of `trial` nodes alone (0: at once; a few: the trial is
// outlasted and the search starts again on the team, from the best set the
// trial found).
inline engine_options on_threads(engine_options o, int threads, long long trial)
{
    o.threads = threads;
    o.parallel_min_vertices = 0;
    o.parallel_trial_nodes = trial;
    return o;
}

// The bitset search's positions clique by clique on every graph, which the
// measured rule would do only on a few large ones.
inline engine_options by_cliques(engine_options o)
{
    o.clique_order = clique_order_rule::always;
    return o;
}

// The bitset size search weighed between its two orders after its first
// node, with a few dives, so that small graphs take either order.
inline engine_options order_by_trial(engine_options o)
{
    o.order_trial_nodes = 1;
    o.order_trial_dives = 3;
    return o;
}

// The exact solver's older branching on induced copies instead of the
// branch and reduce on one dynamic graph.
inline engine_options older_branching(engine_options o)
{
    o.branch_reduce = false;
    return o;
}

// The branch and reduce on one dynamic graph with only the given rules of
// its own, and no kernel handed whole to the bitset search.
inline engine_options dynamic_branching(branch_rules rules)
{
    engine_options o = branching(sparse(true, true, true, false));
    o.branch_dense_vertices = 0;
    o.branch_reduce_rules = rules;
    // Exactly these rules: no funnel taken for a kernel's few triangles.
    o.funnel_triangle_percent = 0;
    return o;
}

// The sparse tie-break on the reduction log, every question of it that the
// walk could set aside for another thread set aside, however cheap or small
// the questions are (tie_break_speculation.cpp), its answers looked at only
// once the walk has taken `ahead` decisions past it.
inline engine_options questions_set_aside(long long ahead)
{
    engine_options o = sparse(true, true, true, false);
    o.speculate_questions = speculation_rule::always;
    o.speculation_min_decisions = ahead;
    o.speculation_min_vertices = 0;
    return o;
}

inline engine_options set(engine_options o, bool engine_options::*field, bool value)
{
    o.*field = value;
    return o;
}

inline engine_options set(engine_options o, long long engine_options::*field, long long value)
{
    o.*field = value;
    return o;
}

inline engine_options set(engine_options o, int engine_options::*field, int value)
{
    o.*field = value;
    return o;
}

// The LP's branch and bound (lp_branch.h) on every question that gets the
// clique LP, even on one thread, where it goes first.
inline engine_options lp_branch_first(engine_options o)
{
    o.lp_branch = lp_branch_rule::always;
    return o;
}

// Every class's graph asked of the clause search whole, however far its
// partition is from a greedy set, and however small the graph or its
// kernels (cover_sat.h).
inline engine_options every_class_asked_of_clauses(engine_options o)
{
    o.class_sat_gap_percent = 100;
    o.class_sat_alone_percent = 100;
    o.class_sat_triangle_percent = 0;
    o.cover_sat_min_vertices = 0;
    return o;
}

// ... and every kernel of every branch and reduce too, its sets and the
// classes' allowed to leave at most `unmet` cliques unmet.
inline engine_options every_kernel_and_class_asked_of_clauses(int unmet)
{
    engine_options o = every_class_asked_of_clauses(sparse(true, true, true, true));
    o.cover_sat_gap_percent = 100;
    o.cover_sat_unmet = unmet;
    o.class_sat_unmet = unmet;
    return o;
}

// Every loose component of the sparse tie-break walked by clauses, on a
// partition of the class's loose part (the class's size search giving none,
// and graphs without triangles partitioned too) with up to `unmet` cliques
// unmet; with the reductions or without (so that questions take search
// nodes even on small graphs).
inline engine_options walked_with_cliques_unmet(int unmet, bool reduce = true)
{
    engine_options o = sparse(reduce, reduce, reduce, true);
    o.cover_walk_kernel = 0;
    o.cover_walk_unmet = unmet;
    o.class_sat_triangle_percent = 0;
    o.class_sat_gap_percent = -1;
    return o;
}

} // namespace setup_options

inline const std::vector<engine_setup> &engine_setups()
{
    using namespace setup_options;
    const unsigned e = use_engine_tests, f = use_fuzz, r = use_reference, t = use_many_threads;
    static const std::vector<engine_setup> all = {
        // The program's own options: the incremental bound waits for 300,000
        // nodes of the engine, which these graphs never reach, so the search
        // uses the lowest class's bound alone.
        {"automatic", engine_options{}, e | r},
        {"automatic_on_3_threads", on_threads(base(), 3, 0), e | f},
        {"automatic_on_4_threads", on_threads(engine_options{}, 4, 0), r},
        {"automatic_on_8_threads", on_threads(base(), 8, 0), t},
        {"automatic_dense_tie_break_over_budget", set(base(), &engine_options::dense_node_budget, 1), e},
        {"automatic_dense_tie_break_over_budget_clique_lp_up_to_12_vertices",
         set(with_lp(set(base(), &engine_options::dense_node_budget, 1)), &engine_options::lp_max_vertices, 12), e},
        {"automatic_size_search_over_budget_clique_lp_on_2_threads_after_6_nodes",
         on_threads(set(with_lp(base()), &engine_options::dense_size_budget, 1), 2, 6), e | f},
        // The bitset search's size search handed at once to the branch and
        // reduce, as on sparse classes of more than dense_vertices vertices.
        {"automatic_size_search_over_budget_to_branch_and_reduce",
         set(set(base(), &engine_options::dense_size_budget, 1), &engine_options::dense_vertices, 6), e | f},
        {"dense", routed(route_dense), e | f},
        {"dense_clique_by_clique", by_cliques(routed(route_dense)), e | f},
        {"dense_on_4_threads_after_6_nodes", on_threads(routed(route_dense), 4, 6), e | f},
        {"dense_order_by_trial", order_by_trial(routed(route_dense)), e | f},
        {"automatic_order_by_trial_on_2_threads_after_6_nodes", on_threads(order_by_trial(base()), 2, 6), e},
        {"dense_on_8_threads_after_40_nodes", on_threads(routed(route_dense), 8, 40), t},
        // A trial of many nodes that its clock ends, a microsecond in: on
        // these graphs, at its 16th node or the first multiple after.
        {"dense_on_2_threads_after_a_microsecond",
         on_threads(set(routed(route_dense), &engine_options::parallel_trial_microseconds, 1LL), 2, 1000000),
         e | f | t},
        // The parallel bitset search's workers handing the rest of a loop to
        // the team at every node, not only when a thread waits.
        {"dense_on_3_threads_handing_over_at_every_node",
         on_threads(set(routed(route_dense), &engine_options::hand_over_every_node, true), 3, 0), e | f},
        {"sparse", sparse(true, true, true, true), e | f},
        {"sparse_bitset_alone", sparse(false, false, false, false), e | f},
        {"sparse_bitset_alone_clique_by_clique_on_2_threads_after_6_nodes",
         on_threads(by_cliques(sparse(false, false, false, false)), 2, 6), e},
        {"sparse_low_degree_only", sparse(true, false, false, false), e},
        {"sparse_folding_only", sparse(false, true, false, false), e},
        {"sparse_domination_only", sparse(false, false, true, false), e},
        {"sparse_matching_only", sparse(false, false, false, true), e | r},
        // Components of up to 6 vertices, or of 7 to 12 with an average
        // degree of 3 or more, to the bitset search; the rest branched on.
        {"sparse_mixed_routing",
         set(set(set(sparse(true, true, true, true), &engine_options::dense_vertices, 6), &engine_options::dense_degree,
                 3),
             &engine_options::dense_limit, 12),
         e},
        {"sparse_branch_and_reduce", branching(sparse(true, true, true, false)), e | f},
        {"sparse_branch_and_reduce_on_2_threads", on_threads(branching(sparse(true, true, true, false)), 2, 0), e | f},
        {"sparse_branch_and_reduce_on_8_threads", on_threads(branching(sparse(true, true, true, false)), 8, 0), t},
        // The branch and reduce handing a part of its tree to another thread
        // at every node, not only when one waits.
        {"sparse_branch_and_reduce_on_3_threads_handing_over_at_every_node",
         on_threads(set(branching(sparse(true, true, true, false)), &engine_options::hand_over_every_node, true), 3, 0),
         e | f},
        // The funnel taken by every branch and reduce whose kernel has a
        // sampled vertex outside a triangle, and by none.
        {"sparse_branch_and_reduce_funnel_wherever_a_vertex_has_no_triangle_on_2_threads",
         on_threads(set(branching(sparse(true, true, true, false)), &engine_options::funnel_triangle_percent, 100), 2,
                    0),
         e | f},
        {"sparse_branch_and_reduce_funnel_never",
         set(branching(sparse(true, true, true, false)), &engine_options::funnel_triangle_percent, 0), e},
        {"sparse_branching_without_reductions", branching(sparse(false, false, false, false)), e},
        {"sparse_branching_without_reductions_on_8_threads",
         on_threads(branching(sparse(false, false, false, false)), 8, 0), e},
        {"sparse_clique_lp_on_every_question", with_lp(sparse(true, true, true, true)), e | f},
        // The LP's branch and bound on every question that gets the LP:
        // on one thread, and with a budget of two nodes, so that most
        // questions go on to the fixing after it; on two threads as the
        // measured rule routes it, and on three handing a subtree over at
        // every node where one can be.
        {"sparse_clique_lp_branch_and_bound_first", lp_branch_first(with_lp(sparse(true, true, true, true))), e | f},
        {"sparse_clique_lp_branch_and_bound_over_budget_after_2_nodes",
         set(lp_branch_first(with_lp(sparse(true, true, true, true))), &engine_options::lp_branch_nodes, 2), e | f},
        {"sparse_clique_lp_and_its_branch_and_bound_on_2_threads",
         on_threads(with_lp(sparse(true, true, true, true)), 2, 0), e | f | t},
        // A search of 3 nodes first: some questions end there, and the LP
        // solved beside it on the second thread is called off.
        {"sparse_clique_lp_after_3_nodes_on_2_threads",
         on_threads(set(with_lp(sparse(true, true, true, true)), &engine_options::lp_after_nodes, 3LL), 2, 0),
         e | f | t},
        {"sparse_clique_lp_branch_and_bound_on_3_threads_handing_over_at_every_node",
         on_threads(
             set(lp_branch_first(with_lp(sparse(true, true, true, true))), &engine_options::hand_over_every_node, true),
             3, 0),
         e | f | t},
        {"sparse_clique_lp_without_reductions_or_local_search_on_2_threads",
         on_threads(set(with_lp(sparse(false, false, false, false)), &engine_options::local_search_steps, 0), 2, 0),
         e | t},
        {"sparse_older_branching_on_2_threads",
         on_threads(older_branching(branching(sparse(true, true, true, false))), 2, 0), e | f},
        {"sparse_older_branching_without_reductions", older_branching(branching(sparse(false, false, false, false))),
         e},
        {"automatic_older_branching", older_branching(base()), e},
        {"sparse_dynamic_branching_all_its_rules_and_the_funnel",
         dynamic_branching(branch_rules{true, true, true, true, true, true, true, true}), e | f},
        {"sparse_dynamic_branching_no_rules_of_its_own",
         dynamic_branching(branch_rules{false, false, false, false, false, false, false, false}), e},
        {"sparse_dynamic_branching_no_rules_of_its_own_nor_satellites",
         set(dynamic_branching(branch_rules{false, false, false, false, false, false, false, false}),
             &engine_options::branch_satellites, false),
         e | f},
        {"sparse_dynamic_branching_lp_and_unconfined_only",
         dynamic_branching(branch_rules{false, false, false, false, false, false, true, true}), e},
        {"sparse_dynamic_branching_fold_twin_funnel_and_desk_only",
         dynamic_branching(branch_rules{false, false, true, true, true, true, false, false}), e},
        // Every kernel of the branch and reduce, however far its cover is
        // from its set, handed whole to the bitset search.
        {"sparse_dynamic_branching_kernels_to_the_bitset_search",
         set(set(branching(sparse(true, true, true, false)), &engine_options::branch_dense_vertices, 4096),
             &engine_options::branch_dense_gap_percent, 100),
         e | f},
        // The fractional cover by cliques at every node of every branch and
        // reduce however far from its set (a few steps: a loose bound), and on
        // no kernel at all; then on threads handing parts over at every node.
        {"sparse_branch_and_reduce_fractional_cover_at_every_node",
         set(cover_at_every_node(), &engine_options::branch_cover_steps, 5), e | f},
        // The same with odd cycles of up to 15 vertices in the cover's
        // family, and with cliques alone.
        {"sparse_branch_and_reduce_fractional_cover_with_odd_cycles_up_to_15",
         set(set(cover_at_every_node(), &engine_options::branch_cover_steps, 5), &engine_options::cover_odd_cycles, 15),
         e | f},
        // ... with one step at each node where its family holds cycles.
        {"sparse_branch_and_reduce_fractional_cover_one_step_with_odd_cycles",
         set(set(cover_at_every_node(), &engine_options::cover_odd_cycles, 7),
             &engine_options::branch_cover_cycle_steps, 1),
         e | f},
        // ... with every question of the reduction log starting its covers
        // afresh rather than from the last question's weights.
        {"sparse_branch_and_reduce_fractional_cover_afresh_at_each_question",
         set(set(cover_at_every_node(), &engine_options::branch_cover_steps, 5), &engine_options::question_cover_memory,
             false),
         e},
        // Questions set aside: on one thread, where each is answered when
        // the walk looks (so that yes answers take back what it did since),
        // and on 2 and 3 threads, searched beside the walk.
        {"sparse_questions_set_aside_answered_three_decisions_later", questions_set_aside(3), e | f},
        {"sparse_questions_set_aside_on_2_threads", on_threads(questions_set_aside(0), 2, 0), e | t},
        {"sparse_questions_set_aside_on_3_threads_two_decisions_ahead", on_threads(questions_set_aside(2), 3, 0),
         e | f | t},
        // ... and by two searches beside the walk, on four threads.
        {"sparse_questions_set_aside_on_4_threads_by_two_searches",
         on_threads(set(questions_set_aside(0), &engine_options::speculation_searches, 2), 4, 0), e | f | t},
        // ... with the log's questions cheap from the first, so that the
        // walk's own questions change their options (question_steps) while
        // the search beside it runs.
        {"sparse_questions_set_aside_on_2_threads_cheap_from_the_first",
         on_threads(set(questions_set_aside(0), &engine_options::question_cheap_after, 0LL), 2, 0), e | t},
        // ... and those of fewer than 6 vertices asked as usual.
        {"sparse_questions_of_6_vertices_or_more_set_aside_on_2_threads",
         on_threads(set(questions_set_aside(0), &engine_options::speculation_min_vertices, 6), 2, 0), e},
        {"sparse_branch_and_reduce_fractional_cover_by_cliques_alone",
         set(cover_at_every_node(), &engine_options::cover_odd_cycles, 0), e},
        {"sparse_branch_and_reduce_without_the_fractional_cover",
         set(branching(sparse(true, true, true, false)), &engine_options::branch_cover_vertices, 0), e},
        {"sparse_branch_and_reduce_fractional_cover_on_3_threads_handing_over_at_every_node",
         on_threads(set(cover_at_every_node(), &engine_options::hand_over_every_node, true), 3, 0), e | f},
        // The fractional cover only where it meets the set exactly, so that
        // most searches refuse it, with no rules of the branch and reduce's
        // own, so that its parts keep vertices: the parts keeping the no (on
        // two threads, through the parts handed over), and each part
        // deciding for itself.
        {"sparse_branch_and_reduce_fractional_cover_refused_on_2_threads",
         on_threads(set(set(set(dynamic_branching(branch_rules{false, false, false, false, false, false, false, false}),
                                &engine_options::branch_cover_gap_percent, 0),
                            &engine_options::branch_cover_min_vertices, 0),
                        &engine_options::hand_over_every_node, true),
                    2, 0),
         e},
        {"sparse_branch_and_reduce_fractional_cover_decided_in_each_part",
         set(set(set(dynamic_branching(branch_rules{false, false, false, false, false, false, false, false}),
                     &engine_options::branch_cover_gap_percent, 0),
                 &engine_options::branch_cover_min_vertices, 0),
             &engine_options::parts_inherit_cover, false),
         e},
        // Every kernel of every branch and reduce asked of the clause search
        // whole over its partition into cliques, however far that is from
        // the set (cover_sat.h): with no limit, within one conflict (so that
        // it gives up and the branching answers), and shared out.
        {"sparse_branch_and_reduce_clause_search_on_every_kernel",
         set(set(branching(sparse(true, true, true, false)), &engine_options::cover_sat_gap_percent, 100),
             &engine_options::cover_sat_min_vertices, 0),
         e | f},
        {"sparse_branch_and_reduce_clause_search_within_one_conflict",
         set(set(set(branching(sparse(true, true, true, false)), &engine_options::cover_sat_gap_percent, 100),
                 &engine_options::cover_sat_min_vertices, 0),
             &engine_options::cover_sat_conflicts, 1LL),
         e | f},
        {"sparse_branch_and_reduce_clause_search_on_3_threads_handing_over_at_every_node",
         on_threads(
             set(set(set(branching(sparse(true, true, true, false)), &engine_options::cover_sat_gap_percent, 100),
                     &engine_options::cover_sat_min_vertices, 0),
                 &engine_options::hand_over_every_node, true),
             3, 0),
         e},
        // The clause search asked only for sets meeting every clique, on
        // every kernel and class; and for sets missing one at most.
        {"sparse_clause_search_on_every_kernel_and_class_every_clique_met", every_kernel_and_class_asked_of_clauses(0),
         e | f},
        {"sparse_clause_search_on_every_kernel_and_class_one_clique_unmet_at_most",
         every_kernel_and_class_asked_of_clauses(1), e},
        {"automatic_without_the_clause_search_on_kernels_or_classes",
         set(set(base(), &engine_options::cover_sat_gap_percent, -1), &engine_options::class_sat_gap_percent, -1), e},
        // Every class's graph asked of the clause search whole, however far
        // its partition is from a greedy set; and within one conflict.
        {"sparse_every_class_asked_of_the_clause_search_whole_its_partition_walked",
         set(every_class_asked_of_clauses(sparse(true, true, true, true)), &engine_options::cover_walk_kernel, 0),
         e | f},
        {"automatic_every_class_asked_of_the_clause_search_within_one_conflict",
         set(every_class_asked_of_clauses(base()), &engine_options::class_sat_conflicts, 1LL), e | f},
        // The tie-break's loose components: each question an exact search
        // (no reduction log); every loose component walked by clauses where
        // a cover proves its witness; none walked.
        // Every question of the reduction log asked as a cheap one: with no
        // local search (the greedy set alone), and on two threads with a
        // few steps.
        {"sparse_reduction_log_questions_all_cheap",
         set(set(sparse(true, true, true, true), &engine_options::question_cheap_after, 0LL),
             &engine_options::question_cheap_nodes, LLONG_MAX),
         e | f},
        // The parts a branch and reduce falls into searched with the full
        // local search, as its root is.
        {"sparse_branch_and_reduce_parts_with_the_full_local_search",
         set(branching(sparse(true, true, true, false)), &engine_options::part_local_search_steps, 1000000LL), e},
        {"automatic_reduction_log_questions_all_cheap_with_a_few_steps_on_2_threads",
         on_threads(set(set(set(base(), &engine_options::question_cheap_after, 0LL),
                            &engine_options::question_cheap_nodes, LLONG_MAX),
                        &engine_options::question_local_search_steps, 50LL),
                    2, 0),
         e},
        // The log's components kept whole after a deletion, whatever their
        // size, when the hole's rim is still connected.
        {"sparse_reduction_log_components_kept_whole",
         set(sparse(true, true, true, true), &engine_options::log_whole_vertices, 0), e | f},
        {"sparse_tie_break_without_the_reduction_log",
         set(sparse(true, true, true, true), &engine_options::reduction_log, false), e | f},
        {"sparse_cover_walk_on_every_loose_component",
         set(sparse(true, true, true, true), &engine_options::cover_walk_kernel, 0), e | f},
        {"sparse_cover_walk_every_question_to_the_clause_search",
         set(set(sparse(true, true, true, true), &engine_options::cover_walk_kernel, 0),
             &engine_options::cover_walk_exchanges, -1),
         e | f},
        {"sparse_cover_walk_never", set(sparse(true, true, true, true), &engine_options::cover_walk_kernel, -1), e},
        // Every walked question on a window of the clause search, of one
        // vertex each (set up again at nearly every question) or of the
        // default width.
        {"sparse_cover_walk_on_every_loose_component_a_window_a_vertex",
         set(set(set(set(sparse(true, true, true, true), &engine_options::cover_walk_kernel, 0),
                     &engine_options::cover_walk_exchanges, -1),
                 &engine_options::cover_walk_window, 1),
             &engine_options::cover_walk_plain_conflicts, 0LL),
         e | f},
        {"sparse_cover_walk_on_every_loose_component_windows_only",
         set(set(sparse(true, true, true, true), &engine_options::cover_walk_kernel, 0),
             &engine_options::cover_walk_plain_conflicts, 0LL),
         e | f},
        // Every loose component walked on a partition of the class's loose
        // part with up to three cliques unmet (the class's size search
        // giving none, and graphs without triangles partitioned too); the
        // same with every question on a window; and only covers of the
        // witness's size.
        {"sparse_cover_walk_on_every_loose_component_three_cliques_unmet_at_most",
         set(walked_with_cliques_unmet(3), &engine_options::cover_walk_unmet_after_nodes, 0LL), e | f},
        {"sparse_cover_walk_on_every_loose_component_three_cliques_unmet_at_most_windows_only",
         set(set(walked_with_cliques_unmet(3), &engine_options::cover_walk_unmet_after_nodes, 0LL),
             &engine_options::cover_walk_plain_conflicts, 0LL),
         e | f},
        // ... and from the first question that takes a search node or more
        // on average, the log deciding until then.
        {"sparse_cover_walk_cliques_unmet_once_the_log_questions_take_a_node",
         set(walked_with_cliques_unmet(3, false), &engine_options::cover_walk_unmet_after_nodes, 1LL), e | f},
        {"sparse_cover_walk_on_every_loose_component_every_clique_met",
         set(set(sparse(true, true, true, true), &engine_options::cover_walk_kernel, 0),
             &engine_options::cover_walk_unmet, 0),
         e},
    };
    return all;
}

// The setup of the table with this name, or nullptr.
inline const engine_setup *engine_setup_named(const std::string &name)
{
    for (const engine_setup &s : engine_setups())
        if (name == s.name)
            return &s;
    return nullptr;
}

// How a test shows a setup (gtest's printer for parameters): its name.
inline void PrintTo(const engine_setup &setup, std::ostream *out) { *out << setup.name; }

// The setups a suite runs, in table order.
inline std::vector<engine_setup> engine_setups_for(setup_use use)
{
    std::vector<engine_setup> chosen;
    for (const engine_setup &s : engine_setups())
        if (s.uses & use)
            chosen.push_back(s);
    return chosen;
}

#endif
