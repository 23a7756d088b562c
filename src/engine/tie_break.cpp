// The first-met rule, decided vertex by vertex (see engine.h): with an even
// number of members chosen so far the enumeration prefers to include the next
// vertex, with an odd number to exclude it, and the preferred decision is
// taken exactly when a maximum set consistent with it and with every earlier
// decision exists.
//
// Invariants of the walk, for the candidates of one class:
//  - state_ is undecided for the vertices not yet decided and not next to a
//    taken one; those are the vertices a later decision can still choose.
//  - witness_ marks a maximum independent set of the candidates that holds
//    every taken vertex and otherwise only undecided ones. It answers every
//    decision it agrees with: then the preferred decision is possible.
//  - Deciding v can change the maximum only inside v's connected component
//    of the undecided vertices, and witness_ restricted to that component is
//    a maximum set of it (otherwise the whole witness would not be maximum).
//    So a disagreement is settled on that component alone: the preferred
//    decision is possible iff the component minus v (exclude), or minus N[v]
//    (include), still holds an independent set of the witness's size there
//    (minus one when v itself joins).
// Most disagreements are settled without a search by exchanging one member
// of the witness for another; the rest go to the exact solver.
#include "tie_break.h"

#include <algorithm>
#include <cstddef>

#include "progress.h"

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }
}  // namespace

tie_break::tie_break(const csr_graph &g)
    : g_(g), state_(at(g.size), outside), witness_(at(g.size), 0), local_of_(at(g.size), -1),
      seen_(at(g.size), 0)
{
}

// v is not in the witness and the preferred decision includes it. When v has
// exactly one neighbour d in the witness, witness - d + v is independent and
// as large, and d is undecided (taken vertices have no undecided neighbour).
bool tie_break::swap_in(int v)
{
    int in_witness = 0;
    int d = -1;
    for (const int *u = g_.begin(v); u != g_.end(v) && in_witness < 2; ++u)
        if (witness_[at(*u)]) {
            ++in_witness;
            d = *u;
        }
    if (in_witness != 1)
        return false;
    witness_[at(d)] = 0;
    witness_[at(v)] = 1;
    return true;
}

// v is in the witness and the preferred decision excludes it. An undecided
// neighbour u whose only neighbour in the witness is v can replace it.
bool tie_break::swap_out(int v)
{
    for (const int *u = g_.begin(v); u != g_.end(v); ++u) {
        if (state_[at(*u)] != undecided || witness_[at(*u)])
            continue;
        int in_witness = 0;
        for (const int *x = g_.begin(*u); x != g_.end(*u) && in_witness < 2; ++x)
            in_witness += witness_[at(*x)];
        if (in_witness == 1) {
            witness_[at(v)] = 0;
            witness_[at(*u)] = 1;
            return true;
        }
    }
    return false;
}

// Settles a disagreement at v exactly, on v's component of the undecided
// vertices; on success the witness there is replaced by the set found.
bool tie_break::search(int v, bool include, const exact_options &options, tie_break_stats &stats)
{
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    const unsigned in_component = stamp_;
    component_.assign(1, v);
    seen_[at(v)] = in_component;
    int target = 0;
    for (std::size_t i = 0; i < component_.size(); ++i) {
        const int x = component_[i];
        target += witness_[at(x)];
        for (const int *u = g_.begin(x); u != g_.end(x); ++u)
            if (state_[at(*u)] == undecided && seen_[at(*u)] != in_component) {
                seen_[at(*u)] = in_component;
                component_.push_back(*u);
            }
    }
    // What the decision removes from the component.
    ++stamp_;
    seen_[at(v)] = stamp_;
    if (include) {
        --target;
        for (const int *u = g_.begin(v); u != g_.end(v); ++u)
            seen_[at(*u)] = stamp_;
    }
    nodes_.clear();
    for (int x : component_)
        if (seen_[at(x)] == in_component)
            nodes_.push_back(x);
    std::sort(nodes_.begin(), nodes_.end());

    ++stats.searches;
    stats.searched_vertices += static_cast<long long>(nodes_.size());
    stats.largest_component = std::max(stats.largest_component, static_cast<int>(component_.size()));
    found_.clear();
    if (target > 0) {
        induce(g_, nodes_.data(), static_cast<int>(nodes_.size()), local_of_, sub_);
        if (exact_maximum(sub_, target - 1, target, found_, options, stats.exact) < target)
            return false;
    }
    for (int x : component_)
        witness_[at(x)] = 0;
    for (int i : found_)
        witness_[at(nodes_[at(i)])] = 1;
    if (include)
        witness_[at(v)] = 1;
    return true;
}

int tie_break::first_met(const int *candidates, int count, std::vector<int> &chosen, const exact_options &options,
                         tie_break_stats &stats)
{
    chosen.clear();
    // The per-vertex arrays are clean between calls, whatever ends this one.
    struct clean {
        tie_break &t;
        const int *c;
        int count;
        ~clean()
        {
            for (int i = 0; i < count; ++i) {
                t.state_[at(c[i])] = outside;
                t.witness_[at(c[i])] = 0;
            }
        }
    } guard{*this, candidates, count};
    for (int i = 0; i < count; ++i)
        state_[at(candidates[i])] = undecided;

    induce(g_, candidates, count, local_of_, sub_);
    progress_size(exact_maximum(sub_, 0, 0, found_, options, stats.exact));
    for (int i : found_)
        witness_[at(candidates[i])] = 1;

    int size = 0;
    for (int i = 0; i < count; ++i) {
        const int v = candidates[i];
        if (state_[at(v)] != undecided)
            continue;
        ++stats.decisions;
        const bool want_in = size % 2 == 0;
        bool alone = true;
        for (const int *u = g_.begin(v); u != g_.end(v) && alone; ++u)
            alone = state_[at(*u)] != undecided;
        bool in = want_in;
        // A vertex with no undecided neighbour is in every maximum set here.
        if (alone) {
            in = true;
        } else if ((witness_[at(v)] != 0) != want_in) {
            ++stats.disagreements;
            bool possible = want_in ? swap_in(v) : swap_out(v);
            if (possible)
                ++stats.swaps;
            else
                possible = search(v, want_in, options, stats);
            in = possible == want_in;
        }
        if (in) {
            state_[at(v)] = taken;
            ++size;
            chosen.push_back(v);
            for (const int *u = g_.begin(v); u != g_.end(v); ++u)
                if (state_[at(*u)] == undecided)
                    state_[at(*u)] = dropped;
        } else {
            state_[at(v)] = dropped;
        }
    }
    return size;
}
