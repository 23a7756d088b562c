// The clique LP's reduced-cost fixing for the exact solver's questions
// that the bitset search does not settle soon (exact_solver.h).
#include <algorithm>
#include <atomic>
#include <cstddef>

#include "clique_lp.h"
#include "dense_search.h"
#include "exact_solver.h"
#include "kernel.h"
#include "local_search.h"
#include "lp_branch.h"
#include "parallel.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// lp_fix's fixings of g by the dual for sets of more than lower members
// (lower >= 1): gone[v] = 1 for each vertex dropped, forced or next to a
// forced one, and forced the forced ones. Returns true instead when the
// dual shows that no such set exists: its bound is below lower + 1, a
// vertex is both dropped and forced, or two forced vertices are adjacent.
bool fixings(const csr_graph &g, const lp_dual &dual, int lower, std::vector<unsigned char> &gone,
             std::vector<int> &forced)
{
    const double need = lower + 1 - 1e-7;
    if (dual.bound < need)
        return true;
    gone.assign(at(g.size), 0);
    forced.clear();
    for (int v = 0; v < g.size; ++v) {
        const bool drop = dual.most_with[at(v)] < need;
        const bool force = dual.most_without[at(v)] < need;
        if (drop && force)
            return true;
        if (force)
            forced.push_back(v);
        if (drop)
            gone[at(v)] = 1;
    }
    for (int f : forced) {
        if (gone[at(f)])
            return true; // a neighbour of an earlier forced vertex
        for (const int *u = g.begin(f); u != g.end(f); ++u)
            gone[at(*u)] = 1;
    }
    for (int f : forced)
        gone[at(f)] = 1;
    return false;
}

// Whether the dual alone shows that no independent set of g has more than
// lower members (lower >= 1; see fixings).
bool dual_decides(const csr_graph &g, const lp_dual &dual, int lower)
{
    std::vector<unsigned char> gone;
    std::vector<int> forced;
    return fixings(g, dual, lower, gone, forced);
}

} // namespace

// solve_connected's contract for a component the clique LP takes. Most
// questions end within a few thousand search nodes, far sooner than the LP
// can be solved, so a bitset search gets lp_after_nodes nodes first, and
// only the questions it leaves open pay for the LP.
//
// Of those, about half are answered by the LP's dual alone (no set beats
// lower: 26 of le450_15b's 49), and the rest need an incumbent. A local search
// looks for a set larger than lower: when it finds one, the question
// becomes whether anything beats that set, which is what the LP's reduced
// costs need (they drop a vertex when even the best set holding it falls
// short of the size to beat, so each member more to beat drops more).
// Measured on le450_25c, whose first class is 47: nothing beats 47 is
// proved in 2.2 M search nodes after the LP drops 23 vertices against 5.2 M
// without it, and the local search finds 47 within 1,000 perturbations,
// where the bitset search has only 45 after 200,000 nodes. Where the dual
// settles the question, no local search can find anything of use, so on
// one thread the LP comes first (a question with something to beat), and
// the local search only when the dual has not settled it: on le450_15b the
// local searches had been 14 % of the colouring's time.
//
// The LP depends on nothing but g (only its fixing needs the incumbent), so
// with two threads or more it is solved on the second thread from the
// start, beside the trial search and the local search after it. Each side
// calls the other off once it settles the question: the trial or a local
// search that reaches stop_at ends the LP, a dual that settles it ends the
// local search. (The trial stays on its thread: it is short, and a search
// inside parallel work runs alone, work_sharing.h.) Without that, on le450_15b, the
// LP of each open question was the critical path on two threads, the
// trial and the local search together about as long. What each part finds
// is a pure function of g, and a part called off is one whose finding the
// answer no longer needs, so the answer is the one a single thread gets.
int exact_solver::trial_then_lp(const csr_graph &g, int lower, int stop_at, std::vector<int> &out)
{
    int trial = -1;
    std::vector<int> incumbent;
    int found = 0;
    bool searched = false;
    lp_dual dual;
    clique_lp_model model;
    int lp = 0;           // 1: dual holds g's LP; -1: clique_lp refused g (or was called off); 0: not solved yet
    bool decided = false; // the dual shows that nothing beats lower
    std::atomic<bool> lp_off{false};
    std::atomic<bool> search_off{false};
    const auto run_trial = [&] {
        if (options_.lp_after_nodes > 0)
            trial = dense_maximum(g, env_, lower, stop_at, out, &stats_.search_nodes, options_.lp_after_nodes);
    };
    const auto search = [&] {
        ++stats_.local_searches;
        found = local_search_set(g, options_.local_search_steps, stop_at, incumbent, &search_off);
        searched = true;
    };
    const auto solve_lp = [&] {
        lp = clique_lp(g, options_.lp_max_vertices, dual, &model, &lp_off) ? 1 : -1;
        decided = lp > 0 && lower >= 1 && dual_decides(g, dual, lower);
    };
    if (threads_to_use(options_.threads) >= 2 && !inside_parallel_work()) {
        parallel_for_each(2, 2, [&](int i) {
            if (i == 1) {
                if (!lp_off.load(std::memory_order_relaxed))
                    solve_lp();
                if (decided)
                    search_off.store(true, std::memory_order_relaxed);
                return;
            }
            try {
                run_trial();
                if (trial < 0)
                    search();
            } catch (...) {
                lp_off.store(true, std::memory_order_relaxed);
                throw;
            }
            if (trial >= 0 || (stop_at >= 1 && found >= stop_at))
                lp_off.store(true, std::memory_order_relaxed);
        });
    } else {
        run_trial();
        if (trial < 0 && lower >= 1)
            solve_lp();
    }
    if (trial >= 0)
        return trial;
    const bool branch_first = lp_branch_first();
    if (decided) {
        ++stats_.lp_calls;
        ++stats_.lp_settled;
        out.clear();
        return lower;
    }
    if (!searched)
        search();
    int beat = lower;
    if (found > lower) {
        ++stats_.local_search_wins;
        if (stop_at >= 1 && found >= stop_at) {
            out.swap(incumbent);
            return found;
        }
        beat = found;
    } else {
        incumbent.clear();
    }
    if (beat >= 1 && lp == 0)
        solve_lp();
    int size = -1;
    if (beat >= 1 && lp > 0)
        size = branch_first && dual.bound >= beat + 1 - 1e-7 ? branch_or_fix(g, model, dual, beat, stop_at, out)
                                                             : lp_fix(g, dual, beat, stop_at, out);
    if (size < 0)
        size = dense_maximum(g, env_, beat, stop_at, out, &stats_.search_nodes);
    if (size > beat)
        return size;
    // Nothing beats the incumbent: it is the answer (or, without one,
    // nothing beats lower).
    out.swap(incumbent);
    return beat;
}

// Whether a question that gets the clique LP meets its branch and bound
// first, by engine_options::lp_branch: not at all, always, or under
// `measured` unless it sits the question out. It sits out questions where
// it spends its budget in vain: each question it doesn't decide adds 1 to
// a count and each it decides takes 1 off, and past a count of k >= 2 it
// sits out the next 2^(k-2) questions, at most 1,024; so it goes on
// wherever it decides at least half its questions. Measured when it raced
// the fixing on two threads (a loss counted as a question undecided),
// le450_25c and 25d took 22.0 and 43.0 s with 2 off per win against 20.6
// and 42.0 s, and adding 2 per loss changed nothing (le450_25d 44.7
// against 44.5 s): its undecided questions come in its first two classes,
// before any count builds up. A question sat out counts off one of the
// questions to sit out, so call this once per question.
bool exact_solver::lp_branch_first()
{
    if (options_.lp_branch == lp_branch_rule::never)
        return false;
    if (options_.lp_branch == lp_branch_rule::measured) {
        int wait = env_.lp_branch_wait.load(std::memory_order_relaxed);
        while (wait > 0 && !env_.lp_branch_wait.compare_exchange_weak(wait, wait - 1, std::memory_order_relaxed)) {
        }
        if (wait > 0)
            return false;
    }
    return true;
}

// Counts a branch and bound's outcome, for lp_branch_first and in the stats.
void exact_solver::count_branch(const lp_branch_stats &branch, bool decided)
{
    ++stats_.lp_branches;
    stats_.lp_branch_nodes += branch.nodes;
    stats_.lp_branch_decided += decided;
    if (decided) {
        const int lost = env_.lp_branch_lost.load(std::memory_order_relaxed);
        env_.lp_branch_lost.store(std::max(0, lost - 1), std::memory_order_relaxed);
        return;
    }
    const int lost = env_.lp_branch_lost.fetch_add(1, std::memory_order_relaxed) + 1;
    if (lost >= 2)
        env_.lp_branch_wait.store(1 << std::min(lost - 2, 10), std::memory_order_relaxed);
}

// lp_fix's contract, the LP's branch and bound (lp_branch.h) first within
// lp_branch_nodes, on every thread the search may use, and the fixing when
// it has not decided. Neither wins everywhere. Each question of the whole
// colourings timed both ways (one thread, the branch and bound keeping
// every row, so about 3.6 times as slow as now):
//  - le450_15a: after the fixing, no bitset search of its first class's
//    questions ended within ten minutes; the branch and bound decides each
//    in 0.1 to 2 s (200 to 1,000 nodes);
//  - le450_15b: the branch and bound is the faster on 12 of its 16
//    questions (a question of 370 vertices: 0.30 s against 3.8 s);
//  - le450_25c: the fixing is 2 to 10 times as fast on all but the first
//    (393 vertices: 7.3 s against 17.0 s), where it took 19 s against 10;
//  - le450_25d: the fixing colours it in about 25 s, the branch and bound's
//    first class alone took 148 s.
// No measure taken before either starts told them apart. Racing them, one
// thread each, the loser abandoned, was measured against this on two
// threads (whole colourings, one run each side by side): le450_15a 7.37
// against 5.24 s, le450_15b 4.33 against 4.12, le450_25c 20.2 against
// 13.6, le450_25d 41.4 against 31.4: the branch and bound decides most
// questions, and it decides them faster on both threads than on one, while
// the fixing's bitset search, given both threads after it, loses less than
// the race took from it. Both are exact, so the size is the same whichever
// decides; only the set in out may differ, and the tie-break's decisions
// depend on sizes alone.
int exact_solver::branch_or_fix(const csr_graph &g, clique_lp_model &model, const lp_dual &dual, int lower, int stop_at,
                                std::vector<int> &out)
{
    lp_branch_stats branch;
    const int size = lp_branch_maximum(g, model, lower, stop_at, options_.lp_branch_nodes, out, branch,
                                       threads_to_use(options_.threads), options_.hand_over_every_node);
    count_branch(branch, size >= 0);
    return size >= 0 ? size : lp_fix(g, dual, lower, stop_at, out);
}

// solve's contract for g (lower >= -1), given `weights`, a weight_bound on
// g's sets. When the reductions would leave g as it is, the bitset search
// takes it whole and prunes by the weights at every node; otherwise it is
// reduced and split as any question, without them (the weights would not
// carry over to folded vertices, and reducing matters more: on le450_15b
// the graph a fixing leaves, searched with the weights but unreduced, took
// over 100 s where the reduced one takes 20; le450_25c's whole colouring,
// 2 threads: 68-72 s without the weights, 55-63 s with them).
int exact_solver::search_child(const csr_graph &g, const weight_bound &weights, int lower, int stop_at,
                               std::vector<int> &out)
{
    if (lower >= 0 && g.size > 0 && g.size <= options_.dense_limit) {
        kernel k;
        k.load(g);
        k.reduce(options_.rules);
        if (k.alive() == g.size)
            return dense_maximum(g, env_, lower, stop_at, out, &stats_.search_nodes, -1, &weights);
    }
    return solve(g, lower, stop_at, out);
}

// Solves g through its clique LP's dual (solve's contract, g connected and
// reduced, lower >= 1). By lp_dual's
// inequality every independent set S of g obeys
//     |S| <= bound - sum_{v in S} cost_in[v] - sum_{v not in S} cost_out[v],
// so when |S| > lower: bound >= lower + 1; S avoids every v with
// bound - cost_in[v] < lower + 1 ("dropped") and holds every v with
// bound - cost_out[v] < lower + 1 ("forced"), and so by every dual the LP's
// rounds found (most_with and most_without). The sets of more than lower
// members are therefore the forced vertices plus the sets of more than
// lower - |forced| members of what the forced and dropped vertices and the
// forced ones' neighbours leave, and there are none when a vertex is both
// dropped and forced or two forced vertices are adjacent. The largest of
// them is alpha(g) whenever alpha(g) > lower, as the contract asks.
// (Reduced-cost fixing, the integer programmer's argument, on the clique
// LP; the margin of 1e-7 keeps rounding errors, far smaller, from fixing a
// vertex that the exact bound would not.) The bitset search of what is left
// may go on fixing node by node with the same costs (search_child).
int exact_solver::lp_fix(const csr_graph &g, const lp_dual &dual, int lower, int stop_at, std::vector<int> &out)
{
    out.clear();
    ++stats_.lp_calls;
    std::vector<unsigned char> gone;
    std::vector<int> forced;
    if (fixings(g, dual, lower, gone, forced)) {
        ++stats_.lp_settled;
        return lower;
    }
    std::vector<int> rest, local_of(at(g.size), -1), found;
    for (int v = 0; v < g.size; ++v)
        if (!gone[at(v)])
            rest.push_back(v);
    stats_.lp_fixed += g.size - static_cast<long long>(rest.size());
    csr_graph child;
    induce(g, rest.data(), static_cast<int>(rest.size()), local_of, child);

    const descend guard(lp_depth_);
    const int k = static_cast<int>(forced.size());
    const int child_lower = std::max(-1, lower - k);
    const int child_stop = stop_at >= 1 ? std::max(1, stop_at - k) : 0;
    // The least bound's inequality bounds the sets of the child, vertex by
    // vertex, in every node of its search: a set S of the child makes
    // S + forced a set of g, whose vertices outside are at least the ones
    // removed here (for whichever dual's reason), so
    //     |S| <= bound - k - sum_{forced} cost_in - sum_{removed} cost_out
    //            - sum_{v in S} cost_in[v].
    // (gone marks the forced vertices and the removed ones.)
    weight_bound weights;
    weights.total = dual.bound - k;
    for (int f : forced)
        weights.total += dual.cost_out[at(f)] - dual.cost_in[at(f)];
    for (int v = 0; v < g.size; ++v)
        if (gone[at(v)])
            weights.total -= dual.cost_out[at(v)];
    for (int v : rest)
        weights.weight.push_back(dual.cost_in[at(v)]);
    const int size = search_child(child, weights, child_lower, child_stop, found);
    if (size <= child_lower)
        return lower;
    out = forced;
    for (int x : found)
        out.push_back(rest[at(x)]);
    std::sort(out.begin(), out.end());
    return size + k;
}
