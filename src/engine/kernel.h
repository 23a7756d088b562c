// A graph under reduction: vertices are taken into the solution or removed
// by rules that keep the maximum size, until no rule applies; what is left is
// the kernel that the searches work on.
//
// Every rule here is size-preserving: alpha(loaded graph) = offset() +
// alpha(kernel), and lift() turns any independent set of the kernel into one
// of the loaded graph that is larger by offset(). Rules may discard maximum
// sets (domination keeps only some of them), so the kernel answers size
// questions only; the tie-break never asks it which set comes first.
//
// Representation: the loaded csr_graph stays untouched; a vertex's
// neighbours are its csr row plus an extension list (only vertices created by
// folding have one), read through alive_ so that removed vertices need no
// list surgery. deg_[v] counts v's alive neighbours exactly.
#ifndef HUEWEAVER_ENGINE_KERNEL_H
#define HUEWEAVER_ENGINE_KERNEL_H

#include <cstdint>
#include <vector>

#include "engine_options.h"
#include "graph_view.h"

class kernel {
public:
    // Starts from g with every vertex alive. g must outlive the kernel.
    // Throws std::bad_alloc.
    void load(const csr_graph &g);

    // Applies the rules until none applies. Throws std::bad_alloc.
    void reduce(const reduction_rules &rules);

    // Members of the solution fixed so far: alpha(g) = offset() + alpha(kernel).
    int offset() const { return offset_; }

    // Vertices still alive.
    int alive() const { return alive_count_; }

    // The vertices still alive (ascending) and the subgraph they induce, with
    // vertex i of out standing for ids[i]. Throws std::bad_alloc.
    void extract(csr_graph &out, std::vector<int> &ids) const;

    // Given an independent set of the kernel as vertex numbers of the loaded
    // graph (alive vertices), returns an independent set of the loaded graph
    // with offset() more members, ascending. Throws std::bad_alloc.
    std::vector<int> lift(const std::vector<int> &kernel_set) const;

private:
    enum op_kind : unsigned char { op_take, op_fold };
    struct op {
        op_kind kind;
        int v, u, w; // take: v; fold: v merged with its neighbours u, w into u
    };

    template <class F>
    void for_each_neighbour(int v, F f) const
    {
        for (const int *x = g_->begin(v); x != g_->end(v); ++x)
            if (alive_[static_cast<std::size_t>(*x)])
                f(*x);
        if (ext_of_[static_cast<std::size_t>(v)] >= 0)
            for (int x : ext_[static_cast<std::size_t>(ext_of_[static_cast<std::size_t>(v)])])
                if (alive_[static_cast<std::size_t>(x)])
                    f(x);
    }
    bool adjacent(int a, int b) const;
    void push(int v);
    void remove(int v);
    void take(int v);
    void add_edge(int a, int b);

    // The rules; each returns true when it changed the graph at v.
    bool reduce_low_degree(int v);
    bool reduce_fold(int v);
    bool reduce_dominated(int v);

    const csr_graph *g_ = nullptr;
    std::vector<unsigned char> alive_;
    std::vector<int> deg_;
    // Per vertex: a sketch of a superset of its closed neighbourhood (the
    // loaded row plus the extension; removals don't clear bits).
    std::vector<std::uint64_t> sketch_;
    std::vector<int> ext_of_; // index into ext_, or -1
    std::vector<std::vector<int>> ext_;
    std::vector<int> queue_; // vertices to look at again
    std::vector<unsigned char> queued_;
    std::vector<op> log_;
    std::vector<unsigned> mark_; // scratch for neighbourhood tests
    std::vector<int> scratch_;
    unsigned stamp_ = 0;
    int offset_ = 0;
    int alive_count_ = 0;
};

#endif
