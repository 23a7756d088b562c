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
//
// The pairing. mate_ is a matching of the undecided vertices. Where it is
// paired with the witness -- every undecided vertex outside the witness is
// matched, and matched to a witness vertex -- the component C holds
// |C| - |matching| = |witness in C| vertices, so C is Konig-Egervary: no
// independent set of C is larger than |C| - |matching|, as it holds at most
// one end of each matched edge. Hence every maximum set of C holds exactly
// one end of every matched edge and every unmatched vertex. A decision's
// consequences are then forced: a vertex that joins pushes out its witness
// neighbours, a witness vertex that leaves must be replaced by its mate, an
// unmatched witness vertex can't leave, and two joining neighbours
// contradict each other. Following these implications (the closure) settles
// the decision exactly, in time proportional to what changes. Bipartite
// graphs, forests and grids among them, are Konig-Egervary throughout.
// (Konig-Egervary graphs: Deming, "Independence numbers of graphs -- an
// extension of the Konig-Egervary theorem", 1979; Sterboul, 1979.)
//
// Decisions keep the pairing: excluding v (outside the witness) frees its
// mate, which is in the witness; including v frees the mates of its
// neighbours, which are all in the witness; a successful closure swaps each
// leaving vertex with its mate. So a component paired at the start of the
// class stays paired, and every component it splits into is paired too.
//
// Components that are not paired at the start ("loose") are settled by a
// one-member swap, a closure with a budget (its success still proves the
// decision possible), or an exact search of the component.
#include "tie_break.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "bipartite.h"
#include "parallel.h"
#include "progress.h"

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Vertices a closure in a loose component may change before it gives up:
// its failure proves nothing there, and an exact search of a small
// component is cheap.
constexpr long long loose_closure_budget = 256;
} // namespace

tie_break::tie_break(const csr_graph &g)
    : g_(g), state_(at(g.size), outside), witness_(at(g.size), 0), class_clique_(at(g.size), -1), mate_(at(g.size), -1),
      loose_(at(g.size), 0), local_of_(at(g.size), -1), seen_(at(g.size), 0), log_id_(at(g.size), -1)
{}

unsigned tie_break::next_stamp()
{
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    return stamp_;
}

// Pairs the witness of sub_ (vertex i is candidates[i]) with a maximum
// matching between the vertices outside it and those in it, and marks as
// loose every component where some vertex outside the witness stays
// unmatched.
void tie_break::pair_with_witness(const int *candidates, int count, tie_break_stats &stats)
{
    // The matching's searches start from the free vertices of side 0, and
    // its last one, which finds no augmenting path, from every vertex of
    // side 0 left free: at least |side 0| - |side 1| of them. Side 0 is the
    // smaller side, so that only those the matching really can't pair are
    // searched from: the vertices outside the witness on trees (random
    // trees of 10^6 nodes: 1.5 s, against 1.9 s with the witness as side
    // 0), the witness on ca-CondMat's first classes (the whole colouring
    // 0.96 of the time with the vertices outside it as side 0).
    int in_witness = 0;
    for (int i = 0; i < count; ++i)
        in_witness += witness_[at(candidates[i])] != 0;
    const signed char outside_side = in_witness * 2 < count ? 1 : 0;
    side_.resize(at(count));
    for (int i = 0; i < count; ++i)
        side_[at(i)] = witness_[at(candidates[i])] ? static_cast<signed char>(1 - outside_side) : outside_side;
    maximum_matching(sub_, side_, local_mate_);
    for (int i = 0; i < count; ++i) {
        const int m = local_mate_[at(i)];
        mate_[at(candidates[i])] = m < 0 ? -1 : candidates[m];
    }
    // Breadth first from each unmatched vertex outside the witness; side_
    // becomes the visited mark (2).
    std::vector<int> &queue = component_;
    for (int s = 0; s < count; ++s) {
        if (side_[at(s)] != outside_side || local_mate_[at(s)] >= 0)
            continue;
        queue.assign(1, s);
        side_[at(s)] = 2;
        for (std::size_t k = 0; k < queue.size(); ++k)
            for (const int *u = sub_.begin(queue[k]); u != sub_.end(queue[k]); ++u)
                if (side_[at(*u)] != 2) {
                    side_[at(*u)] = 2;
                    queue.push_back(*u);
                }
        for (int x : queue)
            loose_[at(candidates[x])] = 1;
        stats.loose += static_cast<long long>(queue.size());
    }
}

// v leaves the undecided vertices: its matched edge goes.
void tie_break::unpair(int v)
{
    const int m = mate_[at(v)];
    if (m >= 0) {
        if (speculating_) {
            undo_.push_back({m, v, true});
            undo_.push_back({v, m, true});
        }
        mate_[at(m)] = -1;
        mate_[at(v)] = -1;
    }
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

// Follows the pairing's implications of the preferred decision at v (v joins
// when include, else v leaves the witness). Returns 1 when they close without
// contradiction -- the witness is then changed to the set they describe,
// which is independent, as large, and agrees with the decision -- and 0 when
// they contradict each other, which in a paired component proves the
// decision impossible. Returns -1 when more than budget vertices would change
// (budget < 0: no limit); the witness is then untouched.
int tie_break::closure(int v, bool include, long long budget, tie_break_stats &stats)
{
    const unsigned changing = next_stamp();
    changed_.assign(1, v);
    seen_[at(v)] = changing;
    int verdict = 1;
    // A changed vertex in the witness is leaving; one outside is joining.
    for (std::size_t k = 0; k < changed_.size() && verdict == 1; ++k) {
        const int z = changed_[k];
        if (witness_[at(z)]) {
            const int y = mate_[at(z)];
            if (y < 0) {
                verdict = 0; // an unmatched witness vertex is in every maximum set
            } else if (seen_[at(y)] != changing) {
                seen_[at(y)] = changing;
                changed_.push_back(y);
            }
        } else {
            for (const int *u = g_.begin(z); u != g_.end(z); ++u) {
                if (state_[at(*u)] != undecided)
                    continue;
                if (seen_[at(*u)] == changing) {
                    if (!witness_[at(*u)]) {
                        verdict = 0; // two joining neighbours
                        break;
                    }
                } else if (witness_[at(*u)]) {
                    seen_[at(*u)] = changing;
                    changed_.push_back(*u);
                }
            }
        }
        if (budget >= 0 && static_cast<long long>(changed_.size()) > budget)
            verdict = -1;
    }
    ++stats.closures;
    stats.closure_vertices += static_cast<long long>(changed_.size());
    if (verdict != 1)
        return verdict;
    ++stats.closures_yes;
    (void)include;
    for (int z : changed_)
        witness_[at(z)] ^= 1;
    return 1;
}

// Settles a disagreement at v exactly, on v's component of the undecided
// vertices; on success the witness there is replaced by the set found.
bool tie_break::search(int v, bool include, search_env &env, tie_break_stats &stats)
{
    const unsigned in_component = next_stamp();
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
    const unsigned removed = next_stamp();
    seen_[at(v)] = removed;
    if (include) {
        --target;
        for (const int *u = g_.begin(v); u != g_.end(v); ++u)
            seen_[at(*u)] = removed;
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
        if (exact_maximum(sub_, target - 1, target, found_, env, stats.exact) < target)
            return false;
    }
    ++stats.searches_yes;
    for (int x : component_)
        witness_[at(x)] = 0;
    for (int i : found_)
        witness_[at(nodes_[at(i)])] = 1;
    if (include)
        witness_[at(v)] = 1;
    return true;
}

// Builds the reduction log over the loose candidates (whole components of
// the candidates, so the log's graph holds every neighbour of its vertices),
// when there are at least reduction_log_vertices of them; otherwise log_
// stays empty and each question is an exact search of its component.
void tie_break::build_log(const int *candidates, int count, search_env &env, tie_break_stats &stats)
{
    loose_ids_.clear();
    std::vector<int> in_sub; // the loose candidates in sub_'s numbering
    for (int i = 0; i < count; ++i)
        if (loose_[at(candidates[i])]) {
            loose_ids_.push_back(candidates[i]);
            in_sub.push_back(i);
        }
    if (loose_ids_.empty() || static_cast<long long>(loose_ids_.size()) < env.options.reduction_log_vertices)
        return;
    for (std::size_t i = 0; i < loose_ids_.size(); ++i)
        log_id_[at(loose_ids_[i])] = static_cast<int>(i);
    // Induced from sub_, whose rows hold only the candidates, not from g_,
    // whose rows hold the vertices of every earlier class too; and taken
    // over whole when every candidate is loose (a social network's first
    // class): sub_ is only scratch from here on (search induces it again).
    if (static_cast<int>(in_sub.size()) == count)
        std::swap(loose_sub_, sub_);
    else
        induce(sub_, in_sub.data(), static_cast<int>(in_sub.size()), local_of_, loose_sub_);
    log_ = std::make_unique<reduction_log>(loose_sub_, env, stats.log, stats.exact);
    // The witness is a largest set of the candidates, so of the loose ones,
    // which are whole components: the log starts from it rather than
    // solving its kernel again.
    std::vector<int> known;
    for (std::size_t i = 0; i < loose_ids_.size(); ++i)
        if (witness_[at(loose_ids_[i])] != 0)
            known.push_back(static_cast<int>(i));
    log_->build(&known);
}

// The deletion that decides v on the log: v alone when it stays out, v and
// its neighbours still there when it joins (into deleting_); and the size
// the log must keep after it for a maximum set.
int tie_break::log_deletion(int v, bool in)
{
    const int l = log_id_[at(v)];
    deleting_.assign(1, l);
    if (in)
        for (const int *u = loose_sub_.begin(l); u != loose_sub_.end(l); ++u)
            if (!log_->is_deleted(*u))
                deleting_.push_back(*u);
    return log_->alpha() - (in ? 1 : 0);
}

// Decides the loose vertex v on the log and applies the decision there: the
// preferred one (want_in) when a maximum set of the undecided loose vertices
// allows it. A vertex with no undecided neighbour (alone) is in every
// maximum set. Returns whether v joins.
//
// Taking v deletes N[v] and leaves at most alpha - 1; leaving it out deletes
// v and leaves at most alpha. One of the two always keeps that much. When
// the log's set agrees with a choice (it holds v, or misses it, or holds one
// neighbour of v that taking v swaps out), the log carries it over without
// a search; only the other choice is a question for the exact solver.
bool tie_break::decide_on_log(int v, bool want_in, bool alone, tie_break_stats &stats)
{
    ++stats.logged;
    const int l = log_id_[at(v)];
    const bool preferred = alone || want_in;
    const bool disagree = !alone && want_in != log_->in_set(l);
    if (disagree) {
        ++stats.disagreements;
        ++stats.log_questions;
    }
    // Decisions are final: the log forgets how to undo them, unless they
    // may be taken back (speculating_).
    const int preferred_target = log_deletion(v, preferred);
    if (log_->remove_if_reaches(deleting_.data(), static_cast<int>(deleting_.size()), preferred_target)) {
        stats.log_questions_yes += disagree;
        if (!speculating_)
            log_->commit();
        return preferred;
    }
    // The log is as it was: the other deletion keeps the same alpha to aim at.
    const int target = log_deletion(v, !preferred);
    log_->remove_if_reaches(deleting_.data(), static_cast<int>(deleting_.size()), target);
    if (!speculating_)
        log_->commit();
    return !preferred;
}

// Decides the undecided vertex v (see the top of this file) and settles it.
void tie_break::decide(int v, int &size, std::vector<int> &chosen, search_env &env, tie_break_stats &stats)
{
    ++stats.decisions;
    const bool want_in = size % 2 == 0;
    bool alone = true;
    for (const int *u = g_.begin(v); u != g_.end(v) && alone; ++u)
        alone = state_[at(*u)] != undecided;
    bool in = want_in;
    if (log_ && loose_[at(v)] && unmet_walk_pays(env.options))
        start_unmet_walk(env.options, stats);
    // A vertex with no undecided neighbour is in every maximum set here.
    if (cover_ && cover_->manages(v)) {
        in = cover_->decide(v, want_in, stats.cover);
    } else if (unmet_cover_ && unmet_cover_->manages(v)) {
        in = unmet_cover_->decide(v, want_in, stats.cover);
    } else if (log_ && loose_[at(v)]) {
        in = decide_on_log(v, want_in, alone, stats);
    } else if (alone) {
        in = true;
    } else if ((witness_[at(v)] != 0) != want_in) {
        ++stats.disagreements;
        bool possible;
        if (!loose_[at(v)]) {
            possible = closure(v, want_in, -1, stats) == 1;
        } else if (want_in && swap_in(v)) {
            ++stats.swaps;
            possible = true;
        } else {
            possible = closure(v, want_in, loose_closure_budget, stats) == 1 || search(v, want_in, env, stats);
        }
        in = possible == want_in;
    }
    settle(v, in, size, chosen);
}

int tie_break::first_met(const int *candidates, int count, std::vector<int> &chosen, search_env &env,
                         tie_break_stats &stats, const std::vector<int> *maximum_set)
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
                const std::size_t v = at(c[i]);
                t.state_[v] = outside;
                t.witness_[v] = 0;
                t.class_clique_[v] = -1;
                t.mate_[v] = -1;
                t.loose_[v] = 0;
            }
        }
    } guard{*this, candidates, count};
    struct drop_log {
        tie_break &t;
        ~drop_log()
        {
            for (int v : t.loose_ids_)
                t.log_id_[at(v)] = -1;
            t.loose_ids_.clear();
            t.log_.reset();
            t.cover_.reset();
            t.unmet_cover_.reset();
            t.unmet_tried_ = false;
            t.aside_memories_.clear();
            t.aside_answers_ = 0;
            t.aside_yes_ = 0;
            t.aside_skip_ = 0;
            t.aside_pause_ = 0;
        }
    } log_guard{*this};
    for (int i = 0; i < count; ++i)
        state_[at(candidates[i])] = undecided;

    induce(g_, candidates, count, local_of_, sub_);
    partition_.clear();
    class_partitioned_ = false;
    if (maximum_set == nullptr) {
        progress_size(class_maximum(sub_, 0, found_, env, stats.exact, &partition_));
        maximum_set = &found_;
        // A partition into cliques that bounds the class exactly is the
        // walk's cover as it stands (cover_walk::try_add).
        class_partitioned_ = !partition_.empty();
        if (class_partitioned_)
            for (int i = 0; i < count; ++i)
                class_clique_[at(candidates[i])] = partition_[at(i)];
    }
    for (int i : *maximum_set)
        witness_[at(candidates[i])] = 1;
    pair_with_witness(candidates, count, stats);
    if (env.options.reduction_log)
        build_log(candidates, count, env, stats);
    if (log_ && env.options.cover_walk_kernel >= 0)
        start_cover_walk(env.options, stats);

    // Questions are set aside for another thread (tie_break_speculation.cpp)
    // when there is one, and never from a thread that is itself one of a
    // search's, whose nested work would run in order.
    const speculation_rule rule = env.options.speculate_questions;
    const bool may_speculate = rule == speculation_rule::always ||
        (rule == speculation_rule::with_threads && threads_to_use(env.options.threads) >= 2 && !inside_parallel_work());
    int size = 0;
    for (int i = 0; i < count;) {
        const int v = candidates[i];
        if (state_[at(v)] != undecided) {
            ++i;
        } else if (const aside_kind kind = may_speculate ? speculates(v, size) : aside_kind::none;
                   kind != aside_kind::none && aside_pays(env.options)) {
            i = speculate(candidates, count, i, kind, size, chosen, env, stats);
        } else {
            decide(v, size, chosen, env, stats);
            ++i;
        }
    }
    return size;
}
