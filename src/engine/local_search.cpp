// Iterated local search for large independent sets (Andrade, Resende and
// Werneck 2012; see local_search.h for what it is for).
//
// State: the current set S; for every vertex its tightness, the number of
// its neighbours in S (so a vertex outside S is free to join exactly when
// its tightness is 0). A (1,2)-swap takes one x out of S and puts two
// non-adjacent vertices in whose only neighbour in S was x: one more member.
// Only a member with two or more 1-tight neighbours can swap, and a member
// gains such neighbours only when another member leaves, so after the first
// sweep the search re-examines just the members that a removal touched.
//
// Every change goes to an undo log, so that a perturbation that made things
// worse can be taken back in time proportional to what it changed.
#include "local_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "parallel.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// xorshift64*: small, fast, and the same sequence on every platform (the
// standard distributions are not).
class random_source {
public:
    explicit random_source(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    // Uniform enough in 0..n-1 for n far below 2^32.
    int below(int n) { return static_cast<int>((next() >> 32) % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

class local_search {
public:
    explicit local_search(const csr_graph &g)
        : g_(g), in_(at(g.size), 0), tight_(at(g.size), 0), queued_(at(g.size), 0), mark_(at(g.size), 0),
          changed_(at(g.size), 0)
    {}

    // Runs the search; see local_search_set.
    int run(long long perturbations, int enough, std::vector<int> &out, const std::atomic<bool> *stop);

private:
    void insert(int v);
    void remove(int v);
    void push(int x);
    void add_free_neighbours(int x);
    bool try_swap(int x);
    void improve();
    void undo_to(std::size_t mark);

    const csr_graph &g_;
    std::vector<unsigned char> in_;
    std::vector<int> tight_;
    std::vector<unsigned char> queued_;
    std::vector<long long> mark_;    // stamps for the adjacency test of try_swap
    std::vector<long long> changed_; // step at which each vertex last left or joined S
    long long stamp_ = 0;
    long long step_ = 0;
    int size_ = 0;
    std::vector<int> queue_;    // members to re-examine for swaps
    std::vector<int> log_;      // v + 1 for an insertion, -(v + 1) for a removal
    std::vector<int> loose_;    // scratch: one member's 1-tight neighbours
    std::vector<int> blockers_; // scratch: the members a forced vertex pushes out
};

void local_search::insert(int v)
{
    in_[at(v)] = 1;
    ++size_;
    changed_[at(v)] = step_;
    for (const int *u = g_.begin(v); u != g_.end(v); ++u)
        ++tight_[at(*u)];
    log_.push_back(v + 1);
}

// Removing v can make its neighbours 1-tight, and then the one member next
// to each of them may have a swap it did not have: those members are queued.
void local_search::remove(int v)
{
    in_[at(v)] = 0;
    --size_;
    changed_[at(v)] = step_;
    for (const int *u = g_.begin(v); u != g_.end(v); ++u)
        --tight_[at(*u)];
    log_.push_back(-(v + 1));
    for (const int *u = g_.begin(v); u != g_.end(v); ++u) {
        if (in_[at(*u)] || tight_[at(*u)] != 1)
            continue;
        for (const int *z = g_.begin(*u); z != g_.end(*u); ++z)
            if (in_[at(*z)]) {
                push(*z);
                break;
            }
    }
}

void local_search::push(int x)
{
    if (!queued_[at(x)]) {
        queued_[at(x)] = 1;
        queue_.push_back(x);
    }
}

// Puts in every neighbour of x that nothing in S blocks any more.
void local_search::add_free_neighbours(int x)
{
    for (const int *u = g_.begin(x); u != g_.end(x); ++u)
        if (!in_[at(*u)] && tight_[at(*u)] == 0) {
            insert(*u);
            push(*u);
        }
}

// A (1,2)-swap at the member x, when there is one: true when made.
bool local_search::try_swap(int x)
{
    loose_.clear();
    for (const int *u = g_.begin(x); u != g_.end(x); ++u)
        if (!in_[at(*u)] && tight_[at(*u)] == 1)
            loose_.push_back(*u);
    if (loose_.size() < 2)
        return false;
    for (std::size_t i = 0; i + 1 < loose_.size(); ++i) {
        const int u = loose_[i];
        ++stamp_;
        for (const int *y = g_.begin(u); y != g_.end(u); ++y)
            mark_[at(*y)] = stamp_;
        for (std::size_t j = i + 1; j < loose_.size(); ++j) {
            const int w = loose_[j];
            if (mark_[at(w)] == stamp_)
                continue;
            remove(x);
            insert(u);
            insert(w);
            push(u);
            push(w);
            add_free_neighbours(x);
            return true;
        }
    }
    return false;
}

// Swaps until no queued member has one.
void local_search::improve()
{
    while (!queue_.empty()) {
        const int x = queue_.back();
        queue_.pop_back();
        queued_[at(x)] = 0;
        if (in_[at(x)])
            try_swap(x);
    }
}

void local_search::undo_to(std::size_t mark)
{
    while (log_.size() > mark) {
        const int e = log_.back();
        log_.pop_back();
        const int v = e > 0 ? e - 1 : -e - 1;
        const int sign = e > 0 ? -1 : 1; // undo: the opposite change
        in_[at(v)] = static_cast<unsigned char>(sign > 0);
        size_ += sign;
        for (const int *u = g_.begin(v); u != g_.end(v); ++u)
            tight_[at(*u)] += sign;
    }
}

int local_search::run(long long perturbations, int enough, std::vector<int> &out, const std::atomic<bool> *stop)
{
    const int n = g_.size;
    out.clear();
    if (n == 0)
        return 0;

    // Greedy start: vertices by ascending degree, each taken while free.
    for (int v : degree_greedy_set(g_))
        insert(v);
    for (int v = 0; v < n; ++v)
        if (in_[at(v)])
            push(v);
    improve();

    std::vector<unsigned char> best(in_);
    int best_size = size_;
    random_source rng(0x9E3779B97F4A7C15ULL);
    for (step_ = 1; step_ <= perturbations && (enough < 1 || best_size < enough); ++step_) {
        if (size_ == n)
            break; // no edges left to work against
        if (called_off(stop))
            break;
        log_.clear();
        const int before = size_;

        // Force in one vertex outside S, the one left alone longest of four
        // drawn at random (so the walk does not keep undoing its own moves);
        // now and then a second, not adjacent to the first, to get out of
        // plateaus that single moves cycle on.
        const int forced = (rng.next() & 7) == 0 ? 2 : 1;
        int first = -1;
        for (int k = 0; k < forced; ++k) {
            int pick = -1;
            for (int tries = 0; tries < 4; ++tries) {
                const int v = rng.below(n);
                if (in_[at(v)] || v == first)
                    continue;
                if (pick < 0 || changed_[at(v)] < changed_[at(pick)])
                    pick = v;
            }
            if (pick < 0)
                continue;
            if (first >= 0 && std::binary_search(g_.begin(first), g_.end(first), pick))
                continue;
            blockers_.clear();
            for (const int *u = g_.begin(pick); u != g_.end(pick); ++u)
                if (in_[at(*u)])
                    blockers_.push_back(*u);
            for (int z : blockers_)
                remove(z);
            insert(pick);
            push(pick);
            for (int z : blockers_)
                add_free_neighbours(z);
            first = pick;
        }
        improve();

        if (size_ > best_size) {
            best_size = size_;
            best = in_;
        } else if (size_ < before) {
            // Keep a worse set only now and then, less often the further it
            // is below both the set before and the best.
            const long long worse = before - size_;
            const long long behind = best_size - size_;
            if (rng.below(static_cast<int>(1 + worse * behind)) != 0)
                undo_to(0);
        }
    }

    for (int v = 0; v < n; ++v)
        if (best[at(v)])
            out.push_back(v);
    return best_size;
}

} // namespace

int local_search_set(const csr_graph &g, long long perturbations, int enough, std::vector<int> &out,
                     const std::atomic<bool> *stop)
{
    local_search search(g);
    return search.run(perturbations, enough, out, stop);
}
