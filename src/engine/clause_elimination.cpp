#include "clause_elimination.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// A variable is eliminated only when each side holds at most this many
// pairs of clauses to resolve, and no resolvent is longer than
// max_resolvent: past these, elimination rarely keeps the formula small
// and costs more than it saves (the limits of SatELite's kind).
constexpr long long max_pairs = 400;
constexpr std::size_t max_resolvent = 24;

// Rounds over the variables: a round after one that eliminated nothing
// would eliminate nothing either.
constexpr int max_rounds = 8;

} // namespace

class eliminated_formula::eliminator {
public:
    eliminator(int variables, const clause_list &clauses, const std::vector<int> &units,
               const std::vector<unsigned char> &frozen)
        : n_(variables), occurs_(2 * at(variables)), mark_(2 * at(variables), 0), gone_(at(variables), 0)
    {
        for (int c = 0; c < clauses.size(); ++c)
            add(clauses.begin(c), clauses.length(c));
        for (int lit : units)
            add(&lit, 1);
        if (!frozen.empty())
            for (int v = 0; v < n_; ++v)
                gone_[at(v)] = frozen[at(v)] != 0 ? 2 : 0; // 2: kept, never eliminated
    }

    // Eliminates what the limits allow; false once the formula is shown
    // unsatisfiable (an empty resolvent).
    bool run(long long work_limit)
    {
        long long work = 0;
        for (int round = 0; round < max_rounds; ++round) {
            std::vector<std::pair<long long, int>> order;
            for (int x = 0; x < n_; ++x)
                if (gone_[at(x)] == 0)
                    order.emplace_back(static_cast<long long>(live(2 * x)) * live(2 * x + 1), x);
            std::sort(order.begin(), order.end());
            bool changed = false;
            for (const auto &[cost, x] : order) {
                if (cost > max_pairs)
                    break; // the rest cost more still
                const int result = try_eliminate(x, work);
                if (result < 0)
                    return false;
                changed = changed || result > 0;
                if (work > work_limit)
                    return true;
            }
            if (!changed)
                break;
        }
        return true;
    }

    // Adds the live clauses to `search`, over the variables not eliminated
    // renumbered 0..k-1 (the frozen ones first, in order, whether in a
    // clause or not), and sets the maps between new numbers and old; then
    // lets go of everything but what extend() needs. Returns false when the
    // search finds the clauses contradictory.
    bool hand_over(clause_search &search, const std::vector<int> &new_of)
    {
        bool consistent = true;
        std::vector<int> renumbered;
        for (int c = 0; c < clauses_.size(); ++c) {
            if (dead_[at(c)])
                continue;
            renumbered.clear();
            for (const int *l = clauses_.begin(c); l != clauses_.end(c); ++l)
                renumbered.push_back(2 * new_of[at(*l >> 1)] + (*l & 1));
            consistent = search.add_clause(renumbered.data(), static_cast<int>(renumbered.size())) && consistent;
        }
        clauses_ = clause_list();
        std::vector<unsigned char>().swap(dead_);
        std::vector<std::vector<int>>().swap(occurs_);
        std::vector<unsigned char>().swap(mark_);
        return consistent;
    }

    // The numbering hand_over uses: the frozen variables, then the others
    // in live clauses in order of first appearance. Returns how many.
    int number(std::vector<int> &old_of, std::vector<int> &new_of) const
    {
        new_of.assign(at(n_), -1);
        old_of.clear();
        for (int v = 0; v < n_; ++v)
            if (gone_[at(v)] == 2) {
                new_of[at(v)] = static_cast<int>(old_of.size());
                old_of.push_back(v);
            }
        for (int c = 0; c < clauses_.size(); ++c)
            if (!dead_[at(c)])
                for (const int *l = clauses_.begin(c); l != clauses_.end(c); ++l) {
                    int &v = new_of[at(*l >> 1)];
                    if (v < 0) {
                        v = static_cast<int>(old_of.size());
                        old_of.push_back(*l >> 1);
                    }
                }
        return static_cast<int>(old_of.size());
    }

    // Gives the eliminated variables values, last eliminated first, from a
    // model of the remaining clauses (model[v] for every variable, the
    // eliminated ones' ignored).
    void extend(std::vector<unsigned char> &model) const
    {
        for (std::size_t k = record_.size(); k-- > 0;) {
            const auto &[x, first, last] = record_[k];
            bool value = false;
            for (int c = first; c < last && !value; ++c) {
                bool others = false; // another literal of the clause holds
                for (const int *l = saved_.begin(c); l != saved_.end(c); ++l)
                    if (*l >> 1 != x)
                        others = others || (model[at(*l >> 1)] != 0) == ((*l & 1) == 0);
                value = !others;
            }
            model[at(x)] = value ? 1 : 0;
        }
    }

private:
    struct elimination {
        int variable;
        int first, last; // its clauses that hold it true, in saved_
    };

    void add(const int *literals, int count)
    {
        const int c = clauses_.size();
        for (int i = 0; i < count; ++i)
            occurs_[at(literals[i])].push_back(c);
        clauses_.add(literals, count);
        dead_.push_back(0);
    }

    // The clauses holding lit that are still live (dropping the dead from
    // its list); their number.
    int live(int lit)
    {
        std::vector<int> &list = occurs_[at(lit)];
        std::size_t keep = 0;
        for (int c : list)
            if (!dead_[at(c)])
                list[keep++] = c;
        list.resize(keep);
        return static_cast<int>(keep);
    }

    // The resolvent of clauses p (holding x) and q (holding not-x) on x, in
    // out; false when it is a tautology.
    bool resolve(int p, int q, int x, std::vector<int> &out)
    {
        out.clear();
        for (const int *l = clauses_.begin(p); l != clauses_.end(p); ++l)
            if (*l >> 1 != x) {
                mark_[at(*l)] = 1;
                out.push_back(*l);
            }
        bool tautology = false;
        for (const int *l = clauses_.begin(q); l != clauses_.end(q); ++l) {
            if (*l >> 1 == x || mark_[at(*l)])
                continue;
            if (mark_[at(*l ^ 1)]) {
                tautology = true;
                break;
            }
            out.push_back(*l);
        }
        for (const int *l = clauses_.begin(p); l != clauses_.end(p); ++l)
            mark_[at(*l)] = 0;
        return !tautology;
    }

    // 1 when x was eliminated, 0 when the limits kept it, -1 when an empty
    // resolvent shows the formula unsatisfiable.
    int try_eliminate(int x, long long &work)
    {
        if (static_cast<long long>(live(2 * x)) * live(2 * x + 1) > max_pairs)
            return 0;
        pos_ = occurs_[at(2 * x)];
        neg_ = occurs_[at(2 * x + 1)];
        resolvents_.clear();
        std::vector<int> &r = resolvent_;
        const int budget = static_cast<int>(pos_.size() + neg_.size());
        for (int p : pos_)
            for (int q : neg_) {
                work += static_cast<long long>(clauses_.length(p)) + clauses_.length(q);
                if (!resolve(p, q, x, r))
                    continue;
                if (r.size() > max_resolvent || resolvents_.size() == budget)
                    return 0;
                if (r.empty())
                    return -1;
                resolvents_.add(r.data(), static_cast<int>(r.size()));
            }
        const int first = saved_.size();
        for (int p : pos_)
            saved_.add(clauses_.begin(p), clauses_.length(p));
        record_.push_back({x, first, saved_.size()});
        for (int c : pos_)
            dead_[at(c)] = 1;
        for (int c : neg_)
            dead_[at(c)] = 1;
        gone_[at(x)] = 1;
        for (int c = 0; c < resolvents_.size(); ++c)
            add(resolvents_.begin(c), resolvents_.length(c));
        return 1;
    }

    int n_;
    clause_list clauses_;
    std::vector<unsigned char> dead_;
    std::vector<std::vector<int>> occurs_; // per literal: clauses holding it (some dead)
    std::vector<unsigned char> mark_;      // per literal, resolve's scratch
    std::vector<unsigned char> gone_;      // per variable: 1 eliminated, 2 frozen, 0 neither
    clause_list saved_;
    std::vector<elimination> record_;
    std::vector<int> pos_, neg_, resolvent_; // try_eliminate's scratch
    clause_list resolvents_;
};

eliminated_formula::eliminated_formula(int variables, const clause_list &clauses, const std::vector<int> &units,
                                       const std::vector<unsigned char> &frozen,
                                       const std::vector<unsigned char> &phase, long long work_limit)
    : eliminator_(std::make_unique<eliminator>(variables, clauses, units, frozen))
{
    contradiction_ = !eliminator_->run(work_limit);
    search_ = std::make_unique<clause_search>(eliminator_->number(old_of_, new_of_));
    if (!contradiction_)
        contradiction_ = !eliminator_->hand_over(*search_, new_of_);
    if (!phase.empty())
        for (int v = 0; v < left(); ++v)
            search_->set_phase(v, phase[at(old_of_[at(v)])] != 0);
}

eliminated_formula::~eliminated_formula() = default;

void eliminated_formula::model(std::vector<unsigned char> &out) const
{
    out.assign(new_of_.size(), 0);
    for (int v = 0; v < left(); ++v)
        out[at(old_of_[at(v)])] = search_->value(v) ? 1 : 0;
    eliminator_->extend(out);
}

clause_search::result solve_after_elimination(int variables, const clause_list &clauses,
                                              const std::vector<unsigned char> &phase, long long work_limit,
                                              long long conflict_limit, std::vector<unsigned char> &model,
                                              clause_search_stats &stats)
{
    eliminated_formula f(variables, clauses, {}, {}, phase, work_limit);
    if (f.contradiction())
        return clause_search::unsatisfiable;
    const clause_search::result r = f.search().solve({}, conflict_limit, stats);
    if (r == clause_search::satisfiable)
        f.model(model);
    return r;
}
