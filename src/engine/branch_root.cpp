// The branch and reduce's steps at the root, after the first reduction and
// before any branching: the funnel for kernels with few triangles, the
// bitset search for small kernels whose clique cover is tight, the clause
// search over a partition into cliques, and whether the nodes use the
// fractional cover. The search that takes them is in branch_reduce.cpp.
#include "branch_search.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "cover_sat.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Steps of the fractional cover at the root, where cover_pays decides
// whether the nodes use it (the nodes take branch_cover_steps each).
constexpr int root_cover_steps = 200;

} // namespace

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
