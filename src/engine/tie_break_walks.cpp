// The tie-break's walks by clauses (cover_walk.h): which loose components
// go to one, when, and on what cover. Kept apart from the walk's decisions
// (tie_break.cpp) and the questions set aside (tie_break_speculation.cpp).
//
// Two walks at most a class: one started with the class, over components
// whose witness a cover of its size proves maximum; and one over the
// components still undecided, on a partition into cliques with a few more,
// once the log's questions have proven expensive.
#include "tie_break.h"

#include <algorithm>
#include <cstddef>

#include "cover_sat.h"

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }
} // namespace

// A partition of the loose vertices into cliques for the walk's covers with
// cliques unmet (engine_options::cover_walk_unmet), when the class's size
// search gave none: class_clique_ for each loose vertex, unless the graph has
// few triangles (its partition would be a matching, far above alpha) or the
// partition gives up.
void tie_break::partition_loose(const engine_options &options)
{
    if (!many_in_triangles(loose_sub_, options.class_sat_triangle_percent))
        return;
    std::vector<int> clique_of;
    const long long work_limit = partition_work_per_element * (loose_sub_.size + loose_sub_.edge_count());
    if (partition_into_cliques(loose_sub_, work_limit, clique_of) < 0)
        return;
    for (std::size_t l = 0; l < loose_ids_.size(); ++l)
        class_clique_[at(loose_ids_[l])] = clique_of[l];
    class_partitioned_ = true;
}

// Hands the loose components with a large kernel to a walk by clauses where a
// cover by cliques proves the witness maximum there. The kernel's size
// decides: where the reductions leave little, the log answers each question
// in time proportional to what it changes; where they leave a large kernel,
// every question the log cannot carry over is an exact search of it, and the
// clauses learn across questions instead (vc-exact_075, a SAT graph whose
// kernel keeps 18,900 of 26,300 vertices: its first class does not finish in
// 100 s on the log).
void tie_break::start_cover_walk(const engine_options &options, tie_break_stats &stats)
{
    // No component holds cover_walk_kernel kernel vertices when the whole
    // kernel is smaller, the common case on social networks (ca-CondMat's
    // classes: at most 100 of thousands), where the walk over the
    // components below would read every edge for nothing.
    int whole_kernel = 0;
    for (int l = 0; l < loose_sub_.size; ++l)
        whole_kernel += log_->in_kernel(l);
    if (whole_kernel >= options.cover_walk_kernel)
        cover_ = walk_components(options, 0, stats);
}

// Once the log's questions prove expensive (unmet_walk_pays), the components
// still undecided and not walked go to a walk on a partition into cliques
// with a few cliques unmet (engine_options::cover_walk_unmet), the log's set
// their witness: a largest set of what is left that agrees with every
// decision. Not at the start: where the reductions answer the questions
// cheaply, the walk costs more (vc-exact_085, a partition 2 above alpha:
// 1.8 s on the walk against 0.1 s on the log); where each question is a
// search of the whole component (vc-exact_111, BHOSLIB frb30-15, which no
// rule reduces), the walk answers them in a few thousand conflicts each.
void tie_break::start_unmet_walk(const engine_options &options, tie_break_stats &stats)
{
    unmet_tried_ = true;
    if (!class_partitioned_)
        partition_loose(options);
    if (!class_partitioned_)
        return;
    for (int l = 0; l < loose_sub_.size; ++l) {
        const int v = loose_ids_[at(l)];
        if (!log_->is_deleted(l) && !(cover_ && cover_->manages(v)))
            witness_[at(v)] = log_->in_set(l) ? 1 : 0;
    }
    unmet_cover_ = walk_components(options, options.cover_walk_unmet, stats);
}

// Whether the log's questions so far have taken cover_walk_unmet_after_nodes
// search nodes or more on average (after the first; with 0, at once), so
// that the rest of the class goes to start_unmet_walk. Never while a
// question is answered beside the walk: what the log did since may be
// taken back.
bool tie_break::unmet_walk_pays(const engine_options &options) const
{
    const long long after = options.cover_walk_unmet_after_nodes;
    return !unmet_tried_ && !speculating_ && options.cover_walk_unmet > 0 && options.cover_walk_kernel >= 0 &&
        (after == 0 || (log_->questions() > 0 && log_->question_nodes() >= after * log_->questions()));
}

// A walk by clauses over the loose components of undecided vertices, none
// walked yet, whose kernel on the log keeps cover_walk_kernel vertices or
// more and whose witness (witness_) a cover by cliques with at most `unmet`
// cliques unmet proves maximum; started, or none when no component has one.
std::unique_ptr<cover_walk> tie_break::walk_components(const engine_options &options, int unmet, tie_break_stats &stats)
{
    const int n = loose_sub_.size;
    std::vector<int> seen(static_cast<std::size_t>(n), 0);
    for (int l = 0; l < n; ++l)
        seen[at(l)] = log_->is_deleted(l) || (cover_ && cover_->manages(loose_ids_[at(l)]));
    std::vector<int> part, vertices;
    std::unique_ptr<cover_walk> walk;
    int added = 0;
    for (int s = 0; s < n; ++s) {
        if (seen[at(s)])
            continue;
        part.assign(1, s);
        seen[at(s)] = 1;
        int kernel_size = 0;
        for (std::size_t k = 0; k < part.size(); ++k) {
            kernel_size += log_->in_kernel(part[k]);
            for (const int *u = loose_sub_.begin(part[k]); u != loose_sub_.end(part[k]); ++u)
                if (!seen[at(*u)]) {
                    seen[at(*u)] = 1;
                    part.push_back(*u);
                }
        }
        if (kernel_size < options.cover_walk_kernel)
            continue;
        std::sort(part.begin(), part.end());
        vertices.clear();
        for (int l : part)
            vertices.push_back(loose_ids_[at(l)]);
        if (!walk)
            walk = std::make_unique<cover_walk>(g_, options.cover_walk_exchanges, options.cover_walk_window,
                                                options.cover_walk_plain_conflicts, unmet);
        // The search for a cover is linear in practice; a component without
        // one gives up after a few tests per edge end.
        const long long work_limit = 16 * (static_cast<long long>(vertices.size()) + loose_sub_.edge_count());
        if (walk->try_add(vertices, witness_, work_limit, class_partitioned_ ? &class_clique_ : nullptr)) {
            ++added;
            ++stats.cover.components;
            stats.cover.unmet_components += walk->last_unmet() > 0;
            stats.cover.unmet_cliques += walk->last_unmet();
        }
    }
    if (added == 0)
        return nullptr;
    walk->start();
    return walk;
}
