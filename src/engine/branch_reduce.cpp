#include "branch_reduce.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "bipartite.h"
#include "branch_search.h"
#include "dense_search.h"
#include "fractional_cover.h"
#include "local_search.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Kernels smaller than this get no local search at the root: the branching
// finds their maximum as fast.
constexpr int local_search_min_vertices = 64;

} // namespace

branch_search::branch_search(const csr_graph &g, search_env &env, exact_stats &stats)
    : env_(env), options_(env.options), stats_(stats), rules_(env.options.branch_reduce_rules)
{
    graph_.load(g);
}

branch_search::branch_search(branch_graph &&state, cover_weights &&weights, search_env &env, exact_stats &stats)
    : env_(env), options_(env.options), stats_(stats), graph_(std::move(state)),
      rules_(env.options.branch_reduce_rules), cover_weights_(std::move(weights))
{}

void branch_search::remember_from(cover_memory &memory)
{
    cover_weights_ = std::move(memory.weights);
    names_ = &memory.names;
    names_beyond_ = memory.beyond;
}

void branch_search::leave_weights_in(cover_memory &memory)
{
    memory.weights = std::move(cover_weights_);
    names_ = nullptr;
}

bool branch_search::small_or_dense(int vertices, long long edges) const
{
    return vertices <= options_.dense_vertices ||
        (vertices <= options_.dense_limit && edges * 2 >= options_.dense_degree * static_cast<long long>(vertices));
}

// The alive vertices, ascending, in vertices, and the graph they induce,
// numbered by their position there, in out.
void branch_search::whole_alive_graph(std::vector<int> &vertices, csr_graph &out)
{
    vertices = graph_.alive_vertices();
    alive_graph(vertices, out);
}

// Returns copy, built again from the alive graph unless it is current.
branch_search::alive_copy &branch_search::brought_up_to_date(alive_copy &copy)
{
    if (!copy.current) {
        whole_alive_graph(copy.vertices, copy.graph);
        copy.current = true;
    }
    return copy;
}

// The subgraph the alive vertices `vertices` (ascending) induce, numbered
// by their position there.
void branch_search::alive_graph(const std::vector<int> &vertices, csr_graph &out) const
{
    std::vector<int> local(at(graph_.size()), -1);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        local[at(vertices[i])] = static_cast<int>(i);
    out.size = static_cast<int>(vertices.size());
    out.start.assign(vertices.size() + 1, 0);
    out.adj.clear();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        for (int u : graph_.row(vertices[i]))
            if (graph_.is_alive(u))
                out.adj.push_back(local[at(u)]);
        out.start[i + 1] = static_cast<int>(out.adj.size());
    }
    // Rows are sorted by vertex, and local numbers keep that order.
}

// A set of offset() + |alive_set| members: the new incumbent when larger.
void branch_search::improve(const std::vector<int> &alive_set)
{
    sync();
    const int size = graph_.offset() + static_cast<int>(alive_set.size());
    if (size <= best_)
        return;
    best_ = size;
    graph_.lift(alive_set, best_set_);
    if (stop_at_ >= 1 && best_ >= stop_at_)
        done_ = true;
    publish();
}

// Whether the bounds show that nothing here beats the incumbent: the LP
// relaxation's first (free after the LP rule), then a clique cover.
bool branch_search::pruned()
{
    sync();
    const int offset = graph_.offset();
    if (offset + graph_.lp_bound() <= best_)
        return true;
    if (offset + graph_.clique_cover_bound() <= best_)
        return true;
    if (!use_cover_ || graph_.alive() > options_.branch_cover_vertices)
        return false;
    ++stats_.cover_bounds;
    const int steps = cover_weights_.had_cycles ? options_.branch_cover_cycle_steps : options_.branch_cover_steps;
    if (offset + fractional_bound(best_ - offset + 1, steps) > best_)
        return false;
    ++stats_.cover_prunes;
    return true;
}

// fractional_cover_bound of the alive graph after `steps` steps, rounded
// down, the steps ending once the bound rounds below `enough` (aimed at)
// or below `settled` (not aimed at: the steps as with no target), starting
// from the weights the last bound of this search ended with (cover_weights:
// the last node was this one's parent or a sibling). The bound is a sum of
// a few thousand doubles: the margin keeps rounding on the safe side.
int branch_search::fractional_bound(int enough, int steps, int settled)
{
    std::vector<int> vertices;
    csr_graph g;
    whole_alive_graph(vertices, g);
    for (int &v : vertices)
        v = name_of(v);
    const double margin = 1e-6;
    return static_cast<int>(std::floor(fractional_cover_bound(g, steps, enough - margin, vertices, cover_weights_,
                                                              options_.cover_odd_cycles, settled - margin) +
                                       margin));
}

// The second side of a branch node on a graph taken back to its mark: v
// joins the set, and so do its satellites (independent, at distance two
// from v, so still alive after v joins).
void branch_search::take_second_side(branch_graph &graph, const pending_side &side)
{
    graph.take(side.v);
    for (int u : side.satellites)
        graph.take(u);
}

// An exact answer for a component (the contract of branch_reduce_maximum):
// the bitset search when it is small or dense, a matching when bipartite,
// otherwise a search of its own. `vertices`, when given, are the part's
// vertices in this search's graph (part's vertex i is vertices[i]): a search
// of its own then starts its covers from this one's weights, under the same
// names. BAY's maximum set: 1.10 s and 1,951 branch nodes against 1.17 s and
// 2,233 from fresh weights; its whole colouring 18.6 s against 19.7 (two
// threads).
int branch_search::solve_part(const csr_graph &part, int lower, int stop_at, std::vector<int> &out,
                              const std::vector<int> *vertices)
{
    if (small_or_dense(part.size, part.edge_count())) {
        ++stats_.searches;
        stats_.largest_search = std::max(stats_.largest_search, part.size);
        return dense_maximum(part, env_, lower, stop_at, out, &stats_.search_nodes);
    }
    if (options_.bipartite && bipartite_maximum(part, out)) {
        ++stats_.bipartite;
        if (static_cast<int>(out.size()) > lower)
            return static_cast<int>(out.size());
        out.clear();
        return lower;
    }
    branch_search inner(part, env_, stats_);
    inner.rules_ = rules_;
    inner.cover_refused_ = cover_refused_;
    std::vector<int> names;
    if (vertices != nullptr && !cover_refused_ && part.size >= options_.branch_cover_min_vertices &&
        !cover_weights_.by_edge.empty()) {
        names.reserve(vertices->size());
        for (int v : *vertices)
            names.push_back(name_of(v));
        inner.cover_weights_ = cover_weights_;
        inner.names_ = &names;
        // Every name here is below this (name_of), so the part's own new
        // vertices get names of their own.
        inner.names_beyond_ = (names_ != nullptr ? names_beyond_ : 0) + graph_.size();
    }
    return inner.run(lower, stop_at, out, false);
}

// When the alive graph has more than one component, solves them apart and
// returns true: all but the largest exactly, then the largest for more
// than what the incumbent leaves it to beat.
bool branch_search::split()
{
    const int n = graph_.size();
    std::vector<int> part_of(at(n), -1);
    std::vector<std::vector<int>> parts;
    for (int s : graph_.alive_vertices()) {
        if (part_of[at(s)] >= 0)
            continue;
        const int id = static_cast<int>(parts.size());
        std::vector<int> part{s};
        part_of[at(s)] = id;
        for (std::size_t i = 0; i < part.size(); ++i)
            for (int u : graph_.row(part[i]))
                if (graph_.is_alive(u) && part_of[at(u)] < 0) {
                    part_of[at(u)] = id;
                    part.push_back(u);
                }
        if (static_cast<int>(part.size()) == graph_.alive())
            return false;
        std::sort(part.begin(), part.end());
        parts.push_back(std::move(part));
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const std::vector<int> &a, const std::vector<int> &b) { return a.size() < b.size(); });
    int total = graph_.offset();
    std::vector<int> chosen, found;
    csr_graph part;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        alive_graph(parts[i], part);
        const bool last = i + 1 == parts.size();
        // Sets of the last part must beat this to raise the incumbent.
        const int need = last ? std::max(0, best_ - total) : 0;
        if (last && need >= part.size)
            return true;
        const int stop = last && stop_at_ >= 1 ? std::max(1, stop_at_ - total) : 0;
        const int size = solve_part(part, need, stop, found, &parts[i]);
        if (size <= need)
            return true;
        total += size;
        for (int x : found)
            chosen.push_back(parts[i][at(x)]);
    }
    improve(chosen);
    return true;
}

// The alive graph's maximum by the bitset search, for the incumbent.
void branch_search::bitset_search()
{
    std::vector<int> vertices, found;
    csr_graph g;
    whole_alive_graph(vertices, g);
    ++stats_.searches;
    stats_.largest_search = std::max(stats_.largest_search, g.size);
    const int need = std::max(0, best_ - graph_.offset());
    const int stop = stop_at_ >= 1 ? std::max(1, stop_at_ - graph_.offset()) : 0;
    if (need < g.size && dense_maximum(g, env_, need, stop, found, &stats_.search_nodes) > need) {
        for (int &x : found)
            x = vertices[at(x)];
        improve(found);
    }
}

// One search node: reduce, then settle or branch; the graph is restored
// on return. Shared out, it first hands a part of its tree to a thread
// that waits for work, if one does.
void branch_search::node()
{
    if (pool_ != nullptr) {
        sync();
        if (!done_)
            hand_over();
    }
    if (done_)
        return;
    ++stats_.branch_nodes;
    const std::size_t mark = graph_.mark();
    graph_.reduce(rules_, stats_.branch_rules);
    branch_at_node();
    graph_.undo(mark);
}

// node()'s work on the reduced graph.
void branch_search::branch_at_node()
{
    if (graph_.alive() == 0) {
        improve({});
        return;
    }
    if (pruned() || split())
        return;
    long long ends = 0;
    int v = -1;
    for (int x : graph_.alive_vertices()) {
        ends += graph_.degree(x);
        if (v < 0 || graph_.degree(x) > graph_.degree(v))
            v = x;
    }
    if (small_or_dense(graph_.alive(), ends / 2)) {
        bitset_search();
        return;
    }
    v = sparsest_around(v);
    std::vector<int> out_too, with;
    mirrors(v, out_too);
    bool second_side = true;
    if (out_too.empty() && options_.branch_satellites)
        second_side = satellites(v, with);
    const std::size_t mark = graph_.mark();
    graph_.remove(v);
    for (int u : out_too)
        if (graph_.is_alive(u))
            graph_.remove(u);
    if (!second_side) {
        ++stats_.satellite_skips;
        node();
        graph_.undo(mark);
        return;
    }
    // The second side waits on pending_ while the first is searched, where
    // another thread may take it (hand_over); the entry is this node's
    // again once the first side returns.
    stats_.satellites += static_cast<long long>(with.size());
    pending_.push_back({mark, v, std::move(with), false});
    node();
    graph_.undo(mark);
    const pending_side side = std::move(pending_.back());
    pending_.pop_back();
    if (done_ || side.handed_over)
        return;
    take_second_side(graph_, side);
    node();
    graph_.undo(mark);
}

int branch_search::run(int lower, int stop_at, std::vector<int> &out, bool root)
{
    best_ = lower;
    stop_at_ = stop_at;
    best_set_.clear();
    done_ = false;
    graph_.reduce(rules_, stats_.branch_rules);
    alive_copy kernel;
    if (root) {
        take_funnel_if_apt(kernel);
        stats_.kernel_vertices += graph_.alive();
    }
    std::vector<int> found;
    if (graph_.alive() >= local_search_min_vertices && options_.local_search_steps > 0) {
        brought_up_to_date(kernel);
        ++stats_.local_searches;
        const int stop = stop_at >= 1 ? std::max(1, stop_at - graph_.offset()) : 0;
        // A part the search fell into already has the parent's incumbent to
        // beat, and it may be one of thousands (part_local_search_steps).
        const long long steps = root
            ? options_.local_search_steps
            : std::min(options_.local_search_steps, options_.part_local_search_steps * graph_.alive());
        local_search_set(kernel.graph, steps, stop, found);
        for (int &x : found)
            x = kernel.vertices[at(x)];
        const int before = best_;
        improve(found);
        stats_.local_search_wins += best_ > before;
    }
    if (!done_ && settled_by_clauses(found, kernel))
        done_ = true;
    use_cover_ = !done_ && cover_pays();
    if (!done_ && !tight_to_bitset_search()) {
        ++stats_.branch_nodes;
        if (!branch_in_parallel())
            branch_at_node();
    }
    if (best_ > lower) {
        out = best_set_;
        return best_;
    }
    out.clear();
    return lower;
}

int branch_reduce_maximum(const csr_graph &g, int lower, int stop_at, std::vector<int> &out, search_env &env,
                          exact_stats &stats, cover_memory *memory)
{
    branch_search s(g, env, stats);
    if (memory == nullptr)
        return s.run(lower, stop_at, out, true);
    s.remember_from(*memory);
    const int size = s.run(lower, stop_at, out, true);
    s.leave_weights_in(*memory);
    return size;
}
