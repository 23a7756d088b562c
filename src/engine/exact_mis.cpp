// Exact answers by branch and reduce (in the manner of Akiba and Iwata,
// "Branch-and-reduce exponential/FPT algorithms in practice: a case study of
// vertex cover", 2016): every search node first applies the reductions, then
// splits what is left into connected components and solves each apart; a
// component is solved outright when it is bipartite, handed to the bitset
// search when it is small or dense, and otherwise branched on at a vertex of
// largest degree (take it, or drop it), pruned by a clique-cover bound.
//
// The search nodes are induced subgraphs with their own numbering, so a
// branch costs a copy of what is left; the reductions usually leave little.
//
// With several threads, the first branch node of a question splits its
// search into a few subtrees solved at once, sharing an incumbent
// (branch_in_parallel); everything below runs on its task's thread.
#include "exact_mis.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <new>

#include "bipartite.h"
#include "bounds.h"
#include "branch_reduce.h"
#include "clique_lp.h"
#include "dense_search.h"
#include "kernel.h"
#include "local_search.h"
#include "parallel.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Deeper than this, a component goes to the bitset search whatever its
// shape: the recursion must not exhaust the stack.
constexpr int max_depth = 400;

// Clique LPs nested on one path. The graph an LP's fixing leaves is reduced
// and split again, and its components could be given LPs of their own; on
// le450_15b and le450_25c that made no difference beyond the noise (one,
// two or three levels, 2 threads: 25.6, 25.2, 21.1 s and 106, 121, 119 s),
// so the cheapest is kept.
constexpr int max_lp_depth = 1;

// One level deeper for as long as it lives.
struct descend {
    int &depth;
    explicit descend(int &d) : depth(d) { ++depth; }
    ~descend() { --depth; }
    descend(const descend &) = delete;
    descend &operator=(const descend &) = delete;
};

// The connected components of g, each a list of vertices, smallest first.
std::vector<std::vector<int>> components(const csr_graph &g)
{
    std::vector<std::vector<int>> parts;
    std::vector<unsigned char> seen(at(g.size), 0);
    for (int s = 0; s < g.size; ++s) {
        if (seen[at(s)])
            continue;
        std::vector<int> part{s};
        seen[at(s)] = 1;
        for (std::size_t i = 0; i < part.size(); ++i)
            for (const int *u = g.begin(part[i]); u != g.end(part[i]); ++u)
                if (!seen[at(*u)]) {
                    seen[at(*u)] = 1;
                    part.push_back(*u);
                }
        std::sort(part.begin(), part.end());
        parts.push_back(std::move(part));
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const std::vector<int> &a, const std::vector<int> &b) { return a.size() < b.size(); });
    return parts;
}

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

// The incumbent of one branch node whose subtrees are solved on the
// engine's threads (solver::branch_in_parallel), in that node's terms: the
// size of the largest set any subtree has found so far, counting the vertex
// a subtree takes. Owner: the branch_in_parallel call, on its stack; the
// subtrees' solvers raise `best` (atomic maximum) and read it, nothing else.
struct shared_incumbent {
    std::atomic<int> best{0};
    int stop_at = 0; // the node's stop_at: once best reaches it, every subtree may stop

    void raise(int size)
    {
        int now = best.load(std::memory_order_relaxed);
        while (size > now && !best.compare_exchange_weak(now, size, std::memory_order_relaxed)) {
        }
    }
};

// On offsets. A subtree of a parallel branch node prunes by the incumbent
// the others share. Its subproblems can compare with it only where their
// sets extend to sets of the node by a known number of members: `offset`,
// passed down with each question, counts the members the path from the node
// holds (the taken vertex, a kernel's fixed members, the other components'
// sizes); it is -1 where that number isn't known yet, in every component
// but the last, whose sizes must come out exact and so are never pruned by
// the incumbent. Outside a parallel node (shared_ null) an offset >= 0 only
// marks a subproblem on such a path, one that may itself become a parallel
// node.
class solver {
public:
    solver(search_env &env, exact_stats &stats) : env_(env), options_(env.options), stats_(stats) {}

    // exact_maximum's contract, with lower >= -1 (-1 accepts the empty set);
    // offset as above.
    int solve(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset = -1);

private:
    int incumbent_then_lp(const csr_graph &g, int lower, int stop_at, std::vector<int> &out);
    int lp_fix(const csr_graph &g, int lower, int stop_at, std::vector<int> &out);
    int search_child(const csr_graph &g, const weight_bound &weights, int lower, int stop_at, std::vector<int> &out);
    int solve_connected(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset);
    int branch(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset);
    int branch_in_parallel(const csr_graph &g, int v, int lower, int stop_at, std::vector<int> &out);
    int floor_of(int lower, int offset) const;
    void publish(int size, int offset);

    search_env &env_;
    const engine_options &options_;
    exact_stats &stats_;
    int depth_ = 0;
    int lp_depth_ = 0;                   // clique LPs on the current path (see lp_fix)
    shared_incumbent *shared_ = nullptr; // set in the solvers of a parallel node's subtrees
};

// The size a set of a subproblem at `offset` must beat to matter: lower, or
// what the shared incumbent makes of it when that is more (INT_MAX once the
// parallel node has reached its stop_at: nothing more is wanted).
int solver::floor_of(int lower, int offset) const
{
    if (shared_ == nullptr || offset < 0)
        return lower;
    const int best = shared_->best.load(std::memory_order_relaxed);
    if (shared_->stop_at >= 1 && best >= shared_->stop_at)
        return INT_MAX;
    return std::max(lower, best - offset);
}

// A set of `size` members found at `offset`: the other subtrees may prune by it.
void solver::publish(int size, int offset)
{
    if (shared_ != nullptr && offset >= 0)
        shared_->raise(offset + size);
}

int solver::solve(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset)
{
    out.clear();
    kernel k;
    k.load(g);
    k.reduce(options_.rules);
    csr_graph kg;
    std::vector<int> ids;
    k.extract(kg, ids);
    if (depth_ == 0)
        stats_.kernel_vertices += kg.size;

    // The maximum is the sum over the components, so all but the largest are
    // solved outright and the bound and the early stop go to the largest.
    int total = k.offset();
    std::vector<int> kernel_set;
    std::vector<int> part_set;
    std::vector<int> local_of(at(kg.size), -1);
    csr_graph part;
    const auto parts = components(kg);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        induce(kg, parts[i].data(), static_cast<int>(parts[i].size()), local_of, part);
        const bool last = i + 1 == parts.size();
        const int part_lower = last ? std::max(0, lower - total) : 0;
        const int part_stop = last && stop_at >= 1 ? std::max(1, stop_at - total) : 0;
        const int part_offset = last && offset >= 0 ? offset + total : -1;
        const int size = solve_connected(part, part_lower, part_stop, part_set, part_offset);
        if (size <= part_lower)
            return lower; // only the last part can come back empty-handed
        total += size;
        for (int v : part_set)
            kernel_set.push_back(ids[at(parts[i][at(v)])]);
    }
    if (total <= lower)
        return lower;
    out = k.lift(kernel_set);
    publish(total, offset);
    return total;
}

// solve's contract for a connected, reduced, non-empty graph, lower >= 0.
int solver::solve_connected(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset)
{
    if (options_.bipartite && bipartite_maximum(g, out)) {
        ++stats_.bipartite;
        const int size = static_cast<int>(out.size());
        if (size > lower)
            return size;
        out.clear();
        return lower;
    }
    if (bitset_search_takes(g, options_) || depth_ >= max_depth) {
        ++stats_.searches;
        stats_.largest_search = std::max(stats_.largest_search, g.size);
        if ((lower >= 1 || depth_ == 0) && lp_depth_ < max_lp_depth && g.size >= options_.lp_vertices &&
            clique_lp_applies(g, options_.lp_max_vertices)) {
            // Most questions end within a few thousand nodes, far sooner than
            // the LP can be solved; only the others pay for it. (The test
            // before costs a few milliseconds; without it le450_5c and
            // le450_5d, whose LP is refused, lost 10 % to searches started
            // twice.) A question with nothing to beat (the largest size of a
            // class) is taken only at the top, not in every branch of the
            // branch and reduce: the family test there made the Insertions
            // and FullIns graphs of 500 to 900 nodes 1.4 times as slow.
            if (options_.lp_after_nodes > 0) {
                const int size =
                    dense_maximum(g, env_, lower, stop_at, out, &stats_.search_nodes, options_.lp_after_nodes);
                if (size >= 0)
                    return size;
            }
            return incumbent_then_lp(g, lower, stop_at, out);
        }
        // Raised by the shared incumbent, a search that finds nothing above
        // the raised floor has found nothing this question wants.
        const int floor = floor_of(lower, offset);
        const int size = floor >= g.size ? floor : dense_maximum(g, env_, floor, stop_at, out, &stats_.search_nodes);
        if (size > floor)
            return size;
        out.clear();
        return lower;
    }
    if (options_.branch_reduce) {
        // The dynamic graph's search (branch_reduce.h) instead of the
        // branching below; it shares its own tree out among the threads
        // (branch_share.cpp), and a parallel node's incumbent of the older
        // branching only raises its floor.
        const int floor = floor_of(lower, offset);
        const int size =
            floor >= g.size ? floor : branch_reduce_maximum(g, std::max(0, floor), stop_at, out, env_, stats_);
        if (size > floor) {
            publish(size, offset);
            return size;
        }
        out.clear();
        return lower;
    }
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

// solve_connected's contract for a question the bitset search has not
// settled soon, on a component the clique LP takes. A local search first
// looks for a set larger than lower: when it finds one, the question
// becomes whether anything beats that set, which is what the LP's reduced
// costs need (they drop a vertex when even the best set holding it falls
// short of the size to beat, so each member more to beat drops more).
// Measured on le450_25c, whose first class is 47: nothing beats 47 is
// proved in 2.2 M search nodes after the LP drops 23 vertices against 5.2 M
// without it, and the local search finds 47 within 1,000 perturbations,
// where the bitset search has only 45 after 200,000 nodes.
int solver::incumbent_then_lp(const csr_graph &g, int lower, int stop_at, std::vector<int> &out)
{
    std::vector<int> incumbent;
    ++stats_.local_searches;
    const int found = local_search_set(g, options_.local_search_steps, stop_at, incumbent);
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
    int size = beat >= 1 ? lp_fix(g, beat, stop_at, out) : -1;
    if (size < 0)
        size = dense_maximum(g, env_, beat, stop_at, out, &stats_.search_nodes);
    if (size > beat)
        return size;
    // Nothing beats the incumbent: it is the answer (or, without one,
    // nothing beats lower).
    out.swap(incumbent);
    return beat;
}

// solve's contract for g (lower >= -1), given `weights`, a weight_bound on
// g's sets. When the reductions would leave g as it is, the bitset search
// takes it whole and prunes by the weights at every node; otherwise it is
// reduced and split as any question, without them (the weights would not
// carry over to folded vertices, and reducing matters more: on le450_15b
// the graph a fixing leaves, searched with the weights but unreduced, took
// over 100 s where the reduced one takes 20; le450_25c's whole colouring,
// 2 threads: 68-72 s without the weights, 55-63 s with them).
int solver::search_child(const csr_graph &g, const weight_bound &weights, int lower, int stop_at, std::vector<int> &out)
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

// Solves g through its clique LP (solve's contract, g connected and reduced,
// lower >= 1), or returns -1 when clique_lp refuses it. By lp_dual's
// inequality every independent set S of g obeys
//     |S| <= bound - sum_{v in S} cost_in[v] - sum_{v not in S} cost_out[v],
// so when |S| > lower: bound >= lower + 1; S avoids every v with
// bound - cost_in[v] < lower + 1 ("dropped") and holds every v with
// bound - cost_out[v] < lower + 1 ("forced"). The sets of more than lower
// members are therefore the forced vertices plus the sets of more than
// lower - |forced| members of what the forced and dropped vertices and the
// forced ones' neighbours leave, and there are none when a vertex is both
// dropped and forced or two forced vertices are adjacent. The largest of
// them is alpha(g) whenever alpha(g) > lower, as the contract asks.
// (Reduced-cost fixing, the integer programmer's argument, on the clique
// LP; the margin of 1e-7 keeps rounding errors, far smaller, from fixing a
// vertex that the exact bound would not.) The bitset search of what is left
// may go on fixing node by node with the same costs (search_child).
int solver::lp_fix(const csr_graph &g, int lower, int stop_at, std::vector<int> &out)
{
    out.clear();
    lp_dual dual;
    if (!clique_lp(g, options_.lp_max_vertices, dual))
        return -1;
    ++stats_.lp_calls;
    const double need = lower + 1 - 1e-7;
    if (dual.bound < need) {
        ++stats_.lp_settled;
        return lower;
    }
    std::vector<unsigned char> gone(at(g.size), 0);
    std::vector<int> forced;
    for (int v = 0; v < g.size; ++v) {
        const bool drop = dual.bound - dual.cost_in[at(v)] < need;
        const bool force = dual.bound - dual.cost_out[at(v)] < need;
        if (drop && force) {
            ++stats_.lp_settled;
            return lower;
        }
        if (force)
            forced.push_back(v);
        if (drop)
            gone[at(v)] = 1;
    }
    for (int f : forced) {
        if (gone[at(f)]) {
            ++stats_.lp_settled; // a neighbour of an earlier forced vertex
            return lower;
        }
        for (const int *u = g.begin(f); u != g.end(f); ++u)
            gone[at(*u)] = 1;
    }
    for (int f : forced)
        gone[at(f)] = 1;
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
    // The same inequality bounds the sets of the child, vertex by vertex,
    // in every node of its search: a set S of the child makes S + forced a
    // set of g, whose vertices outside are at least the ones removed here, so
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

// Branches on a vertex v of largest degree: the sets holding v are v plus
// the sets of g - N[v]; the others are the sets of g - v. Pruned by the
// clique-cover bound and, where it can do better (sparse graphs with few
// triangles, such as the Insertions family: 703 against 746 for alpha 701),
// the LP bound.
int solver::branch(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset)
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
int solver::branch_in_parallel(const csr_graph &g, int v, int lower, int stop_at, std::vector<int> &out)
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
        solver task(env_, task_stats[t]);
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

} // namespace

void add_stats(exact_stats &to, const exact_stats &from)
{
    to.calls += from.calls;
    to.vertices += from.vertices;
    to.kernel_vertices += from.kernel_vertices;
    to.bipartite += from.bipartite;
    to.searches += from.searches;
    to.search_nodes += from.search_nodes;
    to.largest_search = std::max(to.largest_search, from.largest_search);
    to.branch_nodes += from.branch_nodes;
    to.parts_handed_over += from.parts_handed_over;
    to.cover_bounds += from.cover_bounds;
    to.cover_prunes += from.cover_prunes;
    to.lp_calls += from.lp_calls;
    to.lp_settled += from.lp_settled;
    to.lp_fixed += from.lp_fixed;
    to.local_searches += from.local_searches;
    to.local_search_wins += from.local_search_wins;
    to.branch_rules += from.branch_rules;
}

bool bitset_search_takes(const csr_graph &g, const engine_options &options)
{
    return g.size <= options.dense_vertices ||
        (g.size <= options.dense_limit && g.edge_count() * 2 >= options.dense_degree * static_cast<long long>(g.size));
}

int exact_maximum(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, search_env &env,
                  exact_stats &stats)
{
    ++stats.calls;
    stats.vertices += g.size;
    solver s(env, stats);
    return s.solve(g, lower, stop_at, out, 0);
}
