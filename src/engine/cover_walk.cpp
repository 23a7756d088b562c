#include "cover_walk.h"

#include <algorithm>
#include <utility>

#include "cover_sat.h"

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Depths of the exchange chains tried for a vertex no clique takes as it
// stands (iterative deepening: most need none or one exchange; the SAT
// graphs' last few needed up to six).
constexpr int max_chain = 6;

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

// Whether local u can join the clique around local witness vertex w:
// adjacent to every member.
bool cover_walk::fits(int u, int w, long long &work) const
{
    const int a = ids_[at(u)];
    for (int x : group_[at(w)]) {
        ++work;
        const int b = ids_[at(x)];
        if (!std::binary_search(g_.begin(a), g_.end(a), b))
            return false;
    }
    return true;
}

void cover_walk::apply(int clique, int out, int in)
{
    std::vector<int> &members = group_[at(clique)];
    if (out >= 0) {
        members.erase(std::find(members.begin(), members.end(), out));
        owner_[at(out)] = -1;
    }
    if (in >= 0) {
        members.push_back(in);
        owner_[at(in)] = clique;
    }
    moves_.push_back({clique, out, in});
}

void cover_walk::rollback(std::size_t to)
{
    while (moves_.size() > to) {
        const move m = moves_.back();
        moves_.pop_back();
        std::vector<int> &members = group_[at(m.clique)];
        if (m.in >= 0) {
            members.erase(std::find(members.begin(), members.end(), m.in));
            owner_[at(m.in)] = -1;
        }
        if (m.out >= 0) {
            members.push_back(m.out);
            owner_[at(m.out)] = m.clique;
        }
    }
}

// Puts local u into some witness vertex's clique. Where none takes it as it
// stands, a clique that up to two members keep it out of takes it in their
// place, and they are placed again the same way, to depth exchanges in all;
// banned holds the cliques the chain has already changed. On false
// everything is as it was.
bool cover_walk::place(int u, int depth, long long &work, std::vector<int> &banned)
{
    const int a = ids_[at(u)];
    const auto usable = [&](int x) {
        const int w = local_[at(x)];
        return w >= 0 && owner_[at(w)] == w && std::find(banned.begin(), banned.end(), w) == banned.end();
    };
    for (const int *x = g_.begin(a); x != g_.end(a); ++x)
        if (usable(*x) && fits(u, local_[at(*x)], work)) {
            apply(local_[at(*x)], -1, u);
            return true;
        }
    if (depth == 0)
        return false;
    std::vector<int> blockers;
    for (const int *x = g_.begin(a); x != g_.end(a); ++x) {
        if (!usable(*x))
            continue;
        const int w = local_[at(*x)];
        blockers.clear();
        for (int y : group_[at(w)]) {
            ++work;
            if (!std::binary_search(g_.begin(a), g_.end(a), ids_[at(y)]))
                blockers.push_back(y);
        }
        if (blockers.size() > 2)
            continue;
        const std::size_t mark = moves_.size();
        for (int b : blockers)
            apply(w, b, -1);
        apply(w, -1, u);
        banned.push_back(w);
        bool placed = true;
        for (int b : blockers)
            placed = placed && place(b, depth - 1, work, banned);
        banned.pop_back();
        if (placed)
            return true;
        rollback(mark);
    }
    return false;
}

// How many classes of clique_of (per vertex of g, -1 for none) meet the
// component, just added from base on, without a witness vertex, when the
// classes partition it with at most one witness vertex each; else -1. The
// caller vouches that each class is a clique (cover_sat.h's partition).
int cover_walk::partition_unmet(std::size_t base, const std::vector<int> &clique_of)
{
    // owner_of_[c]: the local witness vertex of clique c, -2 none yet; -1
    // (every entry between calls) for a clique not met.
    std::vector<int> &owner_of = owner_of_;
    std::vector<int> met;
    bool fits = true;
    for (std::size_t i = base; i < ids_.size() && fits; ++i) {
        const int c = clique_of[at(ids_[i])];
        if (c < 0) {
            fits = false;
            break;
        }
        if (at(c) >= owner_of.size())
            owner_of.resize(at(c) + 1, -1);
        if (owner_of[at(c)] == -1) {
            owner_of[at(c)] = -2;
            met.push_back(c);
        }
        if (model_[i] != 0) {
            fits = owner_of[at(c)] == -2; // else two witness vertices in one clique
            owner_of[at(c)] = static_cast<int>(i);
        }
    }
    int unmet = 0;
    for (int c : met) {
        unmet += owner_of[at(c)] == -2;
        owner_of[at(c)] = -1;
    }
    return fits ? unmet : -1;
}

// Makes clique_of's classes the component's cover (partition_unmet() said
// they fit): each named by its witness vertex, or by its first member when
// the witness misses it. owner_ and group_ are as try_add() set them up.
void cover_walk::take_partition(std::size_t base, const std::vector<int> &clique_of)
{
    std::vector<int> &owner_of = owner_of_; // as partition_unmet()'s, -1 between calls
    for (std::size_t i = base; i < ids_.size(); ++i)
        if (model_[i] != 0)
            owner_of[at(clique_of[at(ids_[i])])] = static_cast<int>(i);
    for (std::size_t i = base; i < ids_.size(); ++i) {
        int &w = owner_of[at(clique_of[at(ids_[i])])];
        if (w < 0) {
            w = static_cast<int>(i);
            group_[i].push_back(w);
        }
        owner_[i] = w;
        if (static_cast<int>(i) != w)
            group_[at(w)].push_back(static_cast<int>(i));
    }
    for (std::size_t i = base; i < ids_.size(); ++i)
        owner_of[at(clique_of[at(ids_[i])])] = -1;
}

bool cover_walk::try_add(const std::vector<int> &component, const std::vector<unsigned char> &in_witness,
                         long long work_limit, const std::vector<int> *clique_of)
{
    const std::size_t base = ids_.size();
    for (int v : component) {
        local_[at(v)] = static_cast<int>(ids_.size());
        ids_.push_back(v);
        const bool w = in_witness[at(v)] != 0;
        owner_.push_back(w ? static_cast<int>(ids_.size()) - 1 : -1);
        group_.emplace_back();
        if (w)
            group_.back().push_back(static_cast<int>(ids_.size()) - 1);
        model_.push_back(w ? 1 : 0);
    }
    const int end = static_cast<int>(ids_.size());
    const int unmet = clique_of == nullptr ? -1 : partition_unmet(base, *clique_of);
    if (unmet == 0) {
        take_partition(base, *clique_of);
        components_.push_back({static_cast<int>(base), end, 0, -1});
        return true;
    }
    // The vertices with fewest witness neighbours first: they have the
    // fewest cliques to go to.
    std::vector<std::pair<int, int>> order;
    for (std::size_t i = base; i < ids_.size(); ++i) {
        if (owner_[i] >= 0)
            continue;
        int choices = 0;
        for (const int *x = g_.begin(ids_[i]); x != g_.end(ids_[i]); ++x)
            choices += local_[at(*x)] >= 0 && model_[at(local_[at(*x)])];
        order.emplace_back(choices, static_cast<int>(i));
    }
    std::sort(order.begin(), order.end());
    long long work = 0;
    std::vector<int> banned;
    for (int depth = 0; depth <= max_chain && work <= work_limit; ++depth) {
        bool placed_all = true;
        for (const auto &entry : order) {
            if (owner_[at(entry.second)] >= 0)
                continue;
            banned.clear();
            moves_.clear();
            placed_all = place(entry.second, depth, work, banned) && placed_all;
            if (work > work_limit)
                break;
        }
        if (placed_all)
            break;
    }
    bool all = true;
    for (const auto &entry : order)
        all = all && owner_[at(entry.second)] >= 0;
    if (all) {
        components_.push_back({static_cast<int>(base), end, 0, -1});
        return true;
    }
    // No cover around the witness: the partition with a few cliques unmet,
    // from the witness's cliques as they were before the search above.
    if (unmet > 0 && unmet <= unmet_) {
        for (std::size_t i = base; i < ids_.size(); ++i) {
            const bool w = model_[i] != 0;
            owner_[i] = w ? static_cast<int>(i) : -1;
            group_[i].assign(w ? 1 : 0, static_cast<int>(i));
        }
        take_partition(base, *clique_of);
        components_.push_back({static_cast<int>(base), end, unmet, -1});
        return true;
    }
    for (std::size_t i = base; i < ids_.size(); ++i)
        local_[at(ids_[i])] = -1;
    ids_.resize(base);
    owner_.resize(base);
    group_.resize(base);
    model_.resize(base);
    return false;
}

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
    add_unmet_clauses();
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
void cover_walk::add_unmet_clauses()
{
    variables_ = static_cast<int>(ids_.size());
    model_.resize(ids_.size());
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
