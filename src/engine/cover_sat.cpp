#include "cover_sat.h"

#include "clause_elimination.h"
#include "local_search.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Literals of resolvents the variable elimination may write per clause of
// the cover's formula (clause_elimination.h): the formulas of 3-SAT graphs
// take a few.
constexpr long long elimination_work_per_clause = 32;

// The most candidates a clique's next member is chosen among by weighing.
constexpr std::size_t weighed_candidates = 64;

// Grows a clique from v among its neighbours not yet placed (placed[u] <
// 0 is unplaced), taking each time the candidate adjacent to most of the
// others (the first such, in row order). Returns false past the work
// limit.
bool grow_clique(const csr_graph &g, int v, const std::vector<int> &placed, long long &work, long long work_limit,
                 std::vector<int> &clique, std::vector<int> &candidates, std::vector<int> &next)
{
    clique.assign(1, v);
    candidates.clear();
    for (const int *u = g.begin(v); u != g.end(v); ++u)
        if (placed[at(*u)] < 0)
            candidates.push_back(*u);
    while (!candidates.empty()) {
        // Among many candidates (a hub's neighbours) the first is taken:
        // weighing each against all the others would cost their square.
        int best = candidates[0];
        if (candidates.size() > 1 && candidates.size() <= weighed_candidates) {
            long long best_links = -1;
            for (int a : candidates) {
                long long links = 0;
                for (int b : candidates)
                    links += b != a && std::binary_search(g.begin(a), g.end(a), b);
                work += static_cast<long long>(candidates.size());
                if (links > best_links) {
                    best_links = links;
                    best = a;
                }
            }
        }
        if (work > work_limit)
            return false;
        clique.push_back(best);
        next.clear();
        for (int a : candidates)
            if (a != best && std::binary_search(g.begin(best), g.end(best), a))
                next.push_back(a);
        work += static_cast<long long>(candidates.size());
        candidates.swap(next);
    }
    return true;
}

// Pairs up the vertices no clique took (clique_of[v] < 0), by the greedy
// rule that comes closest to a maximum matching on sparse graphs (Karp and
// Sipser, 1981): a vertex with the fewest unplaced neighbours is paired
// with its neighbour with the fewest, and the counts of their neighbours
// drop; a vertex left with none is a clique alone. Counted by the unplaced
// neighbours, not by degree: on a formula's graph a clause's edge then
// waits for its literals' vertices to pair up with their variables' first.
// Numbers the new cliques from count on; returns the count after them.
int pair_up(const csr_graph &g, std::vector<int> &clique_of, int count)
{
    std::vector<int> left(at(g.size), 0); // unplaced neighbours
    int most = 0;
    for (int v = 0; v < g.size; ++v)
        if (clique_of[at(v)] < 0) {
            for (const int *u = g.begin(v); u != g.end(v); ++u)
                left[at(v)] += clique_of[at(*u)] < 0;
            most = std::max(most, left[at(v)]);
        }
    // Buckets by count, entries stale once a vertex is placed or its count
    // has dropped since it was filed.
    std::vector<std::vector<int>> bucket(at(most) + 1);
    for (int v = 0; v < g.size; ++v)
        if (clique_of[at(v)] < 0)
            bucket[at(left[at(v)])].push_back(v);
    const auto place = [&](int v) {
        clique_of[at(v)] = count;
        for (const int *u = g.begin(v); u != g.end(v); ++u)
            if (clique_of[at(*u)] < 0)
                bucket[at(--left[at(*u)])].push_back(*u);
    };
    std::size_t d = 0;
    for (;;) {
        while (d < bucket.size() && bucket[d].empty())
            ++d;
        if (d == bucket.size())
            return count;
        const int v = bucket[d].back();
        bucket[d].pop_back();
        if (clique_of[at(v)] >= 0 || at(left[at(v)]) != d)
            continue;
        int mate = -1;
        for (const int *u = g.begin(v); u != g.end(v); ++u)
            if (clique_of[at(*u)] < 0 && (mate < 0 || left[at(*u)] < left[at(mate)]))
                mate = *u;
        place(v);
        if (mate >= 0)
            place(mate);
        ++count;
        // Every unplaced count was d or more, and placing the pair took at
        // most two from any.
        d = d >= 2 ? d - 2 : 0;
    }
}

} // namespace

int partition_into_cliques(const csr_graph &g, long long work_limit, std::vector<int> &clique_of)
{
    clique_of.assign(at(g.size), -1);
    std::vector<int> order(at(g.size));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return g.degree(a) < g.degree(b); });
    std::vector<int> clique, candidates, next;
    long long work = 0;
    int count = 0;
    for (int v : order) {
        if (clique_of[at(v)] >= 0)
            continue;
        if (!grow_clique(g, v, clique_of, work, work_limit, clique, candidates, next))
            return -1;
        if (clique.size() < 3)
            continue;
        for (int u : clique)
            clique_of[at(u)] = count;
        ++count;
    }
    return pair_up(g, clique_of, count);
}

void append_at_most(clause_list &clauses, int first, int count, int most, int counter)
{
    const auto r = [&](int c, bool value) { return clause_search::literal(first + c, value); };
    const auto s = [&](int c, int j, bool value) { return clause_search::literal(counter + c * most + j, value); };
    int lits[3];
    for (int c = 0; c < count; ++c) {
        lits[0] = r(c, false);
        lits[1] = s(c, 0, true);
        clauses.add(lits, 2);
        if (c == 0)
            continue;
        for (int j = 0; j < most; ++j) {
            lits[0] = s(c - 1, j, false);
            lits[1] = s(c, j, true);
            clauses.add(lits, 2);
        }
        for (int j = 1; j < most; ++j) {
            lits[0] = r(c, false);
            lits[1] = s(c - 1, j - 1, false);
            lits[2] = s(c, j, true);
            clauses.add(lits, 3);
        }
        lits[0] = r(c, false);
        lits[1] = s(c - 1, most - 1, false);
        clauses.add(lits, 2);
    }
}

clause_search::result cover_sat_set(const csr_graph &g, const std::vector<int> &clique_of, int count, int unmet,
                                    const std::vector<int> &hint, long long conflict_limit, std::vector<int> &out,
                                    clause_search_stats &stats)
{
    out.clear();
    // Each clique's clause, its members gathered by a counting sort, and
    // with cliques allowed unmet its relaxation variable (vertex variables
    // first, then one per clique, then the counter's); then each edge's.
    const bool relaxed = unmet > 0;
    const int excuse = g.size; // the first clique's relaxation variable
    clause_list clauses;
    std::vector<int> first(at(count) + 1, 0);
    for (int v = 0; v < g.size; ++v)
        ++first[at(clique_of[at(v)]) + 1];
    for (std::size_t c = 1; c < first.size(); ++c)
        first[c] += first[c - 1];
    if (relaxed)
        for (int c = 1; c <= count; ++c)
            first[at(c)] += c;
    clauses.lits.resize(at(first.back()));
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int v = 0; v < g.size; ++v)
        clauses.lits[at(fill[at(clique_of[at(v)])]++)] = clause_search::literal(v, true);
    if (relaxed)
        for (int c = 0; c < count; ++c)
            clauses.lits[at(fill[at(c)]++)] = clause_search::literal(excuse + c, true);
    clauses.start = first;
    int variables = g.size;
    if (relaxed) {
        variables += count + count * unmet;
        append_at_most(clauses, excuse, count, unmet, excuse + count);
    }
    int pair[2];
    for (int v = 0; v < g.size; ++v)
        for (const int *u = g.begin(v); u != g.end(v); ++u)
            if (*u > v) {
                pair[0] = clause_search::literal(v, false);
                pair[1] = clause_search::literal(*u, false);
                clauses.add(pair, 2);
            }
    std::vector<unsigned char> phase(at(variables), 0), model;
    for (int v : hint)
        phase[at(v)] = 1;
    const long long counter_clauses = relaxed ? static_cast<long long>(clauses.size()) - count : 0;
    const long long work_limit = elimination_work_per_clause * (count + 2 * g.edge_count() + 2 * counter_clauses);
    const clause_search::result r =
        solve_after_elimination(variables, clauses, phase, work_limit, conflict_limit, model, stats);
    if (r == clause_search::satisfiable)
        for (int v = 0; v < g.size; ++v)
            if (model[at(v)])
                out.push_back(v);
    return r;
}

// The gate of 10 % against a greedy set (0 perturbations: one linear pass
// with swaps), measured on the real graphs' first classes: the counting-
// benchmark PACE graphs, bounded exactly, come 9 % above it (vc-exact_089:
// 23,178 against 21,108; their set then takes 601 conflicts after the
// elimination), while the graphs it lets through that are not bounded
// exactly are refuted by the elimination alone, at once: as-caida 0.1 %
// above (22,816 against 22,791, alpha 22,792), ca-CondMat 0.5 %,
// email-Enron 0.3 %, the road network NY 5.7 %. facebook_combined, 16 %
// above, is not tried. Nor are graphs with few triangles: the partition
// into cliques would cost more there than the whole colouring's tenth
// (random trees of 10^6 nodes: 2.0 s against 1.2 without it).
int cover_sat_maximum(const csr_graph &g, const engine_options &options, std::vector<int> &out, exact_stats &stats,
                      std::vector<int> *partition)
{
    out.clear();
    if (options.class_sat_gap_percent < 0 || g.size < options.cover_sat_min_vertices || g.size == 0 ||
        !many_in_triangles(g, options.class_sat_triangle_percent))
        return -1;
    std::vector<int> clique_of;
    const long long work_limit = partition_work_per_element * (g.size + g.edge_count());
    const int cliques = partition_into_cliques(g, work_limit, clique_of);
    if (cliques < 0)
        return -1;
    // The graphs of formulas are covered by their clauses' and variables'
    // cliques, with no vertex alone; where many are (tree-like parts, whose
    // leaves' neighbours were paired first), the reductions serve better,
    // and the elimination only refutes the partition, in time linear in the
    // graph but not free: as-caida (85 % of its cliques single vertices)
    // took 1.6 times as long with the attempt, 1.09 without, ca-CondMat (37 %)
    // 1.15 and 1.02 (medians of 7 paired runs, in turn with 708f2d9).
    std::vector<int> members(at(cliques), 0);
    for (int c : clique_of)
        ++members[at(c)];
    const long long alone = std::count(members.begin(), members.end(), 1);
    if (alone * 100 > static_cast<long long>(options.class_sat_alone_percent) * cliques)
        return -1;
    std::vector<int> found;
    const long long set = local_search_set(g, 0, cliques, found);
    const long long gap = cliques - set;
    if (gap > 0 && gap * 100 > static_cast<long long>(options.class_sat_gap_percent) * cliques)
        return -1;
    if (gap <= 0) {
        out = found;
        if (partition != nullptr)
            partition->swap(clique_of);
        return static_cast<int>(out.size());
    }
    // Downwards from the partition: a set meeting every clique, then all but
    // one, and so on; the first found is a largest set, each refutation
    // having ruled out one member more. A refutation of all but gap - 1
    // leaves the greedy set largest. As far as class_sat_unmet: vc-exact_085
    // (partition 4,438, alpha 4,436) is coloured whole in 0.81 s with 2 and
    // not within 60 s with 0 or 1, its kernels' partitions being farther
    // off; vc-exact_153 (11,090 and 11,083) in 1.50 to 1.67 s with 0 to 3,
    // its kernels' questions settling it, but 3.5 s with 5 and 7.9 s with 8,
    // whose last refutations take seconds each.
    const int most_unmet = static_cast<int>(std::min<long long>(options.class_sat_unmet, gap - 1));
    for (int unmet = 0; unmet <= most_unmet; ++unmet) {
        ++stats.cover_sats;
        clause_search_stats searched;
        const clause_search::result r =
            cover_sat_set(g, clique_of, cliques, unmet, found, options.class_sat_conflicts, out, searched);
        stats.cover_sat_conflicts += searched.conflicts;
        if (r == clause_search::undecided) {
            out.clear();
            return -1;
        }
        if (r == clause_search::unsatisfiable)
            continue;
        ++stats.cover_sat_settled;
        // Only a set meeting every clique leaves the partition a cover the
        // walk can take.
        if (partition != nullptr && unmet == 0)
            partition->swap(clique_of);
        return static_cast<int>(out.size());
    }
    if (most_unmet == gap - 1) {
        ++stats.cover_sat_settled;
        out = found;
        return static_cast<int>(out.size());
    }
    out.clear();
    return -1;
}
