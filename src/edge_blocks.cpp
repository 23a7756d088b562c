#include "edge_blocks.h"

#include <algorithm>
#include <cstdlib>

#include <sys/mman.h>

#include "edge_builder.h"

namespace {

// The first block is small, so that a small graph costs little; each block
// after it is twice the one before, up to the largest. A large one wastes
// at most its own size, a small share of a list that needs blocks of that
// size.
constexpr size_t first_block_elements = 256;
constexpr size_t largest_block_elements = size_t{1} << 19; // 8 MiB
constexpr size_t huge_page = size_t{2} << 20;

// Elements start after the header, at the element's own alignment.
constexpr size_t header_bytes = (sizeof(edge_block) + alignof(edge_node) - 1) / alignof(edge_node) * alignof(edge_node);

edge_node *elements_of(edge_block *block)
{
    return reinterpret_cast<edge_node *>(reinterpret_cast<unsigned char *>(block) + header_bytes);
}

// Memory for a block of bytes (a multiple of huge_page for a large block),
// or null. Large blocks are asked to sit on transparent huge pages: the list
// is written once front to back, and with 4 KiB pages every page is a fault
// of its own.
void *block_memory(size_t bytes)
{
    if (bytes < huge_page)
        return std::malloc(bytes);
    void *memory = std::aligned_alloc(huge_page, bytes);
    if (memory != nullptr)
        madvise(memory, bytes, MADV_HUGEPAGE); // only advice: without huge pages nothing changes
    return memory;
}

} // namespace

void store_start(edge_store &store, memory_budget *budget)
{
    store.oldest = nullptr;
    store.newest = nullptr;
    store.next = nullptr;
    store.end = nullptr;
    store.block_elements = first_block_elements;
    store.budget = budget;
}

bool store_grow(edge_store &store)
{
    size_t bytes = header_bytes + store.block_elements * sizeof(edge_node);
    if (bytes >= huge_page)
        bytes = (bytes + huge_page - 1) / huge_page * huge_page;
    if (!budget_take(store.budget, bytes))
        return false;
    auto *block = static_cast<edge_block *>(block_memory(bytes));
    if (block == nullptr) {
        budget_give(store.budget, bytes);
        return false;
    }
    block->newer = nullptr;
    block->bytes = bytes;
    if (store.newest == nullptr)
        store.oldest = block;
    else
        store.newest->newer = block;
    store.newest = block;
    store.next = elements_of(block);
    store.end = store.next + (bytes - header_bytes) / sizeof(edge_node);
    if (store.block_elements < largest_block_elements)
        store.block_elements *= 2;
    return true;
}

store_place store_front(const edge_store &store)
{
    if (store.oldest == nullptr)
        return {nullptr, nullptr, nullptr};
    edge_node *first = elements_of(store.oldest);
    return {store.oldest, first, first + (store.oldest->bytes - header_bytes) / sizeof(edge_node)};
}

edge_node *store_take(store_place &place)
{
    if (place.at == place.end) {
        place.block = place.block->newer;
        place.at = elements_of(place.block);
        place.end = place.at + (place.block->bytes - header_bytes) / sizeof(edge_node);
    }
    return place.at++;
}

void store_truncate(edge_store &store, const store_place &place)
{
    if (place.block == nullptr) {
        store_discard(store);
        return;
    }
    for (edge_block *block = place.block->newer; block != nullptr; block = block->newer)
        budget_give(store.budget, block->bytes);
    free_edge_blocks(place.block->newer);
    place.block->newer = nullptr;
    store.newest = place.block;
    store.next = place.at;
    store.end = place.end;
    // The next block twice the newest, as though the released ones had never
    // been made.
    const auto newest_elements = static_cast<size_t>(place.end - elements_of(place.block));
    store.block_elements = std::min(largest_block_elements, std::max(first_block_elements, 2 * newest_elements));
}

edge_block *store_finish(edge_store &store)
{
    edge_block *blocks = store.oldest;
    store_start(store, store.budget);
    return blocks;
}

void store_discard(edge_store &store)
{
    for (edge_block *block = store.oldest; block != nullptr; block = block->newer)
        budget_give(store.budget, block->bytes);
    free_edge_blocks(store_finish(store));
}

void free_edge_blocks(edge_block *blocks)
{
    while (blocks != nullptr) {
        edge_block *newer = blocks->newer;
        std::free(blocks);
        blocks = newer;
    }
}
