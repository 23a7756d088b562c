// Node ids of arbitrary size, as edge lists use them, turned into the node
// numbers 1..k the solver works with.
//
// While a file is read, every id gets a provisional number in the order ids
// first occur; once it is read, the ids are sorted and each node renumbered
// to its rank, so that node 1 is the smallest id and the solver's
// tie-breaking follows the ids' numeric order. Both steps cost time in
// proportion to the ids and pairs (a hash table, then a radix sort), and the
// memory they keep is charged to the load's budget.
#ifndef HUEWEAVER_NODE_IDS_H
#define HUEWEAVER_NODE_IDS_H

#include <cstddef>
#include <cstdint>

#include "edge_builder.h"
#include "vector.h"

constexpr size_t id_batch = 64;

// One slot of the table: the id and its number share a cache line, so a
// lookup costs one miss.
struct id_slot {
    uint64_t key; // id + 1; 0 marks a free slot
    int number;   // the id's provisional number
};

struct id_table {
    id_slot *slots;
    size_t capacity; // a power of two, or 0 before the first id
    size_t count;    // ids so far, numbered 1..count
    memory_budget *budget;
    uint64_t pending[id_batch]; // ids waiting for their numbers
    size_t pending_count;
};

void id_table_start(id_table &table, memory_budget *budget);

// Gives the first `count` ids queued in table.pending (count at most
// id_batch) their provisional numbers, into numbers[]: a new id gets the
// next one. False when memory or the budget runs out, or the ids would pass
// INT_MAX nodes (then table.count is INT_MAX).
bool number_ids(id_table &table, size_t count, int *numbers);

// Sorts the ids, renumbers every endpoint of list from provisional numbers to
// ranks, and hands out the ids in increasing order (malloc'd; null when there
// are none) in *sorted. Releases the table either way. False when memory or
// the budget runs out (list then partly renumbered; the caller drops it).
bool finish_ids(id_table &table, edge_node *list, unsigned long long **sorted);

// Releases the table.
void id_table_discard(id_table &table);

#endif
