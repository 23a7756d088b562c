#include "clause_search.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }

// The Luby sequence 1 1 2 1 1 2 4 ...: restart intervals in units of
// restart_unit conflicts (Luby, Sinclair and Zuckerman, 1993).
long long luby(long long i)
{
    long long size = 1, seq = 0;
    while (size < i + 1) {
        ++seq;
        size = 2 * size + 1;
    }
    long long x = i;
    while (size - 1 != x) {
        size = (size - 1) >> 1;
        --seq;
        x = x % size;
    }
    long long r = 1;
    for (long long k = 0; k < seq; ++k)
        r *= 2;
    return r;
}

constexpr long long restart_unit = 100;
constexpr long long learnt_literals_per_literal = 4;
constexpr long long min_learnt_literals = 1 << 18;
} // namespace

clause_search::clause_search(int variables)
    : n_(variables), watches_(2 * at(variables)), assigns_(at(variables), unassigned), level_(at(variables), 0),
      reason_(at(variables), -1), activity_(at(variables), 0), heap_index_(at(variables), -1), phase_(at(variables), 0),
      seen_(at(variables), 0), model_(at(variables), 0)
{
    for (int v = 0; v < variables; ++v)
        heap_insert(v);
}

signed char clause_search::lit_value(int lit) const
{
    const signed char a = assigns_[at(lit >> 1)];
    if (a == unassigned)
        return unassigned;
    return static_cast<signed char>((a == 1) == ((lit & 1) == 0) ? 1 : 0);
}

void clause_search::assign(int lit, int reason)
{
    const int v = lit >> 1;
    assigns_[at(v)] = static_cast<signed char>((lit & 1) == 0 ? 1 : 0);
    level_[at(v)] = static_cast<int>(trail_lim_.size());
    reason_[at(v)] = reason;
    trail_.push_back(lit);
}

int clause_search::attach(const std::vector<int> &literals, bool learnt)
{
    const int ref = static_cast<int>(arena_.size());
    arena_.push_back(static_cast<int>(literals.size()));
    arena_.push_back(learnt ? learnt_clause : original_clause);
    arena_.push_back(std::bit_cast<int>(0.0f));
    arena_.insert(arena_.end(), literals.begin(), literals.end());
    const int *l = arena_.data() + ref + header;
    watches_[at(l[0])].push_back({ref, l[1]});
    watches_[at(l[1])].push_back({ref, l[0]});
    return ref;
}

bool clause_search::add_clause(const int *literals, int count)
{
    if (contradiction_)
        return false;
    backtrack(0);
    std::vector<int> kept;
    for (int i = 0; i < count; ++i) {
        const signed char value = lit_value(literals[i]);
        if (value == 1)
            return true; // satisfied at level 0
        if (value == unassigned)
            kept.push_back(literals[i]);
    }
    if (kept.empty()) {
        contradiction_ = true;
        return false;
    }
    if (kept.size() == 1) {
        assign(kept[0], -1);
        if (propagate() != -1)
            contradiction_ = true;
        return !contradiction_;
    }
    literals_ += static_cast<long long>(kept.size());
    if (kept.size() == 2) {
        watches_[at(kept[0])].push_back({-1, kept[1]});
        watches_[at(kept[1])].push_back({-1, kept[0]});
        return true;
    }
    attach(kept, false);
    return true;
}

// Unit propagation from qhead_. A watcher in watches_[l] is looked at when l
// becomes false.
int clause_search::propagate()
{
    while (qhead_ < trail_.size()) {
        const int p = trail_[qhead_++];
        const int false_lit = p ^ 1;
        std::vector<watcher> &list = watches_[at(false_lit)];
        std::size_t keep = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const watcher w = list[i];
            if (w.clause < 0) {
                const signed char other = lit_value(w.blocker);
                list[keep++] = w;
                if (other == 1)
                    continue;
                if (other == 0) {
                    conflict_binary_[0] = false_lit;
                    conflict_binary_[1] = w.blocker;
                    for (std::size_t j = i + 1; j < list.size(); ++j)
                        list[keep++] = list[j];
                    list.resize(keep);
                    qhead_ = trail_.size();
                    return -2;
                }
                assign(w.blocker, -2 - false_lit);
                continue;
            }
            if (lit_value(w.blocker) == 1) {
                list[keep++] = w;
                continue;
            }
            const int *clause = arena_.data() + w.clause;
            if (clause[1] == removed_clause)
                continue; // the watcher goes with it
            const int size = clause[0];
            int *l = arena_.data() + w.clause + header;
            if (l[0] == false_lit)
                std::swap(l[0], l[1]);
            if (lit_value(l[0]) == 1) {
                list[keep++] = {w.clause, l[0]};
                continue;
            }
            bool moved = false;
            for (int k = 2; k < size; ++k)
                if (lit_value(l[k]) != 0) {
                    std::swap(l[1], l[k]);
                    watches_[at(l[1])].push_back({w.clause, l[0]});
                    moved = true;
                    break;
                }
            if (moved)
                continue;
            list[keep++] = {w.clause, l[0]};
            if (lit_value(l[0]) == 0) {
                for (std::size_t j = i + 1; j < list.size(); ++j)
                    list[keep++] = list[j];
                list.resize(keep);
                qhead_ = trail_.size();
                return w.clause;
            }
            assign(l[0], w.clause);
        }
        list.resize(keep);
    }
    return -1;
}

void clause_search::bump(int v)
{
    if ((activity_[at(v)] += var_inc_) > 1e100) {
        for (double &a : activity_)
            a *= 1e-100;
        var_inc_ *= 1e-100;
    }
    if (heap_index_[at(v)] >= 0)
        heap_up(heap_index_[at(v)]);
}

void clause_search::backtrack(int level)
{
    if (static_cast<int>(trail_lim_.size()) <= level)
        return;
    for (std::size_t i = trail_.size(); i-- > at(trail_lim_[at(level)]);) {
        const int v = trail_[i] >> 1;
        phase_[at(v)] = static_cast<unsigned char>(assigns_[at(v)] == 1 ? 1 : 0);
        assigns_[at(v)] = unassigned;
        reason_[at(v)] = -1;
        if (heap_index_[at(v)] < 0)
            heap_insert(v);
    }
    trail_.resize(at(trail_lim_[at(level)]));
    trail_lim_.resize(at(level));
    qhead_ = trail_.size();
}

void clause_search::heap_up(int i)
{
    const int v = heap_[at(i)];
    while (i > 0) {
        const int parent = (i - 1) / 2;
        if (activity_[at(heap_[at(parent)])] >= activity_[at(v)])
            break;
        heap_[at(i)] = heap_[at(parent)];
        heap_index_[at(heap_[at(i)])] = i;
        i = parent;
    }
    heap_[at(i)] = v;
    heap_index_[at(v)] = i;
}

void clause_search::heap_down(int i)
{
    const int v = heap_[at(i)];
    const int size = static_cast<int>(heap_.size());
    for (;;) {
        int child = 2 * i + 1;
        if (child >= size)
            break;
        if (child + 1 < size && activity_[at(heap_[at(child + 1)])] > activity_[at(heap_[at(child)])])
            ++child;
        if (activity_[at(heap_[at(child)])] <= activity_[at(v)])
            break;
        heap_[at(i)] = heap_[at(child)];
        heap_index_[at(heap_[at(i)])] = i;
        i = child;
    }
    heap_[at(i)] = v;
    heap_index_[at(v)] = i;
}

void clause_search::heap_insert(int v)
{
    heap_index_[at(v)] = static_cast<int>(heap_.size());
    heap_.push_back(v);
    heap_up(heap_index_[at(v)]);
}

int clause_search::heap_pop()
{
    const int top = heap_[0];
    heap_index_[at(top)] = -1;
    const int last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
        heap_[0] = last;
        heap_index_[at(last)] = 0;
        heap_down(0);
    }
    return top;
}

int clause_search::pick_branch()
{
    while (!heap_.empty()) {
        const int v = heap_pop();
        if (assigns_[at(v)] == unassigned)
            return literal(v, phase_[at(v)] != 0);
    }
    return -1;
}

// Raises the activity of the learnt clause at ref, rescaling every one
// when it grows too large for a float.
void clause_search::bump_clause(int ref)
{
    float activity = std::bit_cast<float>(arena_[at(ref) + 2]) + static_cast<float>(clause_inc_);
    arena_[at(ref) + 2] = std::bit_cast<int>(activity);
    if (activity <= 1e20f)
        return;
    for (int c : learnts_)
        arena_[at(c) + 2] = std::bit_cast<int>(std::bit_cast<float>(arena_[at(c) + 2]) * 1e-20f);
    clause_inc_ *= 1e-20;
}

// Drops the less active half of the learnt clauses that are no reason on
// the trail (every learnt clause in the arena has three literals or more),
// then compacts the arena once removed clauses fill half of it.
void clause_search::reduce_learnt()
{
    const auto activity = [&](int ref) { return std::bit_cast<float>(arena_[at(ref) + 2]); };
    std::sort(learnts_.begin(), learnts_.end(), [&](int a, int b) { return activity(a) < activity(b); });
    const std::size_t half = learnts_.size() / 2;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < learnts_.size(); ++i) {
        const int c = learnts_[i];
        const int first = arena_[at(c) + header];
        const bool locked = lit_value(first) == 1 && reason_[at(first >> 1)] == c;
        if (i >= half || locked) {
            learnts_[keep++] = c;
            continue;
        }
        arena_[at(c) + 1] = removed_clause;
        garbage_ += at(header + arena_[at(c)]);
        learnt_literals_ -= arena_[at(c)];
        --learnt_count_;
    }
    learnts_.resize(keep);
    if (garbage_ * 2 >= arena_.size())
        collect_garbage();
}

// Copies the live clauses into a fresh arena and points every watcher,
// reason and learnt list entry at the copies. Removed clauses are no
// reason (reduce_learnt keeps those), so only their watchers go. Without
// it the arena keeps every clause ever learnt, and a long run of solves
// (the tie-break's) visits clauses scattered over all of it.
void clause_search::collect_garbage()
{
    std::vector<int> fresh;
    fresh.reserve(arena_.size() - garbage_);
    for (std::size_t r = 0; r < arena_.size(); r += at(header + arena_[r])) {
        if (arena_[r + 1] == removed_clause)
            continue;
        const int to = static_cast<int>(fresh.size());
        fresh.insert(fresh.end(), arena_.begin() + static_cast<std::ptrdiff_t>(r),
                     arena_.begin() + static_cast<std::ptrdiff_t>(r + at(header + arena_[r])));
        arena_[r + 2] = to; // the old copy's activity word now forwards
    }
    for (std::vector<watcher> &list : watches_) {
        std::size_t keep = 0;
        for (const watcher &w : list) {
            if (w.clause >= 0 && arena_[at(w.clause) + 1] == removed_clause)
                continue;
            list[keep++] = w.clause < 0 ? w : watcher{arena_[at(w.clause) + 2], w.blocker};
        }
        list.resize(keep);
    }
    for (int lit : trail_) {
        int &reason = reason_[at(lit >> 1)];
        if (reason >= 0)
            reason = arena_[at(reason) + 2];
    }
    for (int &c : learnts_)
        c = arena_[at(c) + 2];
    arena_.swap(fresh);
    garbage_ = 0;
}

clause_search::result clause_search::solve(const std::vector<int> &assumptions, long long conflict_limit,
                                           clause_search_stats &stats)
{
    ++stats.solves;
    if (contradiction_)
        return unsatisfiable;
    backtrack(0);
    if (propagate() != -1) {
        contradiction_ = true;
        return unsatisfiable;
    }
    long long conflicts = 0;
    long long restart_index = 0;
    long long restart_at = luby(restart_index) * restart_unit;
    std::vector<int> learnt;
    for (;;) {
        const int conflict = propagate();
        if (conflict != -1) {
            ++conflicts;
            ++stats.conflicts;
            if (trail_lim_.empty()) {
                contradiction_ = true;
                return unsatisfiable;
            }
            int backjump = 0;
            analyze(conflict, learnt, backjump);
            backtrack(backjump);
            if (learnt.size() == 1) {
                assign(learnt[0], -1);
            } else if (learnt.size() == 2) {
                watches_[at(learnt[0])].push_back({-1, learnt[1]});
                watches_[at(learnt[1])].push_back({-1, learnt[0]});
                assign(learnt[0], -2 - learnt[1]);
            } else {
                const int c = attach(learnt, true);
                ++learnt_count_;
                learnt_literals_ += static_cast<long long>(learnt.size());
                learnts_.push_back(c);
                arena_[at(c) + 2] = std::bit_cast<int>(static_cast<float>(clause_inc_));
                assign(learnt[0], c);
            }
            continue;
        }
        if (conflict_limit >= 1 && conflicts >= conflict_limit) {
            backtrack(0);
            return undecided;
        }
        if (conflicts >= restart_at) {
            restart_at = conflicts + luby(++restart_index) * restart_unit;
            backtrack(0);
            continue;
        }
        // The learnt clauses are thinned at a count that grows by half each
        // time, and whenever their literals pass learnt_literals_per_literal
        // times the formula's (at least min_learnt_literals): without that
        // bound a long run of solves held more than the program's memory
        // bound (vc-exact_189's first class: 440,000 conflicts, a peak of
        // 48 MB against 35).
        if (learnt_count_ >= next_reduce_ ||
            learnt_literals_ > std::max(min_learnt_literals, learnt_literals_per_literal * literals_)) {
            reduce_learnt();
            ++stats.reductions;
            if (learnt_count_ * 2 >= next_reduce_)
                next_reduce_ += next_reduce_ / 2;
        }
        // The assumptions first, one level each; then the most active variable.
        int next = -1;
        while (trail_lim_.size() < assumptions.size()) {
            const int p = assumptions[trail_lim_.size()];
            const signed char value = lit_value(p);
            if (value == 1) {
                trail_lim_.push_back(static_cast<int>(trail_.size()));
            } else if (value == 0) {
                backtrack(0);
                return unsatisfiable;
            } else {
                next = p;
                break;
            }
        }
        if (next < 0) {
            next = pick_branch();
            if (next < 0) {
                for (int v = 0; v < n_; ++v)
                    model_[at(v)] = static_cast<unsigned char>(assigns_[at(v)] == 1 ? 1 : 0);
                backtrack(0);
                return satisfiable;
            }
            ++stats.decisions;
        }
        trail_lim_.push_back(static_cast<int>(trail_.size()));
        assign(next, -1);
    }
}
