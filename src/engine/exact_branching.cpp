// The exact solver's older branching on induced copies, used when the
// branch and reduce is off (engine_options::branch_reduce), and its split
// among the engine's threads (exact_solver.h). Its search nodes are induced
// subgraphs with their own numbering, so a branch costs a copy of what is
// left; the reductions at every node usually leave little. With several
// threads, the first branch node of a question splits its search into a few
// subtrees solved at once, sharing an incumbent (branch_in_parallel);
// everything below runs on its task's thread.
#include <algorithm>
#include <cstddef>
#include <new>

#include "bounds.h"
#include "exact_solver.h"
#include "parallel.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// A maximal independent set of g by repeatedly taking a vertex of least
// remaining degree (ascending in out).
void greedy_set(const csr_graph &g, std::vector<int> &out)
{
    out.clear();
    std::vector<int> degree(at(g.size));
    std::vector<unsigned char> alive(at(g.size), 1);
    // Buckets by degree, with lazy deletion: an entry whose degree changed
    // since it was filed is skipped.
    std::vector<std::vector<int>> bucket;
    for (int v = 0; v < g.size; ++v) {
        degree[at(v)] = g.degree(v);
        if (bucket.size() <= at(degree[at(v)]))
            bucket.resize(at(degree[at(v)]) + 1);
        bucket[at(degree[at(v)])].push_back(v);
    }
    std::size_t d = 0;
    while (d < bucket.size()) {
        if (bucket[d].empty()) {
            ++d;
            continue;
        }
        const int v = bucket[d].back();
        bucket[d].pop_back();
        if (!alive[at(v)] || at(degree[at(v)]) != d)
            continue;
        out.push_back(v);
        alive[at(v)] = 0;
        for (const int *u = g.begin(v); u != g.end(v); ++u) {
            if (!alive[at(*u)])
                continue;
            alive[at(*u)] = 0;
            for (const int *x = g.begin(*u); x != g.end(*u); ++x)
                if (alive[at(*x)]) {
                    const int nd = --degree[at(*x)];
                    bucket[at(nd)].push_back(*x);
                    if (at(nd) < d)
                        d = at(nd);
                }
        }
    }
    std::sort(out.begin(), out.end());
}

} // namespace

// solve_connected's contract, when the branch and reduce is off.
int exact_solver::branch_from_greedy(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset)
{
    // A greedy set is the incumbent to beat when it beats lower: branching
    // then only has to prove it maximum, which the bounds often do at once.
    greedy_set(g, out);
    const int greedy = static_cast<int>(out.size());
    if (greedy <= lower || (stop_at >= 1 && greedy >= stop_at)) {
        if (greedy > lower)
            return greedy;
        out.clear();
        return branch(g, lower, stop_at, out, offset);
    }
    publish(greedy, offset);
    std::vector<int> better;
    const int size = branch(g, greedy, stop_at, better, offset);
    if (size > greedy)
        out.swap(better);
    return std::max(size, greedy);
}

// Branches on a vertex v of largest degree: the sets holding v are v plus
// the sets of g - N[v]; the others are the sets of g - v. Pruned by the
// clique-cover bound and, where it can do better (sparse graphs with few
// triangles, such as the Insertions family: 703 against 746 for alpha 701),
// the LP bound.
int exact_solver::branch(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset)
{
    out.clear();
    ++stats_.branch_nodes;
    const int floor = floor_of(lower, offset);
    if (floor >= g.size)
        return lower;
    // The LP optimum is at least n/2 (every vertex at one half is feasible),
    // so it is only worth computing when the cover bound is above that.
    const int cover = clique_cover_bound(g);
    if (cover <= floor || (cover > g.size / 2 && lp_bound(g) <= floor))
        return lower;
    int v = 0;
    for (int x = 1; x < g.size; ++x)
        if (g.degree(x) > g.degree(v))
            v = x;
    if (shared_ == nullptr && offset >= 0 && threads_to_use(options_.threads) > 1 &&
        g.size >= options_.parallel_min_vertices)
        return branch_in_parallel(g, v, lower, stop_at, out);

    const descend guard(depth_);
    int best = lower;
    std::vector<int> rest, local_of(at(g.size), -1), found;
    csr_graph child;

    // Drop v first: a vertex of largest degree is seldom in a maximum set,
    // so this branch finds a good incumbent sooner.
    for (int x = 0; x < g.size; ++x)
        if (x != v)
            rest.push_back(x);
    induce(g, rest.data(), static_cast<int>(rest.size()), local_of, child);
    const int without_v = solve(child, best, stop_at, found, offset);
    if (without_v > best) {
        best = without_v;
        for (int x : found)
            out.push_back(rest[at(x)]);
        if (stop_at >= 1 && best >= stop_at)
            return best;
    }

    // Take v.
    std::vector<unsigned char> gone(at(g.size), 0);
    gone[at(v)] = 1;
    for (const int *u = g.begin(v); u != g.end(v); ++u)
        gone[at(*u)] = 1;
    rest.clear();
    for (int x = 0; x < g.size; ++x)
        if (!gone[at(x)])
            rest.push_back(x);
    induce(g, rest.data(), static_cast<int>(rest.size()), local_of, child);
    const int child_stop = stop_at >= 1 ? std::max(1, stop_at - 1) : 0;
    const int with_v = solve(child, best - 1, child_stop, found, offset >= 0 ? offset + 1 : -1);
    if (with_v > best - 1) {
        best = with_v + 1;
        out.clear();
        for (int x : found)
            out.push_back(rest[at(x)]);
        out.push_back(v);
        std::sort(out.begin(), out.end());
    }
    return best;
}

// branch's contract, with v chosen, for a node on an exact path outside any
// parallel node, its subtrees solved on the engine's threads. The sets of g
// are split as branching on v, then on a vertex of largest degree of g - v,
// and so on for `chain` vertices v_1..v_c would split them: the sets
// without any v_i (task 0), and for each i the sets without v_1..v_{i-1}
// that hold v_i (task i). Each task is solved by a solver of its own; they
// share an incumbent, by which each prunes as it rises. Task 0, the
// largest, is handed out first; the others, each smaller than the last,
// follow in order. In the order of one thread every branch starts from the
// size found before it; here the later tasks start lower and catch up
// through the incumbent. The largest size is the same either way; which set
// of that size comes back may differ. The tasks' solvers make no parallel
// nodes of their own (work started inside shared work stays on its thread),
// so this split is the only one of the question: a first step, not McCreesh
// and Prosser's work splitting on demand.
int exact_solver::branch_in_parallel(const csr_graph &g, int v, int lower, int stop_at, std::vector<int> &out)
{
    const int threads = threads_to_use(options_.threads);
    const int chain = std::min(g.size, 4 * threads - 1);
    std::vector<int> picked{v}, degree(at(g.size));
    std::vector<unsigned char> gone(at(g.size), 0);
    for (int x = 0; x < g.size; ++x)
        degree[at(x)] = g.degree(x);
    for (;;) {
        const int last = picked.back();
        gone[at(last)] = 1;
        for (const int *u = g.begin(last); u != g.end(last); ++u)
            --degree[at(*u)];
        if (static_cast<int>(picked.size()) == chain)
            break;
        int next = -1;
        for (int x = 0; x < g.size; ++x)
            if (!gone[at(x)] && (next < 0 || degree[at(x)] > degree[at(next)]))
                next = x;
        picked.push_back(next);
    }

    const std::size_t tasks = picked.size() + 1;
    std::vector<std::vector<int>> rest(tasks), found(tasks);
    std::vector<csr_graph> child(tasks);
    std::vector<int> local_of(at(g.size), -1);
    std::vector<unsigned char> out_of(at(g.size), 0);
    for (std::size_t k = 0; k < tasks; ++k) {
        // Task k >= 1 drops v_1..v_{k-1} and takes v_k; task 0 drops them all.
        const std::size_t dropped = k == 0 ? picked.size() : k - 1;
        std::fill(out_of.begin(), out_of.end(), 0);
        for (std::size_t i = 0; i < dropped; ++i)
            out_of[at(picked[i])] = 1;
        if (k >= 1) {
            const int taken = picked[k - 1];
            out_of[at(taken)] = 1;
            for (const int *u = g.begin(taken); u != g.end(taken); ++u)
                out_of[at(*u)] = 1;
        }
        for (int x = 0; x < g.size; ++x)
            if (!out_of[at(x)])
                rest[k].push_back(x);
        induce(g, rest[k].data(), static_cast<int>(rest[k].size()), local_of, child[k]);
    }

    shared_incumbent incumbent;
    incumbent.best.store(std::max(0, lower), std::memory_order_relaxed);
    incumbent.stop_at = stop_at;
    std::vector<exact_stats> task_stats(tasks);
    std::vector<int> size(tasks);
    const int take_stop = stop_at >= 1 ? std::max(1, stop_at - 1) : 0;
    parallel_for_each(threads, static_cast<int>(tasks), [&](int k) {
        const std::size_t t = at(k);
        exact_solver task(env_, task_stats[t]);
        task.shared_ = &incumbent;
        task.depth_ = depth_ + 1;
        task.lp_depth_ = lp_depth_;
        size[t] = k == 0 ? task.solve(child[t], lower, stop_at, found[t], 0)
                         : task.solve(child[t], lower - 1, take_stop, found[t], 1);
    });

    int best = lower;
    for (std::size_t k = 0; k < tasks; ++k) {
        add_stats(stats_, task_stats[k]);
        const int with = k == 0 ? size[k] : size[k] + 1;
        if (with <= best)
            continue;
        best = with;
        out.clear();
        for (int x : found[k])
            out.push_back(rest[k][at(x)]);
        if (k >= 1) {
            out.push_back(picked[k - 1]);
            std::sort(out.begin(), out.end());
        }
    }
    return best;
}
