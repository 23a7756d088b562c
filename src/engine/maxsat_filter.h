// The bitset search's MaxSAT filter (Li and Quan's reasoning for maximum
// clique, in the incremental form of Li, Fang and Xu's IncMaxCLQ): before a
// search node branches, drop the branching vertices that unit propagation
// over the classes below them rules out.
//
// Owns: the propagation's scratch (the classes node by node, their counts,
// the reasons of forced classes, the dropped vertices of each branching
// class). Borrows: the rows, and for one filter() call the cover's classes.
// Invariant between calls: the scratch's sizes (unit_state's comment); its
// contents mean nothing outside a call.
#ifndef HUEWEAVER_ENGINE_MAXSAT_FILTER_H
#define HUEWEAVER_ENGINE_MAXSAT_FILTER_H

#include <vector>

#include "bit_rows.h"
#include "node_bitset.h"

class maxsat_filter {
public:
    // Scratch for the positions of rows. Throws std::bad_alloc.
    explicit maxsat_filter(const bit_rows &rows);

    // Drops from the branching list order/colour (len vertices, ascending
    // classes from kmin, as clique_cover::partition lists them) the vertices
    // that an incremental MaxSAT bound rules out, class by class from the
    // lowest up, and returns the new length. low_classes are the cover's
    // classes 1..kmin-1 (cover_result::low_classes). The walk up the classes
    // stops at the first class that drops nothing, and after the lowest
    // unless `incremental` (engine_options::incremental_bound_after says
    // when that pays). Throws std::bad_alloc.
    int filter(const bit_word *low_classes, int kmin, int *order, int *colour, int len, bool incremental);

private:
    bool conflicts_at_least(int v, int r, int need);
    const bit_word *u_class(int k) const { return u_classes_[static_cast<std::size_t>(k)]; }
    void unit_add(int v, int k);
    void unit_map();

    const bit_word *row(int v) const { return adj_ + static_cast<std::size_t>(v) * nw_; }

    const bit_word *adj_; // the rows, nw_ words each
    int nw_;
    // The classes of a filter() call: the unlisted ones and the dropped
    // vertices of each branching class (drop_bits_).
    std::vector<const bit_word *> u_classes_;
    std::vector<bit_word> drop_bits_;
    // The classes of u_classes_ node by node, for conflicts_at_least().
    // Invariant between its calls: size[k] is class k's size, and once
    // mapped (at the first propagation of a filter() call; many calls need
    // none), members is the union of the classes and a member x is in class
    // class_of[x].
    struct unit_state {
        bool mapped = false;
        std::vector<bit_word> members, alive; // words() words each
        std::vector<int> class_of;            // by node; members only
        std::vector<int> size, hit, count;    // by class
        std::vector<bit_word> reason;         // per class: the forced classes that emptied it
        std::vector<bit_word> used;           // classes set aside in earlier conflicts
    } unit_;
    std::vector<int> unit_queue_;
};

#endif
