#include "edge_builder.h"

#include "edge_dedup.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

bool budget_take(memory_budget *budget, size_t bytes)
{
    if (bytes > budget->limit - budget->used)
        return false;
    budget->used += bytes;
    return true;
}

void budget_give(memory_budget *budget, size_t bytes) { budget->used -= bytes < budget->used ? bytes : budget->used; }

size_t default_memory_budget()
{
    size_t limit = SIZE_MAX;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page_size > 0)
        limit = static_cast<size_t>(pages) / 2 * static_cast<size_t>(page_size);
    rlimit address_space{};
    if (getrlimit(RLIMIT_AS, &address_space) == 0 && address_space.rlim_cur != RLIM_INFINITY &&
        address_space.rlim_cur < limit)
        limit = static_cast<size_t>(address_space.rlim_cur);
    return limit;
}

void *index_table(size_t bytes)
{
    constexpr size_t huge_page = size_t{2} << 20;
    if (bytes < 4 * huge_page)
        return std::calloc(1, bytes);
    const size_t rounded = (bytes + huge_page - 1) / huge_page * huge_page;
    void *table = std::aligned_alloc(huge_page, rounded);
    if (table == nullptr)
        return nullptr;
    // Only advice: a kernel without huge pages still gives zeroed memory.
    madvise(table, rounded, MADV_HUGEPAGE);
    std::memset(table, 0, bytes);
    return table;
}

namespace {

// Slots hold a pair's key plus one, so that a zeroed table is an empty one.
constexpr uint64_t empty_slot = 0;

// A matched pair's slot has the top bit set. Matches are only made on pairs of
// positive ints, whose keys leave that bit clear; other keys may use it, so
// the bit is masked off only in tables that have seen a match.
constexpr uint64_t matched_flag = uint64_t{1} << 63;

size_t slot_of(uint64_t key, size_t capacity) { return static_cast<size_t>(mix(key)) & (capacity - 1); }

// The key bits of a slot: all of them, or all but matched_flag once the
// table holds matches.
uint64_t key_mask(const edge_builder &builder) { return builder.matched > 0 ? ~matched_flag : ~uint64_t{0}; }

// Doubles the index (or makes the first one). False when memory or the
// budget runs out.
bool grow_index(edge_builder &builder)
{
    const size_t capacity = builder.capacity == 0 ? 1024 : builder.capacity * 2;
    if (!budget_take(builder.budget, capacity * sizeof(uint64_t)))
        return false;
    auto *slots = static_cast<uint64_t *>(index_table(capacity * sizeof(uint64_t)));
    if (slots == nullptr) {
        budget_give(builder.budget, capacity * sizeof(uint64_t));
        return false;
    }
    const uint64_t mask = key_mask(builder);
    for (size_t i = 0; i < builder.capacity; ++i) {
        uint64_t slot = builder.slots[i];
        if (slot == empty_slot)
            continue;
        size_t at = slot_of(slot & mask, capacity);
        while (slots[at] != empty_slot)
            at = (at + 1) & (capacity - 1);
        slots[at] = slot;
    }
    std::free(builder.slots);
    budget_give(builder.budget, builder.capacity * sizeof(uint64_t));
    builder.slots = slots;
    builder.capacity = capacity;
    return true;
}

// The slot holding key (whose mix is hash), or the free slot where it would
// go.
size_t find_slot(const edge_builder &builder, uint64_t key, uint64_t hash, uint64_t mask)
{
    size_t at = static_cast<size_t>(hash) & (builder.capacity - 1);
    while (builder.slots[at] != empty_slot && (builder.slots[at] & mask) != key)
        at = (at + 1) & (builder.capacity - 1);
    return at;
}

// Whether a list whose repeats are removed at the end should have them
// removed now: when the next block and the removal's own tables (about 9
// bytes an element, and some megabytes) would not fit in the budget beside
// the list, as happens when a file repeats its pairs many times over, and
// the list has grown by an eighth since the last removal (a list of
// distinct pairs near the bound is not gone over again and again).
bool repeats_crowd_budget(const edge_builder &builder)
{
    const edge_store &store = builder.store;
    if (builder.indexed || store.next != store.end || builder.distinct < builder.checked + builder.checked / 8 + 1024)
        return false;
    constexpr size_t slack = size_t{4} << 20;
    const size_t coming = builder.distinct + store.block_elements;
    const size_t needed = coming * 9 + store.block_elements * sizeof(edge_node) + slack;
    return needed > builder.budget->limit - builder.budget->used;
}

// Appends {a, b} to the list. False when memory or the budget runs out.
bool append(edge_builder &builder, int a, int b)
{
    if (repeats_crowd_budget(builder) && !remove_repeats(builder))
        return false;
    edge_node *element = store_node(builder.store, a, b, nullptr);
    if (element == nullptr)
        return false;
    if (builder.tail == nullptr)
        builder.head = element;
    else
        builder.tail->link = element;
    builder.tail = element;
    ++builder.distinct;
    builder.distinct_loops += a == b;
    return true;
}

// Handles one queued match: marks the pair, or records that it is missing.
void handle_match(edge_builder &builder, const pending_edge &edge)
{
    const size_t at = builder.capacity == 0 ? 0 : find_slot(builder, edge.key, edge.hash, ~matched_flag);
    if (builder.capacity == 0 || builder.slots[at] == empty_slot) {
        if (builder.unmatched_line == 0) {
            builder.unmatched_line = edge.line;
            builder.unmatched_a = edge.a;
            builder.unmatched_b = edge.b;
        }
        return;
    }
    if ((builder.slots[at] & matched_flag) == 0) {
        builder.slots[at] |= matched_flag;
        ++builder.matched;
    }
}

// Releases the index only.
void release_index(edge_builder &builder)
{
    std::free(builder.slots);
    budget_give(builder.budget, builder.capacity * sizeof(uint64_t));
    builder.slots = nullptr;
    builder.capacity = 0;
}

} // namespace

void builder_start(edge_builder &builder, memory_budget *budget)
{
    builder.head = nullptr;
    builder.tail = nullptr;
    store_start(builder.store, budget);
    builder.indexed = false;
    builder.checked = 0;
    builder.slots = nullptr;
    builder.capacity = 0;
    builder.used = 0;
    builder.has_empty_key = false;
    builder.budget = budget;
    builder.distinct = 0;
    builder.distinct_loops = 0;
    builder.matched = 0;
    builder.unmatched_line = 0;
    builder.unmatched_a = 0;
    builder.unmatched_b = 0;
    builder.pending_count = 0;
}

void builder_keep_index(edge_builder &builder) { builder.indexed = true; }

bool flush_edges(edge_builder &builder)
{
    if (!builder.indexed)
        return remove_repeats(builder);
    // Room for the whole batch first, so no slot moves while it is probed.
    while (4 * (builder.used + builder.pending_count) > 3 * builder.capacity)
        if (!grow_index(builder))
            return false;
    for (size_t i = 0; i < builder.pending_count; ++i)
        __builtin_prefetch(builder.slots + (builder.pending[i].hash & (builder.capacity - 1)));
    for (size_t i = 0; i < builder.pending_count; ++i) {
        const pending_edge &edge = builder.pending[i];
        if (edge.match) {
            handle_match(builder, edge);
            continue;
        }
        if (edge.key == empty_slot) {
            if (builder.has_empty_key)
                continue;
            builder.has_empty_key = true;
        } else {
            const size_t at = find_slot(builder, edge.key, edge.hash, key_mask(builder));
            if (builder.slots[at] != empty_slot)
                continue;
            builder.slots[at] = edge.key;
            ++builder.used;
        }
        if (!append(builder, edge.a, edge.b))
            return false;
    }
    builder.pending_count = 0;
    return true;
}

bool add_edge(edge_builder &builder, int a, int b)
{
    if (!builder.indexed)
        return append(builder, a, b);
    const uint64_t key = pair_key(a, b);
    builder.pending[builder.pending_count++] = {key, mix(key), a, b, 0, false};
    return builder.pending_count < edge_batch || flush_edges(builder);
}

bool match_edge(edge_builder &builder, int a, int b, long line)
{
    const uint64_t key = pair_key(a, b);
    builder.pending[builder.pending_count++] = {key, mix(key), a, b, line, true};
    return builder.pending_count < edge_batch || flush_edges(builder);
}

bool edge_matched(const edge_builder &builder, int a, int b)
{
    if (builder.capacity == 0)
        return false;
    const uint64_t key = pair_key(a, b);
    const size_t at = find_slot(builder, key, mix(key), ~matched_flag);
    return (builder.slots[at] & matched_flag) != 0;
}

edge_node *builder_finish(edge_builder &builder, edge_block **blocks)
{
    release_index(builder);
    edge_node *list = builder.head;
    *blocks = store_finish(builder.store);
    builder_start(builder, builder.budget);
    return list;
}

void builder_discard(edge_builder &builder)
{
    release_index(builder);
    store_discard(builder.store);
    builder_start(builder, builder.budget);
}
