// The edge list under construction, with its own tail and its own way of
// dropping repeated pairs, so that loading m pairs costs O(m) rather than
// the O(m^2) of asking exists_in_list and add_node, which walk the list.
//
// Repeats are found one of two ways. By default every pair joins the list
// as it comes, and flush_edges removes the repeats from the whole list at
// once (edge_dedup.h): the list is written front to back, and finding the
// repeats touches memory in order too. A reader that must ask about pairs
// while it reads (match_edge, edge_matched; the METIS reader's symmetry
// check) has the builder keep an index instead, and each pair is looked up
// as it comes.
//
// The index is open addressing over normalised pairs (smaller endpoint in the
// high half), linear probing, kept at most three quarters full: 11 to 21
// bytes per distinct edge next to the 16 that each list element costs in its
// block (edge_blocks.h). (Half full took 12 % more time on 10^7 edges, whole-process: the
// larger tables' fresh pages cost more than the longer probes, which mostly
// stay within a cache line.) On a
// big file nearly every probe misses the cache, so pairs are taken in
// batches: the slots of a whole batch are prefetched before any is probed,
// and the misses overlap instead of queueing. Batches are handled in file
// order, so the first occurrence of a pair is still the one kept.
//
// Everything the loader keeps in proportion to the file (the list, the index,
// a reader's tables) is charged to one memory budget, so that a file that
// unpacks to gigabytes of distinct edges ends in the out-of-memory message
// at a bound instead of in the system's out-of-memory killer.
#ifndef HUEWEAVER_EDGE_BUILDER_H
#define HUEWEAVER_EDGE_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <utility>

#include "edge_blocks.h"
#include "vector.h"

struct memory_budget {
    size_t limit; // bytes
    size_t used;
};

// Charges bytes to the budget; false (nothing charged) when that would pass
// its limit.
bool budget_take(memory_budget *budget, size_t bytes);

// Returns bytes charged earlier.
void budget_give(memory_budget *budget, size_t bytes);

// What one load may keep when no budget is given: half the physical memory,
// or the address-space limit when that is smaller. Half, because the solver
// needs more again than the loader for the same graph, and the rest of the
// machine some too.
size_t default_memory_budget();

// A zeroed table of bytes for an index the loader probes at random, or null
// when memory runs out; released with free. Large ones are asked to sit on
// transparent huge pages: on a table of hundreds of megabytes nearly every
// probe misses the cache, and with 4 KiB pages the address translation
// misses too (and every page is a fault of its own).
void *index_table(size_t bytes);

constexpr size_t edge_batch = 32;

struct pending_edge {
    uint64_t key;
    uint64_t hash; // the key mixed, for its slot
    int a;
    int b;
    long line;  // for a match: the line that asks for the pair
    bool match; // a match (see match_edge) rather than an addition
};

// The pair's key: the smaller endpoint in the high half, the larger in the
// low one, plus one (so that no pair of positive ints has the key 0).
inline uint64_t pair_key(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (uint64_t{static_cast<uint32_t>(a)} << 32 | static_cast<uint32_t>(b)) + 1;
}

// splitmix64's finaliser, for slots: consecutive node numbers spread over a
// table. A bijection, so equal mixes mean equal keys.
inline uint64_t mix(uint64_t key)
{
    key ^= key >> 30;
    key *= 0xbf58476d1ce4e5b9ULL;
    key ^= key >> 27;
    key *= 0x94d049bb133111ebULL;
    key ^= key >> 31;
    return key;
}

struct edge_builder {
    edge_node *head;
    edge_node *tail;
    edge_store store; // holds the list's elements
    bool indexed;     // repeats are looked up as they come, in slots
    size_t checked;   // without the index: elements known distinct (those of the last removal)
    uint64_t *slots;  // pair key + 1, with matched_flag once matched; 0 marks a free slot
    size_t capacity;  // a power of two, or 0 before the first pair
    size_t used;
    bool has_empty_key; // the one pair whose key + 1 wraps to 0
    memory_budget *budget;
    size_t distinct;       // pairs in the list (without the index, repeats included until a flush)
    size_t distinct_loops; // of them, pairs a a
    size_t matched;        // pairs some match found
    long unmatched_line;   // the first match that found no pair: its line (0 while none did) ...
    int unmatched_a;       // ... and its pair, as asked
    int unmatched_b;
    pending_edge pending[edge_batch];
    size_t pending_count;
};

// An empty builder charging budget, which removes repeats at the flush.
void builder_start(edge_builder &builder, memory_budget *budget);

// Has the builder keep the index, for match_edge and edge_matched: only
// before the first pair.
void builder_keep_index(edge_builder &builder);

// Queues {a, b}; it joins the list unless the pair, in either orientation,
// came earlier. False when memory runs out.
bool add_edge(edge_builder &builder, int a, int b);

// Only on a builder that keeps the index: queues a question for a pair that
// must have been added before (an earlier
// line of an adjacency file listing it from the other side), with
// 1 <= a, b <= INT_MAX. The first match of a pair marks it matched; a match
// of a pair never added records its line and pair in unmatched_line,
// unmatched_a and unmatched_b (the first such only). False when memory runs
// out.
bool match_edge(edge_builder &builder, int a, int b, long line);

// Handles every queued pair; without the index, removes the repeats from
// the list, keeping each pair's first occurrence. False when memory runs
// out.
bool flush_edges(edge_builder &builder);

// After a flush, on a builder that keeps the index: true when the added
// pair {a, b} has been matched.
bool edge_matched(const edge_builder &builder, int a, int b);

// Releases the index and hands out the list (null when empty), and in
// *blocks the blocks that hold it (null when none), which the caller
// releases with free_edge_blocks once done with the list; the builder is
// empty again.
edge_node *builder_finish(edge_builder &builder, edge_block **blocks);

// Releases the index and the list.
void builder_discard(edge_builder &builder);

#endif
