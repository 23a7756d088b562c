#include "node_ids.h"

#include <climits>
#include <cstdlib>

namespace {

size_t slot_of(uint64_t key, size_t capacity)
{
    // splitmix64's finaliser: consecutive ids spread over the table.
    key ^= key >> 30;
    key *= 0xbf58476d1ce4e5b9ULL;
    key ^= key >> 27;
    key *= 0x94d049bb133111ebULL;
    key ^= key >> 31;
    return static_cast<size_t>(key) & (capacity - 1);
}

// Doubles the table (or makes the first one). False when memory or the
// budget runs out.
bool grow(id_table &table)
{
    const size_t capacity = table.capacity == 0 ? 1024 : table.capacity * 2;
    if (!budget_take(table.budget, capacity * sizeof(id_slot)))
        return false;
    auto *slots = static_cast<id_slot *>(index_table(capacity * sizeof(id_slot)));
    if (slots == nullptr) {
        budget_give(table.budget, capacity * sizeof(id_slot));
        return false;
    }
    for (size_t i = 0; i < table.capacity; ++i) {
        if (table.slots[i].key == 0)
            continue;
        size_t at = slot_of(table.slots[i].key, capacity);
        while (slots[at].key != 0)
            at = (at + 1) & (capacity - 1);
        slots[at] = table.slots[i];
    }
    id_table_discard(table);
    table.slots = slots;
    table.capacity = capacity;
    return true;
}

struct sort_item {
    uint64_t id;
    int number; // provisional
};

// Sorts items by id, least significant byte first, leaving out the bytes in
// which all ids agree (the high ones, for most files). scratch holds as many
// items as items; the result ends up in one of the two, which is returned.
sort_item *radix_sort(sort_item *items, sort_item *scratch, size_t count)
{
    // On the stack (16 KB), not static: two loads may run at once.
    size_t histogram[8][256] = {};
    for (size_t i = 0; i < count; ++i)
        for (int digit = 0; digit < 8; ++digit)
            ++histogram[digit][(items[i].id >> (8 * digit)) & 0xff];
    for (int digit = 0; digit < 8; ++digit) {
        size_t *bucket = histogram[digit];
        if (bucket[(items[0].id >> (8 * digit)) & 0xff] == count)
            continue;
        size_t start = 0;
        for (int b = 0; b < 256; ++b) {
            const size_t size = bucket[b];
            bucket[b] = start;
            start += size;
        }
        for (size_t i = 0; i < count; ++i)
            scratch[bucket[(items[i].id >> (8 * digit)) & 0xff]++] = items[i];
        sort_item *swap = items;
        items = scratch;
        scratch = swap;
    }
    return items;
}

} // namespace

void id_table_start(id_table &table, memory_budget *budget)
{
    table.slots = nullptr;
    table.capacity = 0;
    table.count = 0;
    table.budget = budget;
    table.pending_count = 0;
}

bool number_ids(id_table &table, size_t count, int *numbers)
{
    // Room for the whole batch first, so no slot moves while it is probed.
    while (4 * (table.count + count) > 3 * table.capacity)
        if (!grow(table))
            return false;
    for (size_t i = 0; i < count; ++i)
        __builtin_prefetch(table.slots + slot_of(table.pending[i] + 1, table.capacity));
    for (size_t i = 0; i < count; ++i) {
        const uint64_t key = table.pending[i] + 1;
        size_t at = slot_of(key, table.capacity);
        id_slot *slot = table.slots + at;
        while (slot->key != 0 && slot->key != key) {
            at = (at + 1) & (table.capacity - 1);
            slot = table.slots + at;
        }
        if (slot->key == 0) {
            if (table.count == INT_MAX)
                return false;
            slot->key = key;
            slot->number = static_cast<int>(++table.count);
        }
        numbers[i] = slot->number;
    }
    return true;
}

bool finish_ids(id_table &table, edge_node *list, unsigned long long **sorted)
{
    *sorted = nullptr;
    const size_t count = table.count;
    if (count == 0) {
        id_table_discard(table);
        return true;
    }
    const size_t sort_bytes = 2 * count * sizeof(sort_item);
    const size_t kept_bytes = count * (sizeof(unsigned long long) + sizeof(int));
    if (!budget_take(table.budget, sort_bytes + kept_bytes)) {
        id_table_discard(table);
        return false;
    }
    auto *items = static_cast<sort_item *>(std::malloc(count * sizeof(sort_item)));
    auto *scratch = static_cast<sort_item *>(std::malloc(count * sizeof(sort_item)));
    auto *ids = static_cast<unsigned long long *>(std::malloc(count * sizeof(unsigned long long)));
    auto *rank = static_cast<int *>(std::malloc(count * sizeof(int)));
    bool ok = items != nullptr && scratch != nullptr && ids != nullptr && rank != nullptr;
    if (ok) {
        size_t used = 0;
        for (size_t i = 0; i < table.capacity; ++i)
            if (table.slots[i].key != 0)
                items[used++] = {table.slots[i].key - 1, table.slots[i].number};
        id_table_discard(table);
        const sort_item *in_order = radix_sort(items, scratch, count);
        for (size_t i = 0; i < count; ++i) {
            ids[i] = in_order[i].id;
            rank[in_order[i].number - 1] = static_cast<int>(i + 1);
        }
        for (edge_node *e = list; e != nullptr; e = e->link) {
            e->from = rank[e->from - 1];
            e->to = rank[e->to - 1];
        }
    }
    id_table_discard(table);
    std::free(items);
    std::free(scratch);
    std::free(rank);
    budget_give(table.budget, sort_bytes + count * sizeof(int));
    if (!ok) {
        std::free(ids);
        return false;
    }
    *sorted = ids;
    return true;
}

void id_table_discard(id_table &table)
{
    std::free(table.slots);
    budget_give(table.budget, table.capacity * sizeof(id_slot));
    table.slots = nullptr;
    table.capacity = 0;
}
