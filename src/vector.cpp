#include "vector.h"

#include <cstdio>
#include <cstdlib>

edge_node *create_node(int from, int to, edge_node *link)
{
    auto *element = static_cast<edge_node *>(std::malloc(sizeof(edge_node)));
    if (element == nullptr)
        return nullptr;
    element->from = from;
    element->to = to;
    element->link = link;
    return element;
}

edge_node *find_last_node(edge_node *list)
{
    while (list->link != nullptr)
        list = list->link;
    return list;
}

// The walk to the end is repeated on every call: the list keeps no tail
// pointer. Callers that append in bulk keep their own tail and link directly.
edge_node *add_node(edge_node *list, int from, int to)
{
    edge_node *element = create_node(from, to, nullptr);
    if (element == nullptr || list == nullptr)
        return element;
    while (list->link != nullptr)
        list = list->link;
    list->link = element;
    return element;
}

int compare_node(int a, int b, const edge_node *element)
{
    return (element->from == a && element->to == b) || (element->from == b && element->to == a);
}

int exists_in_list(int a, int b, edge_node *list)
{
    for (; list != nullptr; list = list->link)
        if (compare_node(a, b, list))
            return 1;
    return 0;
}

void free_list(edge_node *list)
{
    while (list != nullptr) {
        edge_node *next = list->link;
        std::free(list);
        list = next;
    }
}

void print_node(const edge_node *element)
{
    std::printf("%s", element->link == nullptr ? "LAST_NODE -- :" : "NODE -- ");
    std::printf("from: %d - to: %d\n", element->from, element->to);
}

void print_list(const edge_node *list)
{
    if (list == nullptr) {
        std::printf("Empty list");
        return;
    }
    for (; list != nullptr; list = list->link)
        print_node(list);
}
