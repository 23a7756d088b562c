#include "fractional_cover.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "odd_cycles.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// With a size to get below, each step is Polyak's: the length that would
// bring f's linear model to that size less a slack (the target a little
// past the goal), starting at this one and halved whenever three steps in
// a row find no smaller f. On email-Enron's
// hardest kernel, 200 steps a node: slack 0.5 11.4 s (5,591 nodes), 2
// 10.2 s (5,035), 5 13.9 s, 10 33 s; the diminishing steps below 18.6 s
// (9,657). Without one, the diminishing steps 0.5 / |g| / sqrt(1 + k / 100).
constexpr double polyak_slack = 2.0;

// A bound still more than give_up_gap above the size to beat after
// give_up_step steps, and further above it than the steps left would take
// it at the pace of the steps so far, rarely gets below it: the steps end
// there. Calls that prune reach their target within about 20 steps or sit
// within 2 of it after 10 on the graphs measured; the pace test keeps the
// larger kernels whose bound is still falling fast. Logged over BAY's first
// class (30,352 bounds, 10,522 of them pruning) and email-Enron's third
// (6,160, 2,643 pruning) at 60 steps a node: the rule skips 44 and 23 % of
// the steps' work and would have lost none of the prunes; after 10 steps
// with a gap of 3 alone it would have lost 367 of Enron's; a gap of 5
// after 60 steps, the rule before, never fires at 60 steps a node.
// Measured (15-core VM, side by side): BAY's maximum set 8.2 s against 7.6
// (one thread, 1.3 % more nodes), its first class 57.3 s against 55.1 (two
// threads), Enron's third class 10.4 s against 9.7.
constexpr int give_up_step = 10;
constexpr double give_up_gap = 3.0;

// A memory of weights (cover_weights) holds at most this many entries per
// clique of the latest bound, plus this many.
constexpr std::size_t remembered_per_clique = 4;
constexpr std::size_t remembered_extra = 65536;

// The position of u in v's sorted row, or -1.
long long edge_at(const csr_graph &g, int v, int u)
{
    const int *p = std::lower_bound(g.begin(v), g.end(v), u);
    return p != g.end(v) && *p == u ? p - g.adj.data() : -1;
}

// Cliques covering every edge of g: for each edge not yet covered, the
// clique grown from it by adding, among the common neighbours left, the one
// that covers the most new edges (the first of them on a tie). Members of
// clique k are members[first[k] .. first[k + 1]); it grew from the edge
// {members[first[k]], members[first[k] + 1]}.
void edge_cliques(const csr_graph &g, std::vector<int> &first, std::vector<int> &members)
{
    std::vector<char> covered(g.adj.size(), 0);
    const auto cover = [&](int a, int b) {
        covered[at(static_cast<int>(edge_at(g, a, b)))] = 1;
        covered[at(static_cast<int>(edge_at(g, b, a)))] = 1;
    };
    std::vector<int> clique, candidates, next;
    first.assign(1, 0);
    members.clear();
    for (int v = 0; v < g.size; ++v) {
        for (int i = g.start[at(v)]; i < g.start[at(v) + 1]; ++i) {
            const int u = g.adj[at(i)];
            if (u < v || covered[at(i)])
                continue;
            clique.assign({v, u});
            candidates.clear();
            std::set_intersection(g.begin(v), g.end(v), g.begin(u), g.end(u), std::back_inserter(candidates));
            while (!candidates.empty()) {
                int pick = -1, most = -1;
                for (int w : candidates) {
                    int fresh = 0;
                    for (int x : clique)
                        fresh += covered[at(static_cast<int>(edge_at(g, w, x)))] == 0;
                    if (fresh > most) {
                        most = fresh;
                        pick = w;
                    }
                }
                clique.push_back(pick);
                next.clear();
                for (int w : candidates)
                    if (w != pick && edge_at(g, pick, w) >= 0)
                        next.push_back(w);
                candidates.swap(next);
            }
            for (std::size_t a = 0; a < clique.size(); ++a)
                for (std::size_t b = a + 1; b < clique.size(); ++b)
                    cover(clique[a], clique[b]);
            members.insert(members.end(), clique.begin(), clique.end());
            first.push_back(static_cast<int>(members.size()));
        }
    }
}

// The key of the edge {a, b} in a cover_weights.
std::uint64_t edge_key(int a, int b)
{
    const auto lo = static_cast<std::uint64_t>(std::min(a, b)), hi = static_cast<std::uint64_t>(std::max(a, b));
    return lo << 32 | hi;
}

// The key of an odd cycle in a cover_weights, by its members' names in
// their listed order: the top bit set keeps it apart from every edge key.
std::uint64_t cycle_key(const int *member, const int *end, const std::vector<int> &name)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (; member != end; ++member) {
        h ^= static_cast<std::uint64_t>(name[at(*member)]);
        h *= 0x100000001b3ULL;
    }
    return h | std::uint64_t{1} << 63;
}

// The family of sets the cover is made of: set k's members are
// members[first[k] .. first[k + 1]), and it takes at most capacity[k]
// members of an independent set.
struct set_family {
    const std::vector<int> &first;
    const std::vector<int> &members;
    const std::vector<double> &capacity;
};

// f at y, the bound itself: each set's weight times its capacity, plus
// 1 - cover for every vertex the sets cover less than once. Leaves in
// cover[v] the weight of the sets holding v.
//
// The sums live in this small function so that they stay in registers: in
// the step loop, whose copies of the weights call the library, g++ kept f
// on the stack, and every addition waited on a store and a load (a quarter
// of BAY's colouring went to this loop). The order of the additions is the
// step loop's, so every bound is the same to the last bit and every search
// the same. Measured side by side (2027-01-03): BAY's maximum set 0.87 of
// the time with the same nodes, its colouring 0.93 (one thread). Keeping
// cover up to date from the sets whose weight changed, instead of summing
// it again, was slower (1.03): nearly every weight changes at each step.
[[gnu::noinline]] double objective(const set_family &family, const std::vector<double> &y, std::vector<double> &cover)
{
    std::fill(cover.begin(), cover.end(), 0.0);
    double f = 0;
    const std::size_t sets = y.size();
    for (std::size_t k = 0; k < sets; ++k) {
        const double w = y[k];
        f += w * family.capacity[k];
        for (int i = family.first[k]; i < family.first[k + 1]; ++i)
            cover[at(family.members[at(i)])] += w;
    }
    for (double c : cover)
        f += std::max(0.0, 1.0 - c);
    return f;
}

// A subgradient of f at y into slope: each set's capacity less its members
// short of cover 1, projected on y >= 0. Returns its squared norm.
[[gnu::noinline]] double subgradient(const set_family &family, const std::vector<double> &y,
                                     const std::vector<double> &cover, std::vector<double> &slope)
{
    double norm = 0;
    const std::size_t sets = y.size();
    for (std::size_t k = 0; k < sets; ++k) {
        int short_of_one = 0;
        for (int i = family.first[k]; i < family.first[k + 1]; ++i)
            short_of_one += cover[at(family.members[at(i)])] < 1.0 - 1e-12;
        double s = family.capacity[k] - short_of_one;
        if (y[k] <= 0 && s > 0)
            s = 0;
        slope[k] = s;
        norm += s * s;
    }
    return norm;
}

// Both forms of fractional_cover_bound: name and memory null for the one
// without a memory.
double cover_bound(const csr_graph &g, int steps, double stop_below, const std::vector<int> *name,
                   cover_weights *memory, int odd_cycles, double end_below)
{
    double best = g.size;
    if (g.size == 0 || steps < 1)
        return best;
    std::vector<int> first, members;
    edge_cliques(g, first, members);
    const std::size_t cliques = first.size() - 1;
    if (odd_cycles >= 5)
        append_odd_cycles(g, odd_cycles, first, members);
    // Sets from cliques on take at most one member of an independent set;
    // the odd cycles after them (|C| - 1) / 2, their capacity.
    const std::size_t sets = first.size() - 1;
    if (memory != nullptr)
        memory->had_cycles = sets > cliques;
    std::vector<double> y(sets), slope(sets), capacity(sets, 1.0), cover(at(g.size));
    std::vector<std::uint64_t> key;
    if (memory != nullptr)
        key.resize(sets);
    for (std::size_t k = 0; k < sets; ++k) {
        const int size = first[k + 1] - first[k];
        // A cycle starts unused: the cliques' start covers every vertex of
        // degree two or more, and the steps bring a cycle in where its
        // members fall short.
        if (k < cliques) {
            y[k] = 1.0 / size;
        } else {
            capacity[k] = (size - 1) / 2;
            y[k] = 0;
        }
        if (memory == nullptr)
            continue;
        key[k] = k < cliques ? edge_key((*name)[at(members[at(first[k])])], (*name)[at(members[at(first[k] + 1)])])
                             : cycle_key(members.data() + first[k], members.data() + first[k + 1], *name);
        const auto known = memory->by_edge.find(key[k]);
        if (known != memory->by_edge.end())
            y[k] = known->second;
    }
    const set_family family{first, members, capacity};
    std::vector<double> best_y;
    double slack = polyak_slack;
    int stalled = 0; // steps since best last fell
    double first_f = 0;
    for (int step = 0; step < steps; ++step) {
        const double f = objective(family, y, cover);
        if (f < best) {
            best = f;
            stalled = 0;
            if (memory != nullptr)
                best_y = y;
        } else if (++stalled == 3) {
            // A target below f's minimum makes the steps circle; a nearer
            // one lets them settle.
            slack /= 2;
            stalled = 0;
        }
        if (best < stop_below || best < end_below)
            break;
        if (step == 0)
            first_f = f;
        if (stop_below > 0 && step == give_up_step && best > stop_below + give_up_gap &&
            best - stop_below > (first_f - best) / give_up_step * (steps - give_up_step))
            break;
        const double norm = subgradient(family, y, cover, slope);
        if (norm == 0)
            break;
        const double length =
            stop_below > 0 ? (f - (stop_below - slack)) / norm : 0.5 / std::sqrt(norm * (1.0 + step / 100.0));
        for (std::size_t k = 0; k < sets; ++k)
            y[k] = std::max(0.0, y[k] - length * slope[k]);
    }
    if (memory != nullptr && !best_y.empty()) {
        // Folds give the graph edges it didn't have, so over a long search
        // the edges met could grow without end: past a few times this
        // graph's family, the memory starts again from this bound alone.
        if (memory->by_edge.size() > remembered_per_clique * sets + remembered_extra)
            memory->by_edge.clear();
        for (std::size_t k = 0; k < sets; ++k)
            memory->by_edge[key[k]] = best_y[k];
    }
    return best;
}

} // namespace

double fractional_cover_bound(const csr_graph &g, int steps, double stop_below, int odd_cycles)
{
    return cover_bound(g, steps, stop_below, nullptr, nullptr, odd_cycles, 0);
}

double fractional_cover_bound(const csr_graph &g, int steps, double stop_below, const std::vector<int> &name,
                              cover_weights &memory, int odd_cycles, double end_below)
{
    return cover_bound(g, steps, stop_below, &name, &memory, odd_cycles, end_below);
}
