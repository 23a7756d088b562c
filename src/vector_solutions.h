// Node-set lists: sets of nodes kept as byte vectors in singly linked lists,
// and the set queries the colour-class selection is built from.
//
// A node-set vector has n bytes; byte i is 1 when node i + 1 is a member and 0
// otherwise. The length n is not stored anywhere: every operation that reads
// a vector takes it as an argument, and all vectors of one run share it.
#ifndef HUEWEAVER_VECTOR_SOLUTIONS_H
#define HUEWEAVER_VECTOR_SOLUTIONS_H

struct solution {
    unsigned char *members; // n bytes, owned by this element alone
    solution *link;
};

// A new element holding a fresh copy of the n bytes of vector, with a null
// link; when prev is not null the element is linked after it, so passing the
// current tail appends. Null when memory for the element or its copy runs out;
// nothing is linked then.
solution *add_solution(const unsigned char *vector, solution *prev, int n);

// The same operation as add_solution, under a second name.
solution *create_solution(const unsigned char *vector, solution *prev, int n);

// A fresh heap copy of the n bytes, or null when memory runs out.
unsigned char *copy_memory(const unsigned char *vector, int n);

// The number of elements of a non-empty list.
int count_nodes(const solution *list);

// 1 when the vectors agree in all n bytes, else 0.
int compare_nodes(const unsigned char *a, const unsigned char *b, int n);

// A new list holding copies of the vectors of the non-empty list, in order.
// Null when the first element can't be made; when a later one can't, the list
// ends with the copies made before it.
solution *copy_list(const solution *list, int n);

// Releases a list with its vectors (null is accepted). The run itself never
// needs this; tests and other callers that build lists do.
void free_solution_list(solution *list);

// Diagnostic dumps: the n bytes as digits without separator, then a newline.
void print_solution(const solution *element, int n);
void print_all_solution(const solution *list, int n);

// --- Cover queries -------------------------------------------------------
// A node is a member exactly when its byte equals 1.

// The number of members of vector.
int count(const unsigned char *vector, int n);

// 1 when some node is a member of both vectors, else 0.
int is_overlap(const unsigned char *a, const unsigned char *b, int n);

// The union of a non-empty list as a new vector owned by the caller, or null
// when it can't be allocated.
unsigned char *blend(const solution *list, int n);

// Adds the members of element to mask and returns mask.
unsigned char *re_blend(unsigned char *mask, const solution *element, int n);

// 1 when the union of the non-empty list covers every node, 0 when it misses
// one, -1 when the union can't be allocated.
int is_perfect_match(const solution *list, int n);

// The element with the most members of a non-empty list; among equals the
// one nearest the head.
solution *find_max_solution(solution *list, int n);

// Among the elements sharing no member with mask, the one with the most
// members, the one nearest the head among equals; null when there is none.
solution *find_max_matching(const unsigned char *mask, solution *list, int n);

#endif
