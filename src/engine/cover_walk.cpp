// The walk by clauses itself (cover_walk.h): its clauses and searches, the
// windows, the exchange chains and the decisions. The cover it runs on is
// found in cover_walk_cover.cpp.
#include "cover_walk.h"

#include <algorithm>
#include <utility>

#include "cover_sat.h"

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }

// The adjacency tests one question's exchanges may spend before the clause
// search answers it instead.
constexpr long long exchange_work_limit = 512;

// A window (open_window) freezes the next n / window_parts undecided
// vertices (at least the walk's window) and may write elimination_work
// literals of resolvents per literal of its clauses.
constexpr int window_parts = 8;
constexpr long long elimination_work = 32;
} // namespace

cover_walk::cover_walk(const csr_graph &g, int exchanges, int window, long long plain_conflicts, int unmet)
    : g_(g), local_(at(g.size), -1), unmet_(unmet), exchanges_(exchanges), window_min_(window),
      plain_conflicts_(plain_conflicts)
{}

void cover_walk::start()
{
    const int n = static_cast<int>(ids_.size());
    clauses_.clear();
    int pair[2];
    for (int u = 0; u < n; ++u)
        for (const int *x = g_.begin(ids_[at(u)]); x != g_.end(ids_[at(u)]); ++x) {
            const int w = local_[at(*x)];
            if (w > u) {
                pair[0] = clause_search::literal(u, false);
                pair[1] = clause_search::literal(w, false);
                clauses_.add(pair, 2);
            }
        }
    add_clique_clauses();
    by_number_.resize(at(n));
    for (int u = 0; u < n; ++u)
        by_number_[at(u)] = u;
    std::sort(by_number_.begin(), by_number_.end(), [&](int a, int b) { return ids_[at(a)] < ids_[at(b)]; });
    next_ = 0;
    window_.reset();
    std::vector<move>().swap(moves_);
    decided_.assign(at(n), -1);
    set_up_search();
}

// Each clique's clause "one of its members is in", and for a component
// whose cover has cliques unmet, each clique's excuse in its clause and the
// counter keeping at most that many excuses true; their variables follow
// the local vertices', and model_ gets their values from the witness.
void cover_walk::add_clique_clauses()
{
    variables_ = static_cast<int>(ids_.size());
    std::vector<int> clause;
    for (component &part : components_) {
        int cliques = 0;
        for (int w = part.begin; w < part.end; ++w)
            cliques += owner_[at(w)] == w;
        if (part.unmet > 0) {
            part.excuse = variables_;
            variables_ += cliques + cliques * part.unmet;
            model_.resize(at(variables_), 0);
        }
        int c = 0;
        for (int w = part.begin; w < part.end; ++w) {
            if (owner_[at(w)] != w)
                continue;
            clause.clear();
            bool met = false;
            for (int x : group_[at(w)]) {
                clause.push_back(clause_search::literal(x, true));
                met = met || model_[at(x)] != 0;
            }
            if (part.unmet > 0) {
                clause.push_back(clause_search::literal(part.excuse + c, true));
                model_[at(part.excuse + c)] = met ? 0 : 1;
                ++c;
            }
            clauses_.add(clause.data(), static_cast<int>(clause.size()));
        }
        if (part.unmet == 0)
            continue;
        const int counter = part.excuse + cliques;
        append_at_most(clauses_, part.excuse, cliques, part.unmet, counter);
        int excused = 0;
        for (c = 0; c < cliques; ++c) {
            excused += model_[at(part.excuse + c)];
            for (int j = 0; j < part.unmet; ++j)
                model_[at(counter + c * part.unmet + j)] = excused > j ? 1 : 0;
        }
    }
}

// The clause search over the whole walk, from its clauses and every
// decision so far, phases from the current set.
void cover_walk::set_up_search()
{
    const int n = static_cast<int>(ids_.size());
    search_ = std::make_unique<clause_search>(variables_);
    for (int c = 0; c < clauses_.size(); ++c)
        search_->add_clause(clauses_.begin(c), clauses_.length(c));
    for (int u = 0; u < n; ++u)
        if (decided_[at(u)] >= 0) {
            const int unit = clause_search::literal(u, decided_[at(u)] == 1);
            search_->add_clause(&unit, 1);
        }
    for (int x = 0; x < variables_; ++x)
        search_->set_phase(x, model_[at(x)] != 0);
}

// A new window from local l on: the clauses with every decision so far as
// a unit, the next undecided vertices in the order they will be decided
// (l first) frozen, the rest eliminated where the limits allow. Measured
// on the first classes of the PACE graphs of 3-SAT formulas (mis_bench,
// two threads, whole colouring): vc-exact_131 1.7 s against 4.9 s on the
// whole formula, 157 2.6 s against 10.5, 175 2.2 against 4.2; the first
// window of vc-exact_193 keeps 881 of 7,030 variables.
void cover_walk::open_window(int l)
{
    const int n = static_cast<int>(ids_.size());
    window_.reset();
    // While a window is open its search answers every question it covers,
    // and the walk's own is set up again after it: the two at once held
    // more than the program's memory bound on vc-exact_161 (138,141 nodes).
    search_.reset();
    std::vector<int> units;
    for (int u = 0; u < n; ++u)
        if (decided_[at(u)] >= 0)
            units.push_back(clause_search::literal(u, decided_[at(u)] == 1));
    std::vector<unsigned char> frozen(at(variables_), 0);
    const int width = std::max(window_min_, n / window_parts);
    while (next_ < by_number_.size() && by_number_[next_] != l)
        ++next_;
    int taken = 0;
    for (std::size_t i = next_; i < by_number_.size() && taken < width; ++i)
        if (decided_[at(by_number_[i])] < 0) {
            frozen[at(by_number_[i])] = 1;
            ++taken;
        }
    const long long literals = static_cast<long long>(clauses_.lits.size() + units.size());
    window_ =
        std::make_unique<eliminated_formula>(variables_, clauses_, units, frozen, model_, elimination_work * literals);
}
void cover_walk::flip(int l)
{
    model_[at(l)] ^= 1;
    flips_.push_back(l);
}

// Undoes the flips past the first `to`.
void cover_walk::unflip(std::size_t to)
{
    while (flips_.size() > to) {
        model_[at(flips_.back())] ^= 1;
        flips_.pop_back();
    }
}

// Gives clique (named by its local vertex, with no member in model_) a member whose
// neighbours in model_ (at most two, and none decided in or in a clique this
// chain already filled) leave, and fills their cliques the same way, to
// depth exchanges below this one. On false, model_ is as it was.
//
// Invariant kept: model_ is independent, agrees with every decision, and
// holds exactly one member of each clique but the ones waiting to be filled
// and the component's unmet ones; a fill adds one member, so a chain keeps
// the set's size, and which cliques it meets.
bool cover_walk::fill(int clique, int depth, long long &work)
{
    if (work > exchange_work_limit)
        return false;
    std::vector<int> blockers;
    for (int y : group_[at(clique)]) {
        if (decided_[at(y)] == 0)
            continue;
        blockers.clear();
        bool usable = true;
        const int a = ids_[at(y)];
        for (const int *x = g_.begin(a); x != g_.end(a) && usable; ++x) {
            ++work;
            const int z = local_[at(*x)];
            if (z < 0 || model_[at(z)] == 0)
                continue;
            usable = decided_[at(z)] != 1 && std::find(banned_.begin(), banned_.end(), owner_[at(z)]) == banned_.end();
            blockers.push_back(z);
        }
        if (!usable || blockers.size() > (depth == 0 ? 0u : 2u))
            continue;
        const std::size_t flips = flips_.size();
        const std::size_t banned = banned_.size();
        for (int z : blockers)
            flip(z);
        flip(y);
        banned_.push_back(clique);
        bool filled = true;
        for (std::size_t i = 0; i < blockers.size() && filled; ++i)
            filled = fill(owner_[at(blockers[i])], depth - 1, work);
        if (filled)
            return true;
        unflip(flips);
        banned_.resize(banned);
    }
    return false;
}

// Whether chains of exchanges turn model_ into a maximum set that has local
// l in (or out, by in) and agrees with every decision; the chains grow one
// exchange at a time (most questions need one or two), and give up after a
// few hundred adjacency tests: the clause search then answers. On true
// model_ is that set, else it is unchanged.
bool cover_walk::exchange(int l, bool in)
{
    long long work = 0;
    decided_[at(l)] = in ? 1 : 0;
    bool done = false;
    for (int depth = 0; depth <= exchanges_ && !done && work <= exchange_work_limit; ++depth) {
        flips_.clear();
        banned_.clear();
        done = true;
        flip(l);
        if (in) {
            // l's neighbours in the set leave (its clique's member among
            // them), and every clique but l's needs a member again.
            std::vector<int> leaving;
            const int a = ids_[at(l)];
            for (const int *x = g_.begin(a); x != g_.end(a); ++x) {
                const int z = local_[at(*x)];
                if (z >= 0 && model_[at(z)] != 0)
                    leaving.push_back(z);
                done = done && (z < 0 || model_[at(z)] == 0 || decided_[at(z)] != 1);
            }
            for (int z : leaving)
                flip(z);
            banned_.push_back(owner_[at(l)]);
            for (std::size_t i = 0; i < leaving.size() && done; ++i)
                if (owner_[at(leaving[i])] != owner_[at(l)])
                    done = fill(owner_[at(leaving[i])], depth, work);
        } else {
            done = fill(owner_[at(l)], depth, work);
        }
        if (!done)
            unflip(0);
    }
    decided_[at(l)] = -1;
    return done;
}

bool cover_walk::decide(int v, bool want_in, cover_walk_stats &stats)
{
    ++stats.decisions;
    const int l = local_[at(v)];
    bool in = want_in;
    if ((model_[at(l)] != 0) != want_in) {
        ++stats.questions;
        if (exchanges_ >= 0 && exchange(l, want_in)) {
            ++stats.questions_yes;
            ++stats.exchanged;
            // The clause searches' next models start from this set.
            if (search_ != nullptr)
                for (int x : flips_)
                    search_->set_phase(x, model_[at(x)] != 0);
            if (window_ != nullptr)
                for (int x : flips_)
                    if (window_->variable_of(x) >= 0)
                        window_->search().set_phase(window_->variable_of(x), model_[at(x)] != 0);
        } else {
            clause_search::result r = clause_search::undecided;
            const bool windowed = window_ != nullptr && window_->variable_of(l) >= 0;
            if (!windowed && plain_conflicts_ > 0) {
                if (search_ == nullptr)
                    set_up_search();
                assumption_.assign(1, clause_search::literal(l, want_in));
                r = search_->solve(assumption_, plain_conflicts_, stats.search);
                if (r == clause_search::satisfiable)
                    for (std::size_t i = 0; i < model_.size(); ++i)
                        model_[i] = search_->value(static_cast<int>(i)) ? 1 : 0;
            }
            if (r == clause_search::undecided) {
                if (!windowed) {
                    open_window(l);
                    ++stats.windows;
                }
                r = clause_search::unsatisfiable;
                if (!window_->contradiction()) {
                    assumption_.assign(1, clause_search::literal(window_->variable_of(l), want_in));
                    r = window_->search().solve(assumption_, -1, stats.search);
                }
                if (r == clause_search::satisfiable)
                    window_->model(model_);
            }
            if (r == clause_search::satisfiable)
                ++stats.questions_yes;
            else
                in = !want_in;
        }
    }
    decided_[at(l)] = in ? 1 : 0;
    if (search_ != nullptr) {
        const int unit = clause_search::literal(l, in);
        search_->add_clause(&unit, 1);
    }
    // A window that eliminated l can't hold the decision: once the walk is
    // past it, a hard question opens another.
    if (window_ != nullptr && window_->variable_of(l) >= 0) {
        const int unit = clause_search::literal(window_->variable_of(l), in);
        window_->search().add_clause(&unit, 1);
    } else {
        window_.reset();
    }
    return in;
}
