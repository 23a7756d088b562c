// Finding the cover a walk by clauses runs on (cover_walk.h): cliques grown
// around the witness's members by chains of moves, or a partition into
// cliques that the size search or the tie-break found, taken as it stands
// when it fits the witness. Kept apart from the walk itself (cover_walk.cpp).
#include "cover_walk.h"

#include <algorithm>
#include <utility>

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Depths of the exchange chains tried for a vertex no clique takes as it
// stands (iterative deepening: most need none or one exchange; the SAT
// graphs' last few needed up to six).
constexpr int max_chain = 6;

} // namespace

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

// The component's cliques, from base on, as they start: a clique of one
// around each witness vertex (model_), no clique for the rest.
void cover_walk::witness_cliques(std::size_t base)
{
    for (std::size_t i = base; i < ids_.size(); ++i) {
        const bool w = model_[i] != 0;
        owner_[i] = w ? static_cast<int>(i) : -1;
        group_[i].assign(w ? 1 : 0, static_cast<int>(i));
    }
}

// Makes clique_of's classes the component's cover (partition_unmet() said
// they fit): each named by its witness vertex, or by its first member when
// the witness misses it. owner_ and group_ are as witness_cliques() left them.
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
        model_.push_back(in_witness[at(v)] != 0 ? 1 : 0);
    }
    owner_.resize(ids_.size());
    group_.resize(ids_.size());
    witness_cliques(base);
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
        witness_cliques(base);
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
