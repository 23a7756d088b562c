// The clique cover of the bitset search (see clique_cover.h). The greedy pass
// takes classes one at a time, each a maximal clique of the vertices left in
// position order. On sparse graphs most classes are single edges or single
// vertices, i.e. a greedy matching, often far from a maximum one; every
// augmenting path found between two single vertices through two-vertex
// classes saves one class. On dense graphs Tomita's Re-NUMBER moves
// vertices down into the classes that are never branched on. And when the
// cover is tight, the vertex of a one-vertex class is forced in (unit
// propagation on the cover).
#include "clique_cover.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <vector>

// The greedy pass's record for partition() and count(): each vertex with its
// class, the pairing of one- and two-vertex classes, and the bitsets of the
// classes below kmin (while keep). Raw pointers into the cover's scratch, so
// that the stores of the hot loop can't be taken to alias the counters.
struct clique_cover::greedy_record : clique_pass {
    greedy_record(clique_cover &c, int kmin_)
        : cover(c), order(c.part_order_.data()), klass(c.part_class_.data()), mate(c.mate_.data()), kmin(kmin_),
          keep(kmin_ <= recolour_cap + 1)
    {}

    void start(int k)
    {
        first = total;
        if (keep && k < kmin) {
            const std::size_t nw_ = static_cast<std::size_t>(cover.nw_);
            if (cover.class_bits_.size() < static_cast<std::size_t>(k) * nw_)
                cover.class_bits_.resize(static_cast<std::size_t>(2 * k) * nw_);
            bit_word *bits = cover.class_bits(k);
            for (std::size_t i = 0; i < nw_; ++i)
                bits[i] = 0;
        }
    }

    void take(int v, int k)
    {
        order[total] = v;
        klass[total] = k;
        ++total;
        if (keep && k < kmin)
            bits_set(cover.class_bits(k), v);
    }

    void finish(int)
    {
        const int size = total - first;
        for (int i = first; i < total; ++i)
            mate[order[i]] = size == 1 ? -1 : size == 2 ? order[2 * first + 1 - i] : -2;
        if (size == 1) {
            if (singles == 0)
                first_single = order[first];
            ++singles;
        }
    }

    clique_cover &cover;
    int *order;
    int *klass;
    int *mate;
    const int kmin;
    const bool keep;
    int total = 0;
    int first = 0;
    int singles = 0;
    int first_single = -1;
};

clique_cover::clique_cover(const bit_rows &rows) : rows_(rows), adj_(rows.row(0)), nw_(rows.words())
{
    const int m = rows.size();
    part_order_.assign(m, 0);
    part_class_.assign(m, 0);
    mate_.assign(m, 0);
    via_.assign(m, 0);
    from_.assign(m, 0);
    frame_node_.assign(m + 1, 0);
    frame_bits_.assign(m + 1, 0);
    frame_word_.assign(m + 1, 0);
    seen_ = node_bitset(m);
}

// The greedy pass over p, recorded; returns the number of classes, with the
// one-vertex classes counted in singles (the first one's vertex in
// first_single).
int clique_cover::greedy(const bit_word *p, int kmin, bit_word *u, bit_word *q, int &singles, int &first_single)
{
    greedy_record record(*this, kmin);
    const int k = greedy_cliques(rows_, p, u, q, record);
    total_ = record.total;
    singles = record.singles;
    first_single = record.first_single;
    return k;
}

// Tries an augmenting path from every one-vertex class; returns how many
// classes the paths found saved.
int clique_cover::augment_all(const bit_word *p)
{
    int saved = 0;
    for (int i = 0; i < total_; ++i) {
        const int s = part_order_[i];
        if (mate_[s] == -1 && augment(s, p))
            ++saved;
    }
    return saved;
}

int clique_cover::count(const bit_word *p, bit_word *u, bit_word *q)
{
    int singles = 0;
    int first_single = -1;
    const int k = greedy(p, 0, u, q, singles, first_single);
    return k - augment_all(p);
}

cover_result clique_cover::partition(const bit_word *p, int kmin, int *order, int *colour, bit_word *u, bit_word *q)
{
    int singles = 0;
    int first_single = -1;
    const int k = greedy(p, kmin, u, q, singles, first_single);
    cover_result result;

    // Tight bound: k classes and exactly k more members needed, so an
    // improving set takes one vertex of every class, and the vertex of a
    // one-vertex class is in all of them (unit propagation on the cover).
    if (k == kmin && first_single >= 0) {
        result.forced = first_single;
        return result;
    }

    // Augmenting only pays when it could lower the class count below kmin.
    if (k >= kmin && singles >= 2 && k - singles / 2 < kmin && augment_all(p) > 0) {
        result.listed = list_augmented(kmin, order, colour);
        return result;
    }
    const bool keep = k >= kmin && kmin >= 2 && kmin <= recolour_cap + 1;
    if (keep)
        renumber(kmin);
    int len = 0;
    int last = 0;
    int nk = kmin - 1;
    for (int i = 0; i < total_; ++i)
        if (part_class_[i] >= kmin) {
            if (part_class_[i] != last) {
                last = part_class_[i];
                ++nk;
            }
            order[len] = part_order_[i];
            colour[len++] = nk;
        }
    result.listed = len;
    if (keep)
        result.low_classes = class_bits_.data();
    return result;
}

// Lists the classes after augmentations: classes keep their greedy order; a
// class of one or two vertices now stands for the new pairs of its
// vertices. Returns the number listed (those of classes kmin and above).
int clique_cover::list_augmented(int kmin, int *order, int *colour)
{
    seen_.clear();
    int len = 0;
    int nk = 0;
    for (int i = 0; i < total_;) {
        int j = i;
        while (j < total_ && part_class_[j] == part_class_[i])
            ++j;
        if (j - i > 2) {
            ++nk;
            for (int x = i; x < j; ++x)
                if (nk >= kmin) {
                    order[len] = part_order_[x];
                    colour[len++] = nk;
                }
        } else {
            for (int x = i; x < j; ++x) {
                const int v = part_order_[x];
                if (seen_.test(v))
                    continue;
                ++nk;
                seen_.set(v);
                if (nk >= kmin) {
                    order[len] = v;
                    colour[len++] = nk;
                }
                const int w = mate_[v];
                if (w >= 0) {
                    seen_.set(w);
                    if (nk >= kmin) {
                        order[len] = w;
                        colour[len++] = nk;
                    }
                }
            }
        }
        i = j;
    }
#ifndef NDEBUG
    // Every class formed by the augmentations must be a clique and cover its
    // vertices once; checked in debug builds, where the tests exercise long
    // augmenting paths.
    for (int i = 0; i < total_; ++i) {
        const int v = part_order_[i], w = mate_[v];
        assert(w == -2 || w == -1 || (w >= 0 && mate_[w] == v && bits_test(row(v), w)));
    }
#endif
    return len;
}

// Tomita's Re-NUMBER: a vertex v of class >= kmin moves into a class
// k1 < kmin when it is adjacent to all of k1, or to all of k1 but one vertex
// w that is adjacent to all of another class k2 < kmin (w moves to k2).
// Classes below kmin are never branched on, so each move shrinks the
// branching set; classes left empty above kmin close up. A vertex moved
// gets class 0, and the listing passes over it.
void clique_cover::renumber(int kmin)
{
    for (int i = 0; i < total_; ++i) {
        if (part_class_[i] < kmin)
            continue;
        const int v = part_order_[i];
        const bit_word *a = row(v);
        for (int k1 = 1; k1 < kmin; ++k1) {
            bit_word *c1 = class_bits(k1);
            int w = -1;
            int misses = 0;
            for (int x = 0; x < nw_ && misses < 2; ++x) {
                const bit_word y = c1[x] & ~a[x];
                if (y) {
                    misses += std::popcount(y);
                    w = x * 64 + std::countr_zero(y);
                }
            }
            if (misses >= 2)
                continue;
            if (misses == 1) {
                const bit_word *b = row(w);
                int k2 = 1;
                for (; k2 < kmin; ++k2) {
                    if (k2 == k1)
                        continue;
                    const bit_word *c2 = class_bits(k2);
                    int x = 0;
                    while (x < nw_ && !(c2[x] & ~b[x]))
                        ++x;
                    if (x == nw_)
                        break;
                }
                if (k2 == kmin)
                    continue;
                bits_reset(c1, w);
                bits_set(class_bits(k2), w);
            }
            bits_set(c1, v);
            part_class_[i] = 0;
            break;
        }
    }
}

// Looks for an alternating path from the single vertex s (mate -1) to
// another single vertex, through pairs (mate >= 0; vertices of larger
// classes, mate -2, are never used), and flips it so both ends are paired.
// Depth first, without blossom handling: a path it finds is always valid,
// it may miss some.
bool clique_cover::augment(int s, const bit_word *p)
{
    seen_.clear();
    seen_.set(s);
    int depth = 0;
    frame_node_[0] = s;
    frame_word_[0] = 0;
    frame_bits_[0] = row(s)[0] & p[0];
    while (depth >= 0) {
        const int x = frame_node_[depth];
        bit_word &bits = frame_bits_[depth];
        int &w = frame_word_[depth];
        while (!bits && ++w < nw_)
            bits = row(x)[w] & p[w];
        if (!bits) {
            --depth;
            continue;
        }
        const int y = w * 64 + std::countr_zero(bits);
        bits &= bits - 1;
        if (seen_.test(y) || mate_[y] == -2)
            continue;
        seen_.set(y);
        if (mate_[y] == -1) {
            // Flip the path s - y1 = z1 - ... - zk - y, x = zk.
            int cur = x, nxt = y;
            for (;;) {
                const int prev_y = cur == s ? -1 : via_[cur];
                mate_[cur] = nxt;
                mate_[nxt] = cur;
                if (cur == s)
                    break;
                nxt = prev_y;
                cur = from_[prev_y];
            }
            return true;
        }
        const int z = mate_[y];
        if (seen_.test(z))
            continue;
        seen_.set(z);
        via_[z] = y;
        from_[y] = x;
        ++depth;
        frame_node_[depth] = z;
        frame_word_[depth] = 0;
        frame_bits_[depth] = row(z)[0] & p[0];
    }
    return false;
}
