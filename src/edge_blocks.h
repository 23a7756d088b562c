// The loader's edge list, allocated a block of elements at a time.
//
// A list built element by element (create_node, add_node) is released with
// free_list, one element at a time. The list a load hands out is not: its
// elements sit in large blocks (one allocation per up to half a million
// elements instead of one per edge, which on a big file cost more than the
// parsing), and it is released by releasing its blocks with
// free_edge_blocks. Passing such a list to free_list is an error, and so is
// releasing its blocks while the list is still in use.
//
// The blocks are charged to the load's memory budget as they are made.
#ifndef HUEWEAVER_EDGE_BLOCKS_H
#define HUEWEAVER_EDGE_BLOCKS_H

#include <cstddef>

#include "vector.h"

struct memory_budget;

// One block: a header, then its elements. Blocks form a chain, oldest
// first. Elements are handed out in the order of the chain and, within a
// block, of their addresses.
struct edge_block {
    edge_block *newer;
    size_t bytes; // the whole block, header included, as charged
};

struct edge_store {
    edge_block *oldest; // null before the first element
    edge_block *newest;
    edge_node *next;       // the next unused element of the newest block ...
    edge_node *end;        // ... and the end of its elements
    size_t block_elements; // elements in the next block to be made
    memory_budget *budget;
};

// An empty store charging budget.
void store_start(edge_store &store, memory_budget *budget);

// Makes a new newest block. False when memory or the budget runs out; the
// store is then unchanged.
bool store_grow(edge_store &store);

// A new element of the store holding the three values, or null when memory
// or the budget runs out.
inline edge_node *store_node(edge_store &store, int from, int to, edge_node *link)
{
    if (store.next == store.end && !store_grow(store))
        return nullptr;
    edge_node *element = store.next++;
    element->from = from;
    element->to = to;
    element->link = link;
    return element;
}

// The place of one element in the store, for a walk over its elements in
// the order they were handed out.
struct store_place {
    edge_block *block; // null before the first block
    edge_node *at;
    edge_node *end; // the end of block's elements
};

// The place of the store's first element.
store_place store_front(const edge_store &store);

// The element at place (which must be one the store has handed out), and
// place moved on past it.
edge_node *store_take(store_place &place);

// Makes place the store's next unused element, as though the elements from
// it on had never been handed out, and releases (and gives back to the
// budget) the blocks after place's block.
void store_truncate(edge_store &store, const store_place &place);

// Hands out the store's blocks (null when it made none), for the caller to
// release with free_edge_blocks; the store is empty again and its budget
// still charged (the elements are still in use).
edge_block *store_finish(edge_store &store);

// Releases the store's blocks and gives their bytes back to the budget.
void store_discard(edge_store &store);

// Releases a chain of blocks handed out by store_finish (null is accepted):
// every element in them is gone afterwards.
void free_edge_blocks(edge_block *blocks);

#endif
