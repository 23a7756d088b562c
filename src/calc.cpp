#include "calc.h"

#include "mis_search.h"
#include "progress.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

int no_of_nodes = 0;
edge_node *root_list = nullptr;
unsigned char *node_array = nullptr;
solution *v_solution = nullptr;
solution *v_last_solution = nullptr;

// Set when a candidate can't be stored: the walk then unwinds without further
// tests and init_problem reports the allocation failure.
static int enumeration_failed = 0;

// Graphs above this many nodes are not enumerated: each class is found by the
// exact search instead (mis_search), which answers the selection's two
// queries -- the largest candidate, and the largest one disjoint from the
// classes taken -- straight from the graph, with the same tie-break. Up to
// it the enumeration's 2^n tests cost no more than the search; see calc.h
// for the measurement behind the value.
int exhaustive_cutoff = default_exhaustive_cutoff;

// The search's view of the graph, when the search is used; and the vector it
// writes each class into before the selection copies it.
static mis_graph *search_graph = nullptr;
static unsigned char *search_choice = nullptr;
static int search_limit = 0; // no class is larger than the one before it

// The colouring and the union of its classes. Kept at module level for the
// whole process: the driver only borrows the result list for printing.
static solution *result_list = nullptr;
static unsigned char *cover_mask = nullptr;

// Whether the edge list joins some node to itself, found once per set-up:
// such a node is in no candidate, so the graph has no colouring.
static int self_loop_found = 0;

// 1 when some element of the edge list joins a node to itself.
static int has_self_loop(const edge_node *list)
{
    for (; list != nullptr; list = list->link)
        if (list->from == list->to)
            return 1;
    return 0;
}

// Sets the search up in place of the enumeration: the adjacency bitsets and
// the class vector. 0 on success, 1 when memory runs out. A graph with a
// self-loop needs neither: it has no colouring, which get_solution reports
// without searching.
static int init_search()
{
    mis_graph_free(search_graph);
    search_graph = nullptr;
    std::free(search_choice);
    search_choice = nullptr;
    if (self_loop_found)
        return 0;
    search_graph = mis_graph_create(no_of_nodes, root_list);
    search_choice = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(no_of_nodes)));
    return search_graph == nullptr || search_choice == nullptr;
}

static int uses_search()
{
    return no_of_nodes > exhaustive_cutoff;
}

int init_problem(int size, edge_node *list)
{
    no_of_nodes = size;
    root_list = list;
    self_loop_found = has_self_loop(list);
    if (size > 0 && uses_search()) {
        if (init_search() != 0) {
            std::printf("malloc failed ... exiting!\n");
            return 1;
        }
        solve();
        return 0;
    }
    // One spare byte, so that n = 0 still gets a vector and null from malloc
    // means only "out of memory".
    node_array = size < 0 ? nullptr : static_cast<unsigned char *>(std::malloc(static_cast<size_t>(size) + 1));
    if (node_array == nullptr) {
        std::printf("malloc failed ... exiting!\n");
        return 1;
    }
    init_array();
    enumeration_failed = 0;
    solve();
    std::free(node_array);
    node_array = nullptr;
    if (enumeration_failed) {
        std::printf("malloc failed ... exiting!\n");
        return 1;
    }
    return 0;
}

void init_array()
{
    for (int i = 0; i < no_of_nodes; ++i)
        node_array[i] = 0;
    node_array[0] = 1;
}

int solve()
{
    // A repeated set-up (tests do that) starts from an empty list; the run
    // itself calls this once.
    free_solution_list(v_solution);
    v_solution = nullptr;
    v_last_solution = nullptr;
    std::printf("Solving problem ... please wait\n");
    // A graph without nodes has no non-empty subset to test, and the
    // search keeps no candidate list at all.
    if (no_of_nodes == 0 || uses_search())
        return 1;
    if (no_of_nodes != 1)
        make_combinations(1);
    decide();
    change_bool(0);
    if (no_of_nodes != 1)
        make_combinations(1);
    return 1;
}

// Each call tests 2^(n - pos) subsets: the first recursive call, one test,
// one flip, then the tail, written as a loop that goes on with pos + 1.
// Together with solve the tests meet the subsets in reflected Gray code order
// run backwards: test i sees g(2^n - 1 - i), node 1 as the top bit.
void make_combinations(int pos)
{
    for (;;) {
        if (enumeration_failed)
            return;
        if (pos + 1 != no_of_nodes)
            make_combinations(pos + 1);
        decide();
        change_bool(pos);
        if (pos + 1 == no_of_nodes)
            return;
        ++pos;
    }
}

void decide()
{
    if (enumeration_failed || !calculate_function(root_list))
        return;
    solution *element = add_solution(node_array, v_last_solution, no_of_nodes);
    if (element == nullptr) {
        enumeration_failed = 1;
        return;
    }
    if (v_solution == nullptr)
        v_solution = element;
    v_last_solution = element;
}

int calculate_function(edge_node *list)
{
    for (; list != nullptr; list = list->link) {
        assert(list->from >= 1 && list->from <= no_of_nodes);
        assert(list->to >= 1 && list->to <= no_of_nodes);
        if (node_array[list->from - 1] != 0 && node_array[list->to - 1] != 0)
            return 0;
    }
    return 1;
}

void change_bool(int pos)
{
    node_array[pos] = node_array[pos] == 0 ? 1 : 0;
}

void print_node_data(const unsigned char *vector, int n)
{
    for (int i = 0; i < n; ++i)
        std::printf("%d", vector[i]);
    std::printf("\n");
}

void print_node_array()
{
    print_node_data(node_array, no_of_nodes);
}

// The largest candidate sharing no node with mask, the one found first among
// equals; its members are read before the next query. Null when there is
// none, and on the search path also when memory runs out: either way the
// selection finds no colouring.
static const unsigned char *largest_disjoint(const unsigned char *mask)
{
    const int n = no_of_nodes;
    if (!uses_search()) {
        solution *found = find_max_matching(mask, v_solution, n);
        return found == nullptr ? nullptr : found->members;
    }
    int size = mis_first_met(search_graph, mask, search_limit, search_choice);
    if (size <= 0)
        return nullptr;
    search_limit = size;
    return search_choice;
}

// The largest candidate of all, the one found first among equals; null as
// for largest_disjoint.
static const unsigned char *largest_candidate()
{
    const int n = no_of_nodes;
    if (!uses_search())
        return find_max_solution(v_solution, n)->members;
    unsigned char *nothing = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(n), 1));
    if (nothing == nullptr)
        return nullptr;
    search_limit = n;
    const unsigned char *found = largest_disjoint(nothing);
    std::free(nothing);
    return found;
}

solution *get_solution()
{
    const int n = no_of_nodes;
    free_solution_list(result_list);
    result_list = nullptr;
    std::free(cover_mask);
    cover_mask = nullptr;
    // No candidate at all (no nodes, or every node carries a self-loop), or
    // a node with a self-loop, which no candidate holds and so no class can
    // cover: the selection would end empty-handed after its last class.
    if (n <= 0 || self_loop_found || (!uses_search() && v_solution == nullptr))
        return nullptr;

    const unsigned char *first = largest_candidate();
    if (first == nullptr)
        return nullptr;
    solution *tail = add_solution(first, nullptr, n);
    if (tail == nullptr)
        return nullptr;
    result_list = tail;
    cover_mask = blend(result_list, n);
    // For the progress display: the classes taken and the nodes they hold.
    int classes_taken = 1;
    long long coloured = count(tail->members, n);
    for (;;) {
        int covered = is_perfect_match(result_list, n);
        if (covered == 1)
            return result_list;
        if (covered == -1 || cover_mask == nullptr)
            return nullptr;
        progress_class(classes_taken + 1, coloured);
        // Invariant: cover_mask is the union of the result list.
        const unsigned char *next = largest_disjoint(cover_mask);
        if (next == nullptr)
            return nullptr;
        tail = add_solution(next, tail, n);
        if (tail == nullptr)
            return nullptr;
        re_blend(cover_mask, tail, n);
        ++classes_taken;
        coloured += count(tail->members, n);
    }
}
