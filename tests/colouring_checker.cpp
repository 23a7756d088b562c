#include "colouring_checker.h"

#include "brute_force.h"

std::string check_colouring(int n, const edge_pairs &edges, const node_classes &classes)
{
    std::vector<int> owner(static_cast<size_t>(n) + 1, -1);
    for (size_t c = 0; c < classes.size(); ++c) {
        if (classes[c].empty())
            return "class " + std::to_string(c + 1) + " is empty";
        for (int v : classes[c]) {
            if (v < 1 || v > n)
                return "class " + std::to_string(c + 1) + " holds node " + std::to_string(v) + " outside 1..n";
            if (owner[v] != -1)
                return "node " + std::to_string(v) + " is in classes " + std::to_string(owner[v] + 1) + " and " +
                    std::to_string(c + 1);
            owner[v] = static_cast<int>(c);
        }
    }
    for (int v = 1; v <= n; ++v)
        if (owner[v] == -1)
            return "node " + std::to_string(v) + " has no class";
    for (auto [a, b] : edges)
        if (owner[a] == owner[b])
            return "edge " + std::to_string(a) + "-" + std::to_string(b) + " inside class " +
                std::to_string(owner[a] + 1);
    return "";
}

std::string check_greedy_maximum(int n, const edge_pairs &edges, const node_classes &classes, size_oracle largest)
{
    if (largest == nullptr)
        largest = brute_max_independent;
    std::vector<bool> left(static_cast<size_t>(n), true);
    for (size_t c = 0; c < classes.size(); ++c) {
        int best = largest(n, edges, left);
        if (static_cast<int>(classes[c].size()) != best)
            return "class " + std::to_string(c + 1) + " has " + std::to_string(classes[c].size()) +
                " nodes, a largest independent set of what was left has " + std::to_string(best);
        for (int v : classes[c])
            left[v - 1] = false;
    }
    return "";
}

node_classes classes_of(const solution *list, int n)
{
    node_classes classes;
    for (; list != nullptr; list = list->link) {
        classes.emplace_back();
        for (int i = 0; i < n; ++i)
            if (list->members[i] == 1)
                classes.back().push_back(i + 1);
    }
    return classes;
}
