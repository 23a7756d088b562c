// Conflict analysis of the clause search: the clause a conflict teaches
// (first unique implication point) and its minimization. Kept apart from
// the propagation and the search loop (clause_search.cpp) because it is
// the one part that walks reasons backwards through the trail.
#include "clause_search.h"

#include <cstddef>
#include <utility>

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Activity decays (MiniSat's values: Een and Sorensson, 2003), applied by
// growing the increments instead of shrinking every activity.
constexpr double var_decay = 0.95;
constexpr double clause_decay = 0.999;
} // namespace

// Learns the first-unique-implication-point clause of a conflict: learnt[0]
// is the literal it asserts, learnt[1] (if any) one of the highest level
// below, which is where the search jumps back to.
void clause_search::analyze(int conflict, std::vector<int> &learnt, int &backjump)
{
    learnt.assign(1, -1);
    int open = 0; // literals of the conflict level not yet resolved
    int p = -1;
    std::size_t index = trail_.size();
    const int current = static_cast<int>(trail_lim_.size());
    std::vector<int> antecedent;
    int reason = conflict;
    for (;;) {
        antecedent.clear();
        if (reason >= 0) {
            if (arena_[at(reason) + 1] == learnt_clause)
                bump_clause(reason);
            const int *l = arena_.data() + reason + header;
            for (int k = 0; k < arena_[at(reason)]; ++k)
                if (l[k] != p)
                    antecedent.push_back(l[k]);
        } else if (reason == -2 && p < 0) {
            antecedent.assign(conflict_binary_, conflict_binary_ + 2);
        } else {
            antecedent.push_back(-2 - reason); // a binary clause's false other literal
        }
        for (int q : antecedent) {
            const int v = q >> 1;
            if (seen_[at(v)] || level_[at(v)] == 0)
                continue;
            seen_[at(v)] = 1;
            bump(v);
            if (level_[at(v)] >= current)
                ++open;
            else
                learnt.push_back(q);
        }
        while (!seen_[at(trail_[--index] >> 1)]) {
        }
        p = trail_[index];
        seen_[at(p >> 1)] = 0;
        reason = reason_[at(p >> 1)];
        if (--open == 0)
            break;
    }
    learnt[0] = p ^ 1;
    minimize(learnt);
    backjump = 0;
    for (std::size_t k = 1; k < learnt.size(); ++k) {
        if (level_[at(learnt[k] >> 1)] > backjump) {
            backjump = level_[at(learnt[k] >> 1)];
            std::swap(learnt[1], learnt[k]);
        }
    }
    var_inc_ /= var_decay;
    clause_inc_ /= clause_decay;
}

// The false literals of v's reason other than v's own: the literals whose
// falsity forced v. v must have a reason (a clause, or a binary clause).
void clause_search::reason_literals(int v, std::vector<int> &out) const
{
    out.clear();
    const int reason = reason_[at(v)];
    if (reason >= 0) {
        const int *l = arena_.data() + reason + header;
        for (int k = 1; k < arena_[at(reason)]; ++k)
            out.push_back(l[k]);
    } else {
        out.push_back(-2 - reason);
    }
}

// Drops from a learnt clause the literals implied by the others
// (Sorensson and Biere, "Minimizing learned clauses", SAT 2009: a literal
// is redundant when every path of reasons from it ends in literals of the
// clause or of level 0). Shorter clauses propagate sooner and cost less to
// visit: on the PACE graphs of 3-SAT formulas the clauses learnt were
// about a third shorter. On entry seen_ marks the variables of
// learnt[1..]; on return no variable is marked.
void clause_search::minimize(std::vector<int> &learnt)
{
    unsigned levels = 0; // a bit per level (mod 32) of the clause's literals
    for (std::size_t k = 1; k < learnt.size(); ++k)
        levels |= 1u << (level_[at(learnt[k] >> 1)] & 31);
    cleared_.clear();
    kept_.assign(1, learnt[0]);
    for (std::size_t k = 1; k < learnt.size(); ++k) {
        const int v = learnt[k] >> 1;
        if (reason_[at(v)] == -1 || !redundant(v, levels))
            kept_.push_back(learnt[k]);
    }
    for (std::size_t k = 1; k < learnt.size(); ++k)
        seen_[at(learnt[k] >> 1)] = 0;
    for (int v : cleared_)
        seen_[at(v)] = 0;
    learnt.swap(kept_);
}

// Whether v (marked, with a reason) is implied by the marked literals and
// those of level 0. Variables shown redundant stay marked, and are listed
// in cleared_ for minimize to unmark; a failed search unmarks what it
// marked. levels prunes early: a literal of a level the clause has no
// literal of can't be implied by it.
bool clause_search::redundant(int v, unsigned levels)
{
    stack_.assign(1, v);
    const std::size_t top = cleared_.size();
    while (!stack_.empty()) {
        const int x = stack_.back();
        stack_.pop_back();
        reason_literals(x, antecedent_);
        for (int q : antecedent_) {
            const int u = q >> 1;
            if (seen_[at(u)] || level_[at(u)] == 0)
                continue;
            if (reason_[at(u)] == -1 || (levels & (1u << (level_[at(u)] & 31))) == 0) {
                for (std::size_t i = top; i < cleared_.size(); ++i)
                    seen_[at(cleared_[i])] = 0;
                cleared_.resize(top);
                return false;
            }
            seen_[at(u)] = 1;
            stack_.push_back(u);
            cleared_.push_back(u);
        }
    }
    return true;
}
