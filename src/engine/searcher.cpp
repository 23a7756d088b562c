// The bitset search's nodes (see searcher.h). At each node: size-preserving
// reductions (degree 0, degree 1, degree 2 in a triangle) take forced nodes
// (on sets of 64 candidates or more, only while they still take some);
// disconnected candidate sets are split into components (on such sets,
// only while splits still come), all but the largest solved exactly on
// their own; the clique cover bounds what is left, a node it forces is
// taken and the round starts again; the MaxSAT filter drops branching
// nodes; then the branches, from the highest class down.
#include "searcher.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <mutex>
#include <vector>

#include "dense_search.h"
#include "progress.h"
#include "work_sharing.h"

search_context search_context::for_class(int start, int stop_at, int *members)
{
    return search_context(start, stop_at, 0, members, true, false);
}

search_context search_context::for_question(int t, int *members)
{
    return search_context(t - 1, t, 0, members, false, false);
}

search_context search_context::for_component(int bound, int base, int *members)
{
    return search_context(0, bound, base, members, false, false);
}

search_context search_context::for_maximum(int start, int stop_at, int *members, bool weighted)
{
    return search_context(start, stop_at, 0, members, false, weighted);
}

searcher::searcher(const bit_rows &rows, search_env &env, const position_weights *weights)
    : rows_(rows), adj_(rows.row(0)), nw_(rows.words()), env_(env), weights_(weights), cover_(rows), filter_(rows)
{
    const int m = rows.size();
    levels_.resize(m + 2);
    // Each deeper level removes at least one candidate, so depth <= m + 1.
    stack_.assign(m + 1, 0);
    dirty_.assign(static_cast<std::size_t>(nw_), 0);
}

searcher::searcher(const searcher &master, work_team &team) : searcher(master.rows_, master.env_, master.weights_)
{
    team_ = &team;
    worker_ = true;
}

level &searcher::lv(int d)
{
    level &L = levels_[d];
    if (L.p.empty()) {
        // All four or none: a level left half made by a failed allocation
        // would pass the test above and be written past its end by the next
        // search on this searcher (a clone can go back to the pool and serve
        // another task after one of its allocations failed).
        const int m = rows_.size();
        std::vector<bit_word> p(nw_, 0), tmp(nw_, 0);
        std::vector<int> order(m, 0), colour(m, 0);
        L.tmp.swap(tmp);
        L.order.swap(order);
        L.colour.swap(colour);
        L.p.swap(p);
    }
    return L;
}

// Whether expand() should look for components in p. Small candidate sets
// are always split. Larger ones are nearly always connected where the
// search is long (le450_15b: no split in 420,000 nodes of 64 candidates or
// more; le450_25b: 8 in 400,000), and there the test was a tenth of the
// time; so after 1,024 tries on them, while fewer than one in 64 split,
// only every 16th such node looks (components still found there are still
// used). Skipping a split never changes the answer, only the work.
bool searcher::split_worth_trying(const bit_word *p) { return bits_count(p, nw_) < 64 || worth_trying(split_); }

// expand() runs reduce() on sets of 64 candidates or more by the same
// sampling (reduce_), counting the candidates once for both. The
// degree rules take nodes of degree 2 or less, which candidate sets of
// hundreds of nodes in a graph of degree 80 never have: on vc-exact_111
// (frb30-15, 1.85 million nodes on one thread) reduce() was a fifth of the
// time and took nothing at nodes of 64 candidates or more; never reducing
// there made its size search 0.81 of the time for the same nodes. Sparse
// graphs, where the rules take nodes at every depth, keep them (without
// them vc-exact_019's first class took 1.3 times the nodes, mug100_25's
// 1.2). Skipping a reduction never changes the answer: a node it would
// take is branched on instead.
//
// For both: after 1,024 tries, while fewer than one in 64 does something, only every
// 16th is made; a step that starts to pay again is tried every time.
bool searcher::worth_trying(step_record &s)
{
    const bool trying = s.tries < 1024 || s.hits * 64 >= s.tries || (++s.skipped & 15) == 0;
    if (trying)
        ++s.tries;
    return trying;
}

// Splits p into connected components, stored one after another in L.comps.
// Returns their number; when it is 1 L.comps is left unspecified.
int searcher::split_components(const bit_word *p, level &L)
{
    if (L.comps.size() < static_cast<std::size_t>(2 * nw_))
        L.comps.assign(2 * nw_, 0);
    bit_word *rest = L.comps.data(); // slot 0: nodes not yet in a component
    bits_copy(rest, p, nw_);
    int count = 0;
    // Nodes still in rest: once none is left the component being grown is
    // complete, and its frontier need not be scanned (on a connected p that
    // is usually long before the search has reached every node).
    int left = bits_count(rest, nw_);
    for (int w = 0; w < nw_; ++w) {
        while (rest[w]) {
            std::size_t need = static_cast<std::size_t>(count + 2) * nw_;
            if (L.comps.size() < need)
                L.comps.resize(need * 2, 0);
            rest = L.comps.data();
            bit_word *comp = rest + static_cast<std::size_t>(count + 1) * nw_;
            bit_word *frontier = L.tmp.data();
            for (int i = 0; i < nw_; ++i)
                comp[i] = frontier[i] = 0;
            int s = w * 64 + std::countr_zero(rest[w]);
            bits_set(comp, s);
            bits_set(frontier, s);
            bits_reset(rest, s);
            --left;
            // Breadth-first growth: frontier nodes move their neighbours from
            // rest into comp. New nodes in the word being scanned join the
            // scan at once, later words are reached later in the same sweep,
            // earlier words need another sweep.
            bool again = true;
            while (again && left > 0) {
                again = false;
                for (int i = 0; i < nw_ && left > 0; ++i) {
                    bit_word b = frontier[i];
                    frontier[i] = 0;
                    while (b && left > 0) {
                        int u = i * 64 + std::countr_zero(b);
                        b &= b - 1;
                        const bit_word *a = row(u);
                        for (int j = 0; j < nw_; ++j) {
                            bit_word add = a[j] & rest[j];
                            if (!add)
                                continue;
                            rest[j] &= ~add;
                            comp[j] |= add;
                            left -= std::popcount(add);
                            if (j == i) {
                                b |= add;
                            } else {
                                frontier[j] |= add;
                                if (j < i)
                                    again = true;
                            }
                        }
                    }
                }
            }
            ++count;
            if (count == 1 && bits_none(rest, nw_))
                return 1;
        }
    }
    return count;
}

// Takes the nodes that some maximum independent set of p holds whatever the
// rest: a node with no neighbour in p; a node with one neighbour (any set
// holding the neighbour can swap it for the node); a node whose two
// neighbours are adjacent (its closed neighbourhood is a clique, so at most
// one of it is taken, and the node blocks nothing outside it). Pushes them on
// the stack, removes their closed neighbourhoods from p, returns how many.
//
// Nodes are tested in sweeps in index order, until a sweep takes nothing.
// A node that failed its test can only pass once p has lost one of its
// neighbours, so sweeps after the first test only the nodes next to a
// removal since their last test (dirty_): the same nodes are taken in the
// same order as by full sweeps, at a fraction of the cost on sparse
// candidate sets, where cascades of small degrees made for many sweeps.
int searcher::reduce(bit_word *p)
{
    int taken = 0;
    bit_word *dirty = dirty_.data();
    std::copy(p, p + nw_, dirty);
    bool again = true;
    while (again) {
        again = false;
        for (int w = 0; w < nw_; ++w) {
            bit_word bits = p[w];
            while (bits) {
                int v = w * 64 + std::countr_zero(bits);
                bits &= bits - 1;
                if (!bits_test(p, v) || !bits_test(dirty, v))
                    continue; // removed, or tested since its last change, earlier in this sweep
                bits_reset(dirty, v);
                // The first neighbours in p, stopping at three.
                const bit_word *a = row(v);
                int deg = 0;
                int nb[2] = {-1, -1};
                for (int x = 0; x < nw_ && deg <= 2; ++x) {
                    bit_word y = a[x] & p[x];
                    while (y && deg <= 2) {
                        if (deg < 2)
                            nb[deg] = x * 64 + std::countr_zero(y);
                        y &= y - 1;
                        ++deg;
                    }
                }
                if (deg > 2 || (deg == 2 && !bits_test(row(nb[0]), nb[1])))
                    continue;
                stack_[top_++] = v;
                ++taken;
                bits_reset(p, v);
                // Removing neighbours lowers other degrees; a lone node does
                // not. The neighbours' own neighbours are the nodes to test
                // again; those after v in this sweep are tested in it.
                for (int i = 0; i < deg; ++i) {
                    bits_reset(p, nb[i]);
                    const bit_word *b = row(nb[i]);
                    for (int x = 0; x < nw_; ++x)
                        dirty[x] |= b[x] & p[x];
                }
                if (deg > 0)
                    again = true;
            }
        }
    }
    return taken;
}

// Makes the stack above c.base the incumbent when cnt beats it. True when
// the search may stop (c.stop_at reached).
bool searcher::record(int cnt, search_context &c)
{
    if (cnt <= best_of(c))
        return false;
    if (c.shared != nullptr) {
        std::lock_guard<std::mutex> hold(c.shared->lock);
        if (cnt <= c.shared->size.load(std::memory_order_relaxed))
            return false;
        std::copy(stack_.begin() + c.base, stack_.begin() + top_, c.best_set);
        c.shared->size.store(cnt, std::memory_order_relaxed);
        if (cnt >= c.stop_at)
            c.shared->stop.store(true, std::memory_order_relaxed);
    } else {
        c.best = cnt;
        std::copy(stack_.begin() + c.base, stack_.begin() + top_, c.best_set);
    }
    if (c.publish)
        progress_size(cnt);
    return cnt >= c.stop_at;
}

// Counts a search node against the node limit, and in the engine's count
// (in batches of 1,024); in a parallel search the workers report to the
// shared count in batches, so that the limit holds for all of them together
// without a shared write per node.
void searcher::count_node()
{
    ++nodes;
    if ((nodes & 1023) == 0)
        env_.nodes_spent.fetch_add(1024, std::memory_order_relaxed);
    if (nodes == node_limit)
        throw dense_budget_exceeded{};
    if (nodes == trial_end_ ||
        (trial_end_ >= 0 && (nodes & 15) == 0 && std::chrono::steady_clock::now() >= trial_deadline_))
        throw trial_over{};
    if (team_ != nullptr && (nodes & 255) == 0) {
        const long long total = team_->nodes.fetch_add(256, std::memory_order_relaxed) + 256;
        if (team_->node_limit > 0 && total >= team_->node_limit)
            throw dense_budget_exceeded{};
    }
}

// The weight bound at a node of a weighted context: a set beating the
// incumbent has |S| >= best + 1, so its members' weights sum to at most
// total - best - 1, and those already on the stack use part of that. False
// when they use more (no improving set goes through this node); otherwise
// takes out of p every candidate too heavy to join them. (The reduced-cost
// argument of integer programming, node by node, with the clique LP's
// costs; the margin keeps rounding, far smaller, from cutting what the
// exact values would not.)
bool searcher::weigh(bit_word *p, const search_context &c) const
{
    if (weights_ == nullptr || !c.weighted)
        return true;
    const double *weight = weights_->weight.data();
    double slack = weights_->total - (best_of(c) + 1) + 1e-7;
    for (int i = 0; i < top_; ++i)
        slack -= weight[stack_[i]];
    if (slack < 0)
        return false;
    for (int w = 0; w < nw_; ++w) {
        bit_word bits = p[w];
        while (bits) {
            const int b = std::countr_zero(bits);
            bits &= bits - 1;
            if (weight[w * 64 + b] > slack)
                p[w] &= ~(bit_word{1} << b);
        }
    }
    return true;
}

bool searcher::expand(int d, int cnt, search_context &c)
{
    count_node();
    const bool shared = team_ != nullptr && c.shared != nullptr;
    if (shared) {
        if (c.shared->stop.load(std::memory_order_relaxed))
            return true;
        // Only a task hands work over: the team's threads take work only
        // while a task runs. The searcher that started the search walks
        // its own levels alone when its root had one branch to share, and
        // what it handed over there would be lost.
        if (worker_ && team_->wanted() && (nodes - task_start_ >= hand_over_after || env_.options.hand_over_every_node))
            hand_over(d, c);
    }
    level &L = lv(d);
    L.branching = -1;
    bit_word *p = L.p.data();
    const int top0 = top_;
    auto leave = [&](bool stop) {
        top_ = top0;
        return stop;
    };

    // Reduce, split, cover; a node forced by a tight cover starts the round
    // again on what it leaves.
    cover_result cover;
    int kmin = 0;
    for (;;) {
        if (!weigh(p, c))
            return leave(false);
        const bool large = bits_count(p, nw_) >= 64;
        if (!large || worth_trying(reduce_)) {
            const int taken = reduce(p);
            if (taken > 0 && large)
                ++reduce_.hits;
            cnt += taken;
        }
        if (record(cnt, c))
            return leave(true);
        if (bits_none(p, nw_))
            return leave(false);

        // Components: the maximum is the sum of the components' maxima, so
        // all but the largest are solved exactly on their own first, and the
        // search goes on in the largest one alone.
        const int nc = split_worth_trying(p) ? split_components(p, L) : 1;
        if (nc > 1 && bits_count(p, nw_) >= 64)
            ++split_.hits;
        if (nc > 1) {
            level &N = lv(d + 1);
            auto comp = [&](int i) { return L.comps.data() + static_cast<std::size_t>(i + 1) * nw_; };
            int largest = 0;
            int largest_size = -1;
            std::vector<int> ub(nc);
            int ub_sum = 0;
            for (int i = 0; i < nc; ++i) {
                int sz = bits_count(comp(i), nw_);
                if (sz > largest_size) {
                    largest_size = sz;
                    largest = i;
                }
                ub[i] = cover_bound(rows_, comp(i), N.p.data(), N.tmp.data());
                ub_sum += ub[i];
            }
            if (cnt + ub_sum <= best_of(c))
                return leave(false);
            if (L.best_set.empty())
                L.best_set.assign(rows_.size(), 0);
            for (int i = 0; i < nc; ++i) {
                if (i == largest)
                    continue;
                bits_copy(N.p.data(), comp(i), nw_);
                search_context sub = search_context::for_component(ub[i], top_, L.best_set.data());
                expand(d + 1, 0, sub);
                for (int k = 0; k < sub.best; ++k)
                    stack_[top_++] = L.best_set[k];
                cnt += sub.best;
                ub_sum -= ub[i]; // cnt now counts this component exactly
                if (cnt + ub_sum <= best_of(c))
                    return leave(false);
            }
            bits_copy(p, comp(largest), nw_);
            if (record(cnt, c))
                return leave(true);
        }

        kmin = best_of(c) - cnt + 1;
        cover = cover_.partition(p, kmin, L.order.data(), L.colour.data(), L.tmp.data(), lv(d + 1).tmp.data());
        if (cover.forced < 0)
            break;
        stack_[top_++] = cover.forced;
        ++cnt;
        const bit_word *a = row(cover.forced);
        for (int x = 0; x < nw_; ++x)
            p[x] &= ~a[x];
        bits_reset(p, cover.forced);
    }

    int len = cover.listed;
    if (cover.low_classes != nullptr) {
        const bool incremental =
            env_.nodes_spent.load(std::memory_order_relaxed) >= env_.options.incremental_bound_after;
        len = filter_.filter(cover.low_classes, kmin, L.order.data(), L.colour.data(), len, incremental);
    }

    // Branch from the highest class down: take v, then drop it, so every
    // later branch excludes it. L.colour[i] bounds what the nodes before i
    // (and the unlisted ones) can still add.
    if (shared && d < parallel_depth && len > 1)
        return leave(team_->branch(*this, d, cnt, c, len));
    L.loop_top = top_;
    L.loop_cnt = cnt;
    L.handed_over = false;
    for (int i = len - 1; i >= 0; --i) {
        if (cnt + L.colour[i] <= best_of(c))
            break;
        int v = L.order[i];
        bit_word *np = lv(d + 1).p.data();
        const bit_word *a = row(v);
        for (int x = 0; x < nw_; ++x)
            np[x] = p[x] & ~a[x];
        bits_reset(np, v);
        stack_[top_++] = v;
        if (shared)
            L.branching = i;
        bool stop = expand(d + 1, cnt + 1, c);
        L.branching = -1;
        --top_;
        if (stop)
            return leave(true);
        bits_reset(p, v);
        if (L.handed_over)
            break;
    }
    return leave(false);
}

// A thread of the team waits: hands it the rest of the shallowest branch
// loop on this task's path that has branches to come which could still
// beat the incumbent. Those branches search the loop's candidates less the
// branches already taken (the one in progress included) with the members
// on the stack when the loop began, so the task is that node afresh: it
// covers every set they would have found, and the loop stops after the
// branch it is in. The shallowest loop holds the most work left, so few
// hand-overs keep the threads busy.
void searcher::hand_over(int d, const search_context &c)
{
    for (int k = task_depth_; k < d; ++k) {
        level &K = levels_[k];
        const int i = K.branching;
        if (i < 1 || K.handed_over || K.loop_cnt + K.colour[i - 1] <= best_of(c))
            continue;
        std::vector<bit_word> rest(K.p.begin(), K.p.end());
        bits_reset(rest.data(), K.order[i]);
        std::vector<int> path(stack_.begin() + c.base, stack_.begin() + K.loop_top);
        team_->hand_over(std::move(path), std::move(rest), k, K.loop_cnt, K.loop_cnt + K.colour[i - 1]);
        K.handed_over = true;
        env_.tasks_handed_over.fetch_add(1, std::memory_order_relaxed);
        return;
    }
}

bool searcher::run_task(const std::vector<int> &path, const bit_word *p, int d, int cnt, const search_context &c)
{
    std::copy(path.begin(), path.end(), stack_.begin());
    top_ = static_cast<int>(path.size());
    task_depth_ = d;
    task_start_ = nodes;
    bits_copy(lv(d).p.data(), p, nw_);
    search_context mine = c;
    mine.base = 0;
    return expand(d, cnt, mine);
}
