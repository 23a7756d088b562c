#include "branch_reduce.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "bipartite.h"
#include "branch_search.h"
#include "cover_sat.h"
#include "dense_search.h"
#include "fractional_cover.h"
#include "local_search.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Kernels smaller than this get no local search at the root: the branching
// finds their maximum as fast.
constexpr int local_search_min_vertices = 64;

// Steps of the fractional cover at the root, where cover_pays decides
// whether the nodes use it (the nodes take branch_cover_steps each).
constexpr int root_cover_steps = 200;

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

// Whether this search's nodes try the fractional cover: when, on the
// kernel, it comes within branch_cover_gap_percent of the incumbent (after
// the local search). It does on kernels made of overlapping cliques
// (email-Enron's hardest, 1,058 vertices: 382 to 384 against a set of 377,
// the clique partition 419; 4,583 branch nodes and 7.2 s, where without it
// no proof came in 200 s). On the answer-set PACE graphs it beats the
// partition as much (84 against 95) but stays far from the answer (71):
// there it prunes nodes that the next step settles anyway, and tried at
// every node it cost 1.4 to 2.8 times the time.
// The decision takes root_cover_steps steps from the starting weights,
// whatever the nodes take after it: with fewer, the bound of email-Enron's
// third class's kernel stays more than 5 % above the set (100 steps: the
// cover never used, 133 s and 276,253 nodes against 4.7 s).
// A part the search falls into keeps its parent's no (parts_inherit_cover):
// the parts of a road network's search are pieces of one kernel, thousands
// of them in a class, and their 200 steps each were 8.6 % of BAY's first
// class. Its yes they don't keep: parts that take the cover because their
// parent did try it at 3 times as many nodes, and BAY's first class took
// 57.1 s against 54.9 s deciding each part (two threads, two runs each side
// by side); keeping the no alone, 52.7 s against 55.9, and its maximum set
// on one thread 7.7 s against 8.2 (6 % more nodes); email-Enron's third
// class the same (10.1 s).
bool branch_search::cover_pays()
{
    const int left = graph_.alive();
    if (left == 0 || left < options_.branch_cover_min_vertices || left > options_.branch_cover_vertices)
        return false;
    if (cover_refused_)
        return false;
    // The steps end once the bound prunes the root: the decision is then yes
    // and the nodes' first bound starts from weights already below the
    // incumbent. They are not aimed at it, which weakens the weights the
    // nodes start from (aimed at the decision's threshold, BAY's maximum set
    // took 3,545 branch nodes against 2,233). Of BAY's 1,800 decisions in
    // its first class, 850 are settled that way; its colouring 18.97 s
    // against 19.63 (one thread, two runs each), email-Enron's third class
    // 9.38 s against 9.71 (two threads).
    const long long bound = fractional_bound(0, root_cover_steps, best_ - graph_.offset() + 1);
    const long long gap = graph_.offset() + bound - best_;
    const bool pays = gap * 100 <= options_.branch_cover_gap_percent * bound;
    cover_refused_ = options_.parts_inherit_cover && !pays;
    return pays;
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

// At the root, after the reductions and the local search: a small kernel
// whose clique cover is close to the incumbent goes to the bitset search
// (engine_options::branch_dense_vertices has the measurements). Returns
// whether it went.
bool branch_search::tight_to_bitset_search()
{
    const int left = graph_.alive();
    if (left == 0 || left > options_.branch_dense_vertices)
        return false;
    const long long cover = graph_.clique_cover_bound();
    const long long gap = graph_.offset() + cover - best_;
    if (gap * 100 > options_.branch_dense_gap_percent * cover)
        return false;
    bitset_search();
    return true;
}

// At the root, after the reductions and the local search: a kernel whose
// partition into cliques comes within cover_sat_gap_percent of the
// incumbent is asked of the clause search whole (cover_sat.h), before any
// branching. A model is a largest set; a refutation lowers the bound by
// one, which settles the question when the incumbent is then reached (the
// tie-break's questions ask for one member more than a set they know).
// root_set is the local search's set (alive vertices, ascending), the
// clause search's first phase. Returns whether the question is settled.
// Measured on the ten PACE 2019 graphs of satisfiable 3-SAT formulas
// (vc-exact_131 to 193, 2,980 to 7,400 nodes), whose kernels keep their
// clauses' triangles and variables' edges: the local search ends 0.3 to
// 0.7 % below the partition (131: 1,054 against 1,060), no branching
// proves one within 60 s, and the clause search, after its variable
// elimination, finds a model in 0.04 to 3.8 s (alpha_bench, the first
// class's size; 7,500 to 82,000 conflicts). The gap of 2 % keeps it from
// the kernels whose partition is far off (the SAT graphs of colourings:
// 100 against 97, which the bitset search closes; email-Enron's kernels
// and the road networks': 5 % and more).
bool branch_search::settled_by_clauses(const std::vector<int> &root_set, alive_copy &alive)
{
    const int left = graph_.alive();
    if (options_.cover_sat_gap_percent < 0 || left == 0 || left < options_.cover_sat_min_vertices)
        return false;
    const std::vector<int> &vertices = brought_up_to_date(alive).vertices;
    const csr_graph &kernel = alive.graph;
    std::vector<int> clique_of;
    const long long work_limit = partition_work_per_element * (kernel.size + kernel.edge_count());
    const int cliques = partition_into_cliques(kernel, work_limit, clique_of);
    if (cliques < 0)
        return false;
    const long long gap = graph_.offset() + static_cast<long long>(cliques) - best_;
    if (gap <= 0)
        return true; // the partition proves the incumbent largest
    if (gap * 100 > static_cast<long long>(options_.cover_sat_gap_percent) * cliques)
        return false;
    // The local search's set, in the kernel's numbers, as the first phase.
    std::vector<int> hint;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (std::binary_search(root_set.begin(), root_set.end(), vertices[i]))
            hint.push_back(static_cast<int>(i));
    // Within cover_sat_unmet + 1 of the partition each question is decisive:
    // a set that meets all but gap - 1 cliques beats the incumbent, and its
    // refutation proves the incumbent largest; a better set found, the gap
    // is smaller and the question asked again. Farther off, the question is
    // a set meeting every clique, as far as the partition alone can say.
    // Measured (cover_sat_unmet, two threads) on the PACE 2019 graphs of SAT
    // formulas whose kernels' partitions stand a few cliques above their
    // sets, neither coloured within 60 s with sets meeting every clique
    // only: vc-exact_085 (11,470 nodes) is coloured whole in 0.84 s with up
    // to 3 cliques unmet, vc-exact_153 (29,076) in 1.67 s with up to 6 and
    // not within 60 s with 4; 8 and 16 the same within the noise.
    bool settled = false;
    for (;;) {
        const long long left_gap = graph_.offset() + static_cast<long long>(cliques) - best_;
        if (left_gap <= 0 || done_) {
            settled = true;
            break;
        }
        const int unmet = left_gap - 1 <= options_.cover_sat_unmet ? static_cast<int>(left_gap - 1) : 0;
        ++stats_.cover_sats;
        clause_search_stats searched;
        std::vector<int> found;
        const clause_search::result r =
            cover_sat_set(kernel, clique_of, cliques, unmet, hint, options_.cover_sat_conflicts, found, searched);
        stats_.cover_sat_conflicts += searched.conflicts;
        if (r == clause_search::satisfiable) {
            hint = found;
            for (int &x : found)
                x = vertices[at(x)];
            improve(found);
            continue;
        }
        settled = r == clause_search::unsatisfiable && unmet == left_gap - 1;
        break;
    }
    stats_.cover_sat_settled += settled;
    return settled;
}

// At the root, after the first reduction: where the options leave the
// funnel out and the kernel has few triangles, every node takes it from
// here on, and the kernel is reduced again with it. A funnel (v with a
// neighbour u such that N(v) - u is a clique) needs a triangle unless v
// has degree 2, and what keeps it off by default is the edges it adds
// across the cliques of the SAT graphs' kernels, on which their clique
// covers and so the bitset search's bounds rest: kernels with few
// triangles have few cliques to spoil, and on the road networks' (11 to
// 16 % of their vertices in triangles) it is the rule that pays most.
void branch_search::take_funnel_if_apt(alive_copy &kernel)
{
    if (rules_.funnel || options_.funnel_triangle_percent <= 0 || graph_.alive() == 0)
        return;
    if (many_in_triangles(brought_up_to_date(kernel).graph, options_.funnel_triangle_percent))
        return;
    rules_.funnel = true;
    ++stats_.funnel_searches;
    graph_.touch_all();
    graph_.reduce(rules_, stats_.branch_rules);
    kernel.current = false;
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
