#include "edge_dedup.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keys a partition holds on average: its table (twice as many slots, 8
// bytes each) then takes 32 KiB, within the second-level cache.
constexpr size_t partition_keys = 2048;
constexpr int most_partition_bits = 16;

// The partition of a key whose mix is hash: its top bits.
size_t partition_of(uint64_t hash, int bits) { return bits == 0 ? 0 : static_cast<size_t>(hash >> (64 - bits)); }

// The scratch one removal needs, charged to the budget as one amount.
struct repeat_scratch {
    uint64_t *keys;   // every element's key, partition by partition
    uint64_t *repeat; // a bit per entry of keys: a later occurrence
    size_t *start;    // partition p's keys: [start[p], start[p + 1])
    size_t *fill;     // the next free entry of each partition
    uint64_t *table;  // one partition's distinct keys, open addressing
    size_t table_capacity;
    size_t charged;
};

void release(repeat_scratch &scratch, memory_budget *budget)
{
    std::free(scratch.keys);
    std::free(scratch.repeat);
    std::free(scratch.start);
    std::free(scratch.fill);
    std::free(scratch.table);
    budget_give(budget, scratch.charged);
}

// Power of two at least n.
size_t power_of_two_above(size_t n)
{
    size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// Replaces the table by one of twice the slots holding the same keys (the
// first `used` slots of the old one are in use as a table of capacity
// used_capacity). False when memory or the budget runs out.
bool grow_table(repeat_scratch &scratch, size_t used_capacity, memory_budget *budget)
{
    const size_t capacity = scratch.table_capacity * 2;
    if (!budget_take(budget, capacity * sizeof(uint64_t)))
        return false;
    auto *table = static_cast<uint64_t *>(std::calloc(capacity, sizeof(uint64_t)));
    if (table == nullptr) {
        budget_give(budget, capacity * sizeof(uint64_t));
        return false;
    }
    for (size_t i = 0; i < used_capacity; ++i) {
        const uint64_t key = scratch.table[i];
        if (key == 0)
            continue;
        size_t at = static_cast<size_t>(mix(key)) & (capacity - 1);
        while (table[at] != 0)
            at = (at + 1) & (capacity - 1);
        table[at] = key;
    }
    std::free(scratch.table);
    budget_give(budget, scratch.table_capacity * sizeof(uint64_t));
    scratch.charged += capacity * sizeof(uint64_t);
    scratch.charged -= scratch.table_capacity * sizeof(uint64_t);
    scratch.table = table;
    scratch.table_capacity = capacity;
    return true;
}

// Marks the later occurrences among partition [first, last) of the keys.
// The zero key (the one pair whose key wraps) never enters the table: its
// first occurrence is noted apart. Returns how many it marked, or SIZE_MAX
// when memory runs out.
size_t mark_partition(repeat_scratch &scratch, size_t first, size_t last, memory_budget *budget)
{
    // Twice the keys' slots, so the table is at most half full, unless the
    // partition holds more keys than the table has room for: then it grows
    // with the distinct keys, which a partition full of repeats has few of.
    size_t capacity = power_of_two_above(2 * (last - first));
    if (capacity > scratch.table_capacity)
        capacity = scratch.table_capacity;
    std::memset(scratch.table, 0, capacity * sizeof(uint64_t));
    size_t used = 0;
    size_t marked = 0;
    bool seen_zero = false;
    for (size_t i = first; i < last; ++i) {
        const uint64_t key = scratch.keys[i];
        bool repeated = false;
        if (key == 0) {
            repeated = seen_zero;
            seen_zero = true;
        } else {
            size_t at = static_cast<size_t>(mix(key)) & (capacity - 1);
            while (scratch.table[at] != 0 && scratch.table[at] != key)
                at = (at + 1) & (capacity - 1);
            repeated = scratch.table[at] == key;
            if (!repeated) {
                scratch.table[at] = key;
                if (4 * ++used > 3 * capacity) {
                    if (!grow_table(scratch, capacity, budget))
                        return SIZE_MAX;
                    capacity = scratch.table_capacity;
                }
            }
        }
        if (repeated) {
            scratch.repeat[i / 64] |= uint64_t{1} << (i % 64);
            ++marked;
        }
    }
    return marked;
}

// Takes the scratch for count elements in 2^bits partitions. False when
// memory or the budget runs out (nothing then held).
bool take_scratch(repeat_scratch &scratch, size_t count, int bits, memory_budget *budget)
{
    const size_t partitions = size_t{1} << bits;
    const size_t words = (count + 63) / 64;
    scratch.table_capacity = 4 * partition_keys;
    scratch.charged = count * sizeof(uint64_t) + words * sizeof(uint64_t) + (2 * partitions + 1) * sizeof(size_t) +
        scratch.table_capacity * sizeof(uint64_t);
    if (!budget_take(budget, scratch.charged)) {
        scratch.charged = 0;
        return false;
    }
    scratch.keys = static_cast<uint64_t *>(std::malloc(count * sizeof(uint64_t)));
    scratch.repeat = static_cast<uint64_t *>(std::calloc(words, sizeof(uint64_t)));
    scratch.start = static_cast<size_t *>(std::calloc(partitions + 1, sizeof(size_t)));
    scratch.fill = static_cast<size_t *>(std::malloc(partitions * sizeof(size_t)));
    scratch.table = static_cast<uint64_t *>(std::malloc(scratch.table_capacity * sizeof(uint64_t)));
    if (scratch.keys == nullptr || scratch.repeat == nullptr || scratch.start == nullptr || scratch.fill == nullptr ||
        scratch.table == nullptr) {
        release(scratch, budget);
        return false;
    }
    return true;
}

// Rewrites the list without the marked elements: each element meets its
// key's entry again by walking the partitions in the same order as when
// they were filled.
void drop_marked(edge_builder &builder, repeat_scratch &scratch, int bits)
{
    const size_t partitions = size_t{1} << bits;
    std::memcpy(scratch.fill, scratch.start, partitions * sizeof(size_t));
    store_place place = store_front(builder.store);
    edge_node *kept_tail = nullptr;
    size_t kept = 0;
    size_t loops = 0;
    // Kept elements move to the front of the store, never past the one
    // being read, which is read in full before its place may be written.
    for (edge_node *e = builder.head; e != nullptr;) {
        edge_node *const next = e->link;
        const int from = e->from;
        const int to = e->to;
        const size_t entry = scratch.fill[partition_of(mix(pair_key(from, to)), bits)]++;
        if ((scratch.repeat[entry / 64] >> (entry % 64) & 1) == 0) {
            edge_node *const target = store_take(place);
            target->from = from;
            target->to = to;
            target->link = nullptr;
            if (kept_tail == nullptr)
                builder.head = target;
            else
                kept_tail->link = target;
            kept_tail = target;
            ++kept;
            loops += from == to;
        }
        e = next;
    }
    if (kept_tail == nullptr)
        builder.head = nullptr;
    builder.tail = kept_tail;
    builder.distinct = kept;
    builder.distinct_loops = loops;
    store_truncate(builder.store, place);
}

} // namespace

bool remove_repeats(edge_builder &builder)
{
    const size_t count = builder.distinct;
    if (count == builder.checked)
        return true;
    int bits = 0;
    while (bits < most_partition_bits && (count >> bits) > partition_keys)
        ++bits;
    repeat_scratch scratch{};
    if (!take_scratch(scratch, count, bits, builder.budget))
        return false;
    const size_t partitions = size_t{1} << bits;
    for (const edge_node *e = builder.head; e != nullptr; e = e->link)
        ++scratch.start[partition_of(mix(pair_key(e->from, e->to)), bits) + 1];
    for (size_t p = 0; p < partitions; ++p)
        scratch.start[p + 1] += scratch.start[p];
    std::memcpy(scratch.fill, scratch.start, partitions * sizeof(size_t));
    for (const edge_node *e = builder.head; e != nullptr; e = e->link) {
        const uint64_t key = pair_key(e->from, e->to);
        scratch.keys[scratch.fill[partition_of(mix(key), bits)]++] = key;
    }
    size_t marked = 0;
    for (size_t p = 0; p < partitions; ++p) {
        const size_t found = mark_partition(scratch, scratch.start[p], scratch.start[p + 1], builder.budget);
        if (found == SIZE_MAX) {
            release(scratch, builder.budget);
            return false;
        }
        marked += found;
    }
    if (marked > 0)
        drop_marked(builder, scratch, bits);
    builder.checked = builder.distinct;
    release(scratch, builder.budget);
    return true;
}
