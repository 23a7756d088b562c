#include "test_graphs.h"

#include <algorithm>
#include <sstream>
#include <utility>

edge_node *make_edge_list(const edge_pairs &edges)
{
    edge_node *head = nullptr;
    edge_node *tail = nullptr;
    for (auto [a, b] : edges) {
        edge_node *element = create_node(a, b, nullptr);
        if (tail == nullptr)
            head = element;
        else
            tail->link = element;
        tail = element;
    }
    return head;
}

csr_graph make_csr(int n, const edge_pairs &edges)
{
    std::vector<edge_node> list;
    for (auto [a, b] : edges)
        list.push_back({a, b, nullptr});
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        list[i].link = &list[i + 1];
    csr_graph g;
    build_graph_view(g, n, list.empty() ? nullptr : list.data());
    return g;
}

std::string describe_graph(int n, const edge_pairs &edges)
{
    std::ostringstream out;
    out << "n=" << n << "; edges:";
    for (auto [a, b] : edges)
        out << ' ' << a << '-' << b;
    return out.str();
}

edge_pairs path(int n)
{
    edge_pairs e;
    for (int v = 1; v < n; ++v)
        e.emplace_back(v, v + 1);
    return e;
}

edge_pairs cycle(int n)
{
    edge_pairs e = path(n);
    e.emplace_back(n, 1);
    return e;
}

edge_pairs star(int n)
{
    edge_pairs e;
    for (int v = 2; v <= n; ++v)
        e.emplace_back(1, v);
    return e;
}

edge_pairs complete(int n, int first)
{
    edge_pairs e;
    for (int a = first; a < first + n; ++a)
        for (int b = a + 1; b < first + n; ++b)
            e.emplace_back(a, b);
    return e;
}

edge_pairs grid(int rows, int cols)
{
    edge_pairs e;
    for (int k = 0; k < rows * cols; ++k) {
        if (k % cols + 1 < cols)
            e.emplace_back(k + 1, k + 2);
        if (k + cols < rows * cols)
            e.emplace_back(k + 1, k + cols + 1);
    }
    return e;
}

edge_pairs rook(int rows, int cols)
{
    edge_pairs e;
    for (int a = 0; a < rows * cols; ++a)
        for (int b = a + 1; b < rows * cols; ++b)
            if (a / cols == b / cols || a % cols == b % cols)
                e.emplace_back(a + 1, b + 1);
    return e;
}

edge_pairs queens(int size)
{
    edge_pairs e;
    for (int a = 0; a < size * size; ++a)
        for (int b = a + 1; b < size * size; ++b) {
            const int dr = b / size - a / size, dc = b % size - a % size;
            if (dr == 0 || dc == 0 || dr == dc || dr == -dc)
                e.emplace_back(a + 1, b + 1);
        }
    return e;
}

edge_pairs satisfiability_graph(const cnf_formula &f, int *nodes)
{
    edge_pairs e;
    for (int v = 0; v < f.variables; ++v)
        e.emplace_back(2 * v + 1, 2 * v + 2);
    int next = 2 * f.variables + 1;
    for (const auto &clause : f.clauses) {
        const int first = next;
        for (int lit : clause) {
            for (int other = first; other < next; ++other)
                e.emplace_back(other, next);
            e.emplace_back(lit + 1, next); // literal 2v + b is node 2v + b + 1
            ++next;
        }
    }
    *nodes = next - 1;
    return e;
}

cnf_formula random_formula(int variables, int clauses, int min_width, std::mt19937 &rng)
{
    cnf_formula f;
    f.variables = variables;
    const int most = std::min(3, variables), least = std::min(min_width, most);
    for (int c = 0; c < clauses; ++c) {
        const int width = least + static_cast<int>(rng() % static_cast<unsigned>(most - least + 1));
        std::vector<int> clause;
        while (static_cast<int>(clause.size()) < width) {
            const int v = static_cast<int>(rng() % static_cast<unsigned>(variables));
            bool repeat = false;
            for (int lit : clause)
                repeat = repeat || lit / 2 == v;
            if (!repeat)
                clause.push_back(2 * v + static_cast<int>(rng() % 2));
        }
        f.clauses.push_back(clause);
    }
    return f;
}

edge_pairs random_edges(int n, int percent, std::mt19937 &rng)
{
    edge_pairs e;
    for (int a = 1; a <= n; ++a)
        for (int b = a + 1; b <= n; ++b)
            if (static_cast<int>(rng() % 100) < percent)
                e.emplace_back(a, b);
    return e;
}

void drop_random_vertex(csr_graph &g, std::vector<int> &name, std::mt19937 &rng)
{
    const int drop = std::uniform_int_distribution<int>(0, g.size - 1)(rng);
    csr_graph smaller;
    smaller.size = g.size - 1;
    smaller.start.assign(1, 0);
    for (int v = 0; v < g.size; ++v) {
        if (v == drop)
            continue;
        for (const int *u = g.begin(v); u != g.end(v); ++u)
            if (*u != drop)
                smaller.adj.push_back(*u > drop ? *u - 1 : *u);
        smaller.start.push_back(static_cast<int>(smaller.adj.size()));
    }
    name.erase(name.begin() + drop);
    g = std::move(smaller);
}
