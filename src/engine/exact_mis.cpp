// Exact answers to size questions (exact_mis.h), in the manner of Akiba
// and Iwata ("Branch-and-reduce exponential/FPT algorithms in practice: a
// case study of vertex cover", 2016): a question is first reduced
// (kernel.h), then split into connected components, each solved apart by
// the cheapest exact method: a matching when it is bipartite; the bitset
// search when it is small or dense, with the clique LP's fixing when that
// search doesn't settle it soon (exact_lp_fixing.cpp); otherwise the branch
// and reduce on one dynamic graph (branch_reduce.h), or, with that off, the
// older branching on induced copies (exact_branching.cpp). This file does
// the reducing, the splitting and the routing.
#include "exact_mis.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "bipartite.h"
#include "branch_reduce.h"
#include "clique_lp.h"
#include "cover_sat.h"
#include "dense_search.h"
#include "exact_solver.h"
#include "kernel.h"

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

} // namespace

// The size a set of a subproblem at `offset` must beat to matter: lower, or
// what the shared incumbent makes of it when that is more (INT_MAX once the
// parallel node has reached its stop_at: nothing more is wanted).
int exact_solver::floor_of(int lower, int offset) const
{
    if (shared_ == nullptr || offset < 0)
        return lower;
    const int best = shared_->best.load(std::memory_order_relaxed);
    if (shared_->stop_at >= 1 && best >= shared_->stop_at)
        return INT_MAX;
    return std::max(lower, best - offset);
}

// A set of `size` members found at `offset`: the other subtrees may prune by it.
void exact_solver::publish(int size, int offset)
{
    if (shared_ != nullptr && offset >= 0)
        shared_->raise(offset + size);
}

int exact_solver::solve(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset,
                        cover_memory *memory)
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
        // The caller's memory goes to the last part, the one the bound is
        // for, under the caller's names of its vertices.
        cover_memory part_memory;
        const bool remembers = last && memory != nullptr;
        if (remembers) {
            part_memory.weights = std::move(memory->weights);
            part_memory.beyond = memory->beyond;
            part_memory.names.reserve(parts[i].size());
            for (int v : parts[i])
                part_memory.names.push_back(memory->names[at(ids[at(v)])]);
        }
        const int size =
            solve_connected(part, part_lower, part_stop, part_set, part_offset, remembers ? &part_memory : nullptr);
        if (remembers)
            memory->weights = std::move(part_memory.weights);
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
int exact_solver::solve_connected(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, int offset,
                                  cover_memory *memory)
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
            // (The test before costs a few milliseconds; without it le450_5c
            // and le450_5d, whose LP is refused, lost 10 % to searches
            // started twice.) A question with nothing to beat (the largest
            // size of a class) is taken only at the top, not in every branch
            // of the branch and reduce: the family test there made the
            // Insertions and FullIns graphs of 500 to 900 nodes 1.4 times as
            // slow.
            return trial_then_lp(g, lower, stop_at, out);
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
            floor >= g.size ? floor : branch_reduce_maximum(g, std::max(0, floor), stop_at, out, env_, stats_, memory);
        if (size > floor) {
            publish(size, offset);
            return size;
        }
        out.clear();
        return lower;
    }
    return branch_from_greedy(g, lower, stop_at, out, offset);
}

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
    to.funnel_searches += from.funnel_searches;
    to.cover_bounds += from.cover_bounds;
    to.cover_prunes += from.cover_prunes;
    to.satellites += from.satellites;
    to.satellite_skips += from.satellite_skips;
    to.cover_sats += from.cover_sats;
    to.cover_sat_settled += from.cover_sat_settled;
    to.cover_sat_conflicts += from.cover_sat_conflicts;
    to.lp_calls += from.lp_calls;
    to.lp_settled += from.lp_settled;
    to.lp_fixed += from.lp_fixed;
    to.lp_branches += from.lp_branches;
    to.lp_branch_decided += from.lp_branch_decided;
    to.lp_branch_nodes += from.lp_branch_nodes;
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
                  exact_stats &stats, cover_memory *memory)
{
    ++stats.calls;
    stats.vertices += g.size;
    exact_solver s(env, stats);
    return s.solve(g, lower, stop_at, out, 0, memory);
}

int class_maximum(const csr_graph &g, int stop_at, std::vector<int> &out, search_env &env, exact_stats &stats,
                  std::vector<int> *partition)
{
    if (partition != nullptr)
        partition->clear();
    // A class the partition doesn't settle is followed by none it settles
    // often enough to pay for the partition at every class: on the SNAP
    // graphs of 8 and 27 classes (as-caida, ca-CondMat) the attempts made
    // the whole colouring 1.5 times as long. So the first refusal ends them.
    if (!env.class_clauses_refused.load(std::memory_order_relaxed)) {
        const int size = cover_sat_maximum(g, env.options, out, stats, partition);
        if (size >= 0)
            return size;
        env.class_clauses_refused.store(true, std::memory_order_relaxed);
    }
    return exact_maximum(g, 0, stop_at, out, env, stats);
}
