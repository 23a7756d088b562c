// The bitset search's bound: a partition of the candidates into cliques of
// the graph (an independent set holds at most one vertex of each), made by
// one greedy pass in position order (San Segundo's BBMC colouring, in the
// complement) and improved where it is weak (clique_cover.cpp).
//
// Owns: the scratch of one cover at a time (greedy classes, the pairing of
// one- and two-node classes, augmenting-path links, the bitsets of the
// classes below kmin). Borrows: the rows, which outlive it.
// Invariant between calls: none of the scratch carries meaning into the next
// cover, except what a cover_result points at, until the next partition().
#ifndef HUEWEAVER_ENGINE_CLIQUE_COVER_H
#define HUEWEAVER_ENGINE_CLIQUE_COVER_H

#include <bit>
#include <cstddef>
#include <vector>

#include "bit_rows.h"
#include "node_bitset.h"

// What greedy_cliques tells its caller as it goes; the defaults keep no
// record. A pass calls start(k) as clique k (1, 2, ...) opens, take(v, k)
// as vertex v joins it and finish(k) once it is complete. apart(v), when
// not null, is a set of vertices that a clique holding v must not take.
struct clique_pass {
    void start(int) {}
    void take(int, int) {}
    void finish(int) {}
    const bit_word *apart(int) const { return nullptr; }
};

// The greedy pass: each clique starts at the first vertex of p left and
// takes, in position order, every vertex adjacent to all its members (and
// outside apart() of each). Returns the number of cliques. u and q are
// scratch of rows.words() words each; p may not overlap them. Always
// inlined: this loop is most of the search's work, and the pass's record
// must live in registers of its caller, not in memory behind a call (GCC
// otherwise keeps the instance for the cover apart: 2-6 % of le450_25b's
// time on one thread).
template <class Pass>
[[gnu::always_inline]] inline int greedy_cliques(const bit_rows &rows, const bit_word *p, bit_word *u, bit_word *q,
                                                 Pass &pass)
{
    const int nw = rows.words();
    const bit_word *adj = rows.row(0);
    bits_copy(u, p, nw);
    int k = 0;
    int lo = 0;
    for (;;) {
        while (lo < nw && !u[lo])
            ++lo;
        if (lo == nw)
            return k;
        ++k;
        pass.start(k);
        bits_copy(q + lo, u + lo, nw - lo);
        int qlo = lo;
        for (;;) {
            while (qlo < nw && !q[qlo])
                ++qlo;
            if (qlo == nw)
                break;
            const int v = qlo * 64 + std::countr_zero(q[qlo]);
            bits_reset(u, v);
            pass.take(v, k);
            const bit_word *a = adj + static_cast<std::size_t>(v) * nw;
            const bit_word *b = pass.apart(v);
            if (b == nullptr) {
                for (int i = qlo; i < nw; ++i)
                    q[i] &= a[i];
            } else {
                for (int i = qlo; i < nw; ++i)
                    q[i] &= a[i] & ~b[i];
            }
        }
        pass.finish(k);
    }
}

// The size of a greedy partition of p into cliques: an upper bound on the
// independent sets inside p, the pass alone with no improvement (a quick
// bound for a component, or for a question). u and q: scratch as above.
inline int cover_bound(const bit_rows &rows, const bit_word *p, bit_word *u, bit_word *q)
{
    clique_pass plain;
    return greedy_cliques(rows, p, u, q, plain);
}

// What partition() found, for the branching.
struct cover_result {
    // Branching vertices written to order/colour (0 when a vertex is forced).
    int listed = 0;
    // A vertex every set beating the incumbent holds, or -1: the cover was
    // tight, and this is the vertex of a one-vertex class.
    int forced = -1;
    // When not null: the classes 1..kmin-1 as bitsets of rows.words() words
    // each, one after another -- exactly the candidates the cover did not
    // list. Valid until the next partition() of the same cover.
    const bit_word *low_classes = nullptr;
};

class clique_cover {
public:
    // Scratch for covers of rows' positions. Throws std::bad_alloc.
    explicit clique_cover(const bit_rows &rows);

    // Partitions p into cliques and writes to order / colour the vertices of
    // classes kmin and above, class by class, with their class numbers
    // (1-based). Invariant used by the branching: the vertices of p listed
    // before index i, together with the unlisted ones, are covered by
    // colour[i] cliques. u and q: scratch of rows.words() words.
    cover_result partition(const bit_word *p, int kmin, int *order, int *colour, bit_word *u, bit_word *q);

    // The number of classes of the cover of p once every augmentation it
    // finds is made (the order's measure of how tight a cover is). u and q
    // as above.
    int count(const bit_word *p, bit_word *u, bit_word *q);

private:
    // Bitsets of the classes below kmin are kept, for re-colouring and the
    // MaxSAT filter, only while kmin - 1 <= recolour_cap, so the scratch
    // stays small.
    static constexpr int recolour_cap = 256;
    struct greedy_record;

    int greedy(const bit_word *p, int kmin, bit_word *u, bit_word *q, int &singles, int &first_single);
    int augment_all(const bit_word *p);
    bool augment(int s, const bit_word *p);
    int list_augmented(int kmin, int *order, int *colour);
    void renumber(int kmin);
    bit_word *class_bits(int k) { return class_bits_.data() + static_cast<std::size_t>(k - 1) * nw_; }
    const bit_word *row(int v) const { return adj_ + static_cast<std::size_t>(v) * nw_; }

    const bit_rows &rows_;
    const bit_word *adj_; // rows_'s rows, nw_ words each: read in the hot loops without going through rows_
    int nw_;
    int total_ = 0;                            // vertices the last greedy pass placed
    std::vector<int> part_order_, part_class_; // greedy classes, vertex by vertex
    std::vector<int> mate_;                    // -1: one-vertex class, -2: larger class, else the pair's other vertex
    std::vector<int> via_, from_;              // augmenting-path links
    std::vector<int> frame_node_, frame_word_;
    std::vector<bit_word> frame_bits_;
    node_bitset seen_;
    std::vector<bit_word> class_bits_;
};

#endif
