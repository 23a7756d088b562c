// Removing the repeated pairs from the loader's list all at once, after the
// pairs went in as they came.
//
// Looking each pair up in a table as it comes costs a cache miss a pair on a
// big file, and a table that keeps doubling costs fresh memory again and
// again. Here the pairs are instead spread over partitions by their hash,
// each partition's keys written to one array in order (a pass that writes a
// few thousand places at once, all in cache), and each partition then
// checked against a table small enough to stay in cache. A partition's keys
// keep the list's order, so the first occurrence of each pair is the one
// found first; a bit per key marks the later ones, and a last walk over the
// list, which meets each element's key at the same place again, drops them.
#ifndef HUEWEAVER_EDGE_DEDUP_H
#define HUEWEAVER_EDGE_DEDUP_H

#include "edge_builder.h"

// Removes from builder's list every element whose unordered pair an earlier
// element holds, keeping the others in order, moved to the front of the
// store's blocks (blocks left empty are released). Sets head, tail,
// distinct, distinct_loops and checked. False when memory or the budget
// runs out; the list is then unchanged.
bool remove_repeats(edge_builder &builder);

#endif
