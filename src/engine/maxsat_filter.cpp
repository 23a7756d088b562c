// The MaxSAT filter of the bitset search (see maxsat_filter.h).
#include "maxsat_filter.h"

#include <bit>
#include <cstddef>
#include <vector>

maxsat_filter::maxsat_filter(const bit_rows &rows) : adj_(rows.row(0)), nw_(rows.words())
{
    const int m = rows.size();
    const int nw_ = rows.words();
    // Classes are disjoint and nonempty: at most m of them.
    unit_.members.assign(nw_, 0);
    unit_.alive.assign(nw_, 0);
    unit_.class_of.assign(m, 0);
    unit_.size.assign(m + 1, 0);
    unit_.hit.assign(m + 1, 0);
    unit_.count.assign(m + 1, 0);
}

// Puts v in class k of unit_.
void maxsat_filter::unit_add(int v, int k)
{
    ++unit_.size[k];
    if (unit_.mapped) {
        bits_set(unit_.members.data(), v);
        unit_.class_of[v] = k;
    }
}

// Maps the nodes of every class of u_classes_ (see unit_state).
void maxsat_filter::unit_map()
{
    bit_word *members = unit_.members.data();
    for (int x = 0; x < nw_; ++x)
        members[x] = 0;
    for (std::size_t k = 0; k < u_classes_.size(); ++k) {
        const bit_word *ck = u_classes_[k];
        for (int x = 0; x < nw_; ++x) {
            members[x] |= ck[x];
            for (bit_word y = ck[x]; y; y &= y - 1)
                unit_.class_of[x * 64 + std::countr_zero(y)] = static_cast<int>(k);
        }
    }
    unit_.mapped = true;
}

// Whether taking v leaves at least `need` disjoint conflicts among the
// classes u_class(0..r-1): unit propagation over the classes, each keeping
// its nodes not adjacent to v; a class left with one node forces it, which
// removes that node's neighbours from the other classes; a class left empty
// is a conflict. The classes it depends on (the empty one and, through the
// recorded reasons, every forced class whose node took part in emptying it)
// can't all give a member to a set holding v, so a set holding v takes at
// most r - 1 members from them ... and, setting them aside and propagating
// again over the rest, at most r minus the number of disjoint conflicts
// found from all r classes.
//
// The propagation works node by node (unit_state): the nodes still alive
// in some class are one bitset, each with its class, and each class keeps a
// count. A forced node then costs one pass over its row plus one step per
// neighbour it removes, where a pass over every class's bitset cost r rows'
// worth of words (le450_25c, where this test was a third of the run's time:
// whole colouring 0.92 of the time before on two threads, 0.77 on one for
// le450_25b and le450_5d together).
bool maxsat_filter::conflicts_at_least(int v, int r, int need)
{
    unit_state &U = unit_;
    const int rw = words_for(r);
    const std::size_t reason_need = static_cast<std::size_t>(r) * rw;
    if (U.reason.size() < reason_need)
        U.reason.resize(2 * reason_need);
    if (U.used.size() < static_cast<std::size_t>(rw))
        U.used.resize(2 * rw);
    bit_word *used = U.used.data();
    for (int x = 0; x < rw; ++x)
        used[x] = 0;
    auto why = [&](int k) { return U.reason.data() + static_cast<std::size_t>(k) * rw; };
    bit_word *alive = U.alive.data();
    const bit_word *all = U.members.data();
    const bit_word *a = row(v);
    // v's neighbours, class by class: they never join a set holding v.
    if (U.mapped) {
        for (int k = 0; k < r; ++k)
            U.hit[k] = 0;
        for (int x = 0; x < nw_; ++x)
            for (bit_word y = all[x] & a[x]; y; y &= y - 1)
                ++U.hit[U.class_of[x * 64 + std::countr_zero(y)]];
    } else {
        for (int k = 0; k < r; ++k) {
            const bit_word *ck = u_class(k);
            int h = 0;
            for (int x = 0; x < nw_; ++x)
                h += std::popcount(ck[x] & a[x]);
            U.hit[k] = h;
        }
    }
    int found = 0;
    for (bool first_round = true; found < need; first_round = false) {
        // One round of propagation over the classes not set aside. In the
        // first, every class v empties by itself (its neighbours only, as
        // v's own class) is a conflict of one class, all taken at once.
        // count[k] is the number of class k's nodes in `alive`, or negative
        // once the class is forced or set aside (the nodes of a class set
        // aside stay in `alive`, and removing them only takes its count
        // further below zero).
        unit_queue_.clear();
        int empty = -1;
        for (int k = 0; k < r && empty < 0; ++k) {
            if (bits_test(used, k)) {
                U.count[k] = -1;
                continue;
            }
            for (int x = 0; x < rw; ++x)
                why(k)[x] = 0;
            const int left = U.size[k] - U.hit[k];
            U.count[k] = left;
            if (left == 0 && first_round) {
                bits_set(used, k);
                U.count[k] = -1;
                if (++found == need)
                    return true;
            } else if (left == 0) {
                empty = k;
            }
            if (left == 1)
                unit_queue_.push_back(k);
        }
        if (empty < 0 && !unit_queue_.empty()) {
            if (!U.mapped)
                unit_map();
            for (int x = 0; x < nw_; ++x)
                alive[x] = all[x] & ~a[x];
        }
        for (std::size_t head = 0; head < unit_queue_.size() && empty < 0; ++head) {
            const int f = unit_queue_[head];
            if (U.count[f] != 1)
                continue; // forced already
            // The one node of f still alive.
            const bit_word *cf = u_class(f);
            int u = -1;
            for (int x = 0; x < nw_ && u < 0; ++x)
                if (cf[x] & alive[x])
                    u = x * 64 + std::countr_zero(cf[x] & alive[x]);
            U.count[f] = -1;
            bits_reset(alive, u);
            const bit_word *b = row(u);
            for (int x = 0; x < nw_ && empty < 0; ++x) {
                bit_word y = alive[x] & b[x];
                alive[x] &= ~y;
                while (y) {
                    const int k = U.class_of[x * 64 + std::countr_zero(y)];
                    y &= y - 1;
                    bits_set(why(k), f);
                    const int left = --U.count[k];
                    if (left == 0) {
                        empty = k;
                        break;
                    }
                    if (left == 1)
                        unit_queue_.push_back(k);
                }
            }
        }
        if (empty < 0)
            return false;
        ++found;
        // Set aside the conflict: the empty class and, transitively, the
        // forced classes recorded as reasons.
        unit_queue_.assign(1, empty);
        bits_set(used, empty);
        for (std::size_t head = 0; head < unit_queue_.size(); ++head) {
            const bit_word *w = why(unit_queue_[head]);
            for (int x = 0; x < rw; ++x) {
                bit_word y = w[x] & ~used[x];
                used[x] |= y;
                while (y) {
                    unit_queue_.push_back(x * 64 + std::countr_zero(y));
                    y &= y - 1;
                }
            }
        }
    }
    return true;
}

// Invariant: every independent set drawn from the vertices never branched
// on -- the unlisted classes 1..kmin-1 and the dropped vertices D(j) of each
// branching class j -- has at most kmin - 1 members, so no improving set is
// missed (a dropped vertex stays a candidate of the branches on higher
// classes, and each D(j) is a clique). A vertex v of class j is dropped
// when, with r the nonempty classes among 1..kmin-1 and D(kmin..j), v leaves
// r - kmin + 2 disjoint conflicts among them: a set holding v then has at
// most 1 + (kmin - 2) members there. (For the first vertex of class kmin
// that is one conflict; D(j) itself, v's neighbours, is always one when it
// is not empty.) Above the lowest class the tests cost more than they save
// on short searches, hence `incremental` (engine_options.h,
// incremental_bound_after, has the measurement).
int maxsat_filter::filter(const bit_word *low_classes, int kmin, int *order, int *colour, int len, bool incremental)
{
    if (len == 0)
        return 0;
    u_classes_.clear();
    unit_.mapped = false;
    for (int k = 1; k < kmin; ++k) {
        const bit_word *ck = low_classes + static_cast<std::size_t>(k - 1) * nw_;
        unit_.size[u_classes_.size()] = bits_count(ck, nw_);
        u_classes_.push_back(ck);
    }
    // Room for every D(j) up front: u_classes_ points into drop_bits_.
    const std::size_t slots = static_cast<std::size_t>(colour[len - 1] - kmin + 1);
    if (drop_bits_.size() < slots * nw_)
        drop_bits_.resize(slots * nw_);
    int kept = 0;
    int i = 0;
    while (i < len) {
        const int j = colour[i];
        int end = i;
        while (end < len && colour[end] == j)
            ++end;
        bit_word *dj = drop_bits_.data() + static_cast<std::size_t>(j - kmin) * nw_;
        for (int x = 0; x < nw_; ++x)
            dj[x] = 0;
        bool dropped = false;
        for (; i < end; ++i) {
            const int v = order[i];
            // Every class in u_classes_ is nonempty.
            const int r = static_cast<int>(u_classes_.size());
            if (conflicts_at_least(v, r, r - kmin + 2)) {
                if (!dropped) {
                    u_classes_.push_back(dj);
                    unit_.size[r] = 0;
                }
                dropped = true;
                bits_set(dj, v);
                unit_add(v, static_cast<int>(u_classes_.size()) - 1);
            } else {
                order[kept] = v;
                colour[kept++] = j;
            }
        }
        if (!dropped || !incremental)
            break;
    }
    // The classes not walked stay as they are, closing the gap left by the
    // dropped vertices (none: nothing to move).
    if (kept == i)
        return len;
    for (; i < len; ++i) {
        order[kept] = order[i];
        colour[kept++] = colour[i];
    }
    return kept;
}
