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
    eliminator(int variables, const std::vector<std::vector<int>> &clauses, const std::vector<unsigned char> &frozen)
        : n_(variables), occurs_(2 * at(variables)), mark_(2 * at(variables), 0), gone_(at(variables), 0)
    {
        for (const auto &c : clauses)
            add(c);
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

    // The live clauses over the variables not eliminated, renumbered
    // 0..k-1 (k returned), and the maps between new numbers and old (the
    // frozen variables are all kept, in any clause or none).
    int remaining(std::vector<std::vector<int>> &out, std::vector<int> &old_of, std::vector<int> &new_of) const
    {
        new_of.assign(at(n_), -1);
        old_of.clear();
        out.clear();
        for (int v = 0; v < n_; ++v)
            if (gone_[at(v)] == 2) {
                new_of[at(v)] = static_cast<int>(old_of.size());
                old_of.push_back(v);
            }
        for (std::size_t c = 0; c < clauses_.size(); ++c) {
            if (dead_[c])
                continue;
            std::vector<int> renumbered;
            for (int lit : clauses_[c]) {
                int &v = new_of[at(lit >> 1)];
                if (v < 0) {
                    v = static_cast<int>(old_of.size());
                    old_of.push_back(lit >> 1);
                }
                renumbered.push_back(2 * v + (lit & 1));
            }
            out.push_back(std::move(renumbered));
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
            for (std::size_t c = first; c < last && !value; ++c) {
                bool others = false; // another literal of the clause holds
                for (int lit : saved_[c])
                    if (lit >> 1 != x)
                        others = others || (model[at(lit >> 1)] != 0) == ((lit & 1) == 0);
                value = !others;
            }
            model[at(x)] = value ? 1 : 0;
        }
    }

private:
    struct elimination {
        int variable;
        std::size_t first, last; // its clauses that hold it true, in saved_
    };

    void add(std::vector<int> clause)
    {
        const int c = static_cast<int>(clauses_.size());
        for (int lit : clause)
            occurs_[at(lit)].push_back(c);
        clauses_.push_back(std::move(clause));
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
    bool resolve(const std::vector<int> &p, const std::vector<int> &q, int x, std::vector<int> &out)
    {
        out.clear();
        for (int lit : p)
            if (lit >> 1 != x) {
                mark_[at(lit)] = 1;
                out.push_back(lit);
            }
        bool tautology = false;
        for (int lit : q) {
            if (lit >> 1 == x || mark_[at(lit)])
                continue;
            if (mark_[at(lit ^ 1)]) {
                tautology = true;
                break;
            }
            out.push_back(lit);
        }
        for (int lit : p)
            mark_[at(lit)] = 0;
        return !tautology;
    }

    // 1 when x was eliminated, 0 when the limits kept it, -1 when an empty
    // resolvent shows the formula unsatisfiable.
    int try_eliminate(int x, long long &work)
    {
        if (static_cast<long long>(live(2 * x)) * live(2 * x + 1) > max_pairs)
            return 0;
        const std::vector<int> pos = occurs_[at(2 * x)], neg = occurs_[at(2 * x + 1)];
        std::vector<std::vector<int>> resolvents;
        std::vector<int> r;
        const std::size_t budget = pos.size() + neg.size();
        for (int p : pos)
            for (int q : neg) {
                work += static_cast<long long>(clauses_[at(p)].size() + clauses_[at(q)].size());
                if (!resolve(clauses_[at(p)], clauses_[at(q)], x, r))
                    continue;
                if (r.size() > max_resolvent || resolvents.size() == budget)
                    return 0;
                resolvents.push_back(r);
            }
        for (const auto &res : resolvents)
            if (res.empty())
                return -1;
        const std::size_t first = saved_.size();
        for (int p : pos)
            saved_.push_back(clauses_[at(p)]);
        record_.push_back({x, first, saved_.size()});
        for (int c : pos)
            dead_[at(c)] = 1;
        for (int c : neg)
            dead_[at(c)] = 1;
        gone_[at(x)] = 1;
        for (auto &res : resolvents)
            add(std::move(res));
        return 1;
    }

    int n_;
    std::vector<std::vector<int>> clauses_;
    std::vector<unsigned char> dead_;
    std::vector<std::vector<int>> occurs_; // per literal: clauses holding it (some dead)
    std::vector<unsigned char> mark_;      // per literal, resolve's scratch
    std::vector<unsigned char> gone_;      // per variable: 1 eliminated, 2 frozen, 0 neither
    std::vector<std::vector<int>> saved_;
    std::vector<elimination> record_;
};

eliminated_formula::eliminated_formula(int variables, const std::vector<std::vector<int>> &clauses,
                                       const std::vector<unsigned char> &frozen,
                                       const std::vector<unsigned char> &phase, long long work_limit)
    : eliminator_(std::make_unique<eliminator>(variables, clauses, frozen))
{
    contradiction_ = !eliminator_->run(work_limit);
    std::vector<std::vector<int>> rest;
    if (!contradiction_)
        eliminator_->remaining(rest, old_of_, new_of_);
    search_ = std::make_unique<clause_search>(left());
    for (const auto &c : rest)
        contradiction_ = !search_->add_clause(c.data(), static_cast<int>(c.size())) || contradiction_;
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

clause_search::result solve_after_elimination(int variables, const std::vector<std::vector<int>> &clauses,
                                              const std::vector<unsigned char> &phase, long long work_limit,
                                              long long conflict_limit, std::vector<unsigned char> &model,
                                              clause_search_stats &stats)
{
    eliminated_formula f(variables, clauses, {}, phase, work_limit);
    if (f.contradiction())
        return clause_search::unsatisfiable;
    const clause_search::result r = f.search().solve({}, conflict_limit, stats);
    if (r == clause_search::satisfiable)
        f.model(model);
    return r;
}
