// The edge list: the graph's edges as a singly linked list of node pairs.
//
// An edge is unordered: (a, b) and (b, a) name the same edge for every lookup
// here. Elements stay in insertion order; the list is named by a pointer to
// its first element and the empty list is a null pointer.
#ifndef HUEWEAVER_VECTOR_H
#define HUEWEAVER_VECTOR_H

struct edge_node {
    int from;
    int to;
    edge_node *link;
};

// A new element holding the three values, or null when memory runs out.
edge_node *create_node(int from, int to, edge_node *link);

// The last element (the one whose link is null) of a non-empty list.
edge_node *find_last_node(edge_node *list);

// Appends (from, to) after the last element of list and returns the new
// element. With a null list the new element belongs to no list and the caller
// keeps it as the head. Null when memory runs out; the list is then unchanged.
edge_node *add_node(edge_node *list, int from, int to);

// 1 when some element of the non-empty list matches the pair {a, b} in either
// orientation, else 0. Stops at the first match.
int exists_in_list(int a, int b, edge_node *list);

// 1 when the element holds (a, b) or (b, a), else 0.
int compare_node(int a, int b, const edge_node *element);

// Releases every element of a list, head to end (null is accepted too).
void free_list(edge_node *list);

// Diagnostic dumps on standard output.
void print_node(const edge_node *element);
void print_list(const edge_node *list);

#endif
