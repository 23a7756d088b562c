#include "kernel.h"

#include <algorithm>
#include <cstddef>

void kernel::load(const csr_graph &g)
{
    g_ = &g;
    const std::size_t n = static_cast<std::size_t>(g.size);
    alive_.assign(n, 1);
    deg_.resize(n);
    for (int v = 0; v < g.size; ++v)
        deg_[static_cast<std::size_t>(v)] = g.degree(v);
    closed_sketches(g, sketch_);
    ext_of_.assign(n, -1);
    ext_.clear();
    queue_.clear();
    queued_.assign(n, 0);
    log_.clear();
    mark_.assign(n, 0);
    stamp_ = 0;
    offset_ = 0;
    alive_count_ = g.size;
}

// Whether a and b (both alive) are adjacent: a binary search of a's sorted
// row, then a's extension list.
bool kernel::adjacent(int a, int b) const
{
    if (std::binary_search(g_->begin(a), g_->end(a), b))
        return true;
    const int e = ext_of_[static_cast<std::size_t>(a)];
    if (e < 0)
        return false;
    const std::vector<int> &more = ext_[static_cast<std::size_t>(e)];
    return std::find(more.begin(), more.end(), b) != more.end();
}

void kernel::push(int v)
{
    if (!queued_[static_cast<std::size_t>(v)]) {
        queued_[static_cast<std::size_t>(v)] = 1;
        queue_.push_back(v);
    }
}

// Removes v from the graph (it is in no set the rest of the reduction
// builds); its neighbours lose a degree and are looked at again.
void kernel::remove(int v)
{
    alive_[static_cast<std::size_t>(v)] = 0;
    --alive_count_;
    for_each_neighbour(v, [&](int x) {
        --deg_[static_cast<std::size_t>(x)];
        push(x);
    });
}

// Puts v into the solution: v and its neighbours leave the graph.
void kernel::take(int v)
{
    log_.push_back(op{op_take, v, -1, -1});
    ++offset_;
    alive_[static_cast<std::size_t>(v)] = 0;
    --alive_count_;
    // Collected first: removing a neighbour changes what for_each_neighbour
    // would visit next.
    std::vector<int> around;
    for_each_neighbour(v, [&](int x) { around.push_back(x); });
    for (int x : around)
        if (alive_[static_cast<std::size_t>(x)])
            remove(x);
}

void kernel::add_edge(int a, int b)
{
    for (int x : {a, b}) {
        int &slot = ext_of_[static_cast<std::size_t>(x)];
        if (slot < 0) {
            slot = static_cast<int>(ext_.size());
            ext_.emplace_back();
        }
    }
    ext_[static_cast<std::size_t>(ext_of_[static_cast<std::size_t>(a)])].push_back(b);
    ext_[static_cast<std::size_t>(ext_of_[static_cast<std::size_t>(b)])].push_back(a);
    ++deg_[static_cast<std::size_t>(a)];
    ++deg_[static_cast<std::size_t>(b)];
    sketch_[static_cast<std::size_t>(a)] |= vertex_sketch(b);
    sketch_[static_cast<std::size_t>(b)] |= vertex_sketch(a);
}

void kernel::reduce(const reduction_rules &rules)
{
    for (int v = 0; v < g_->size; ++v)
        if (alive_[static_cast<std::size_t>(v)])
            push(v);
    // Breadth-first over the work list: a vertex is looked at again whenever
    // its neighbourhood changed, so when the list runs dry no rule applies
    // anywhere.
    for (std::size_t next = 0; next < queue_.size(); ++next) {
        const int v = queue_[next];
        queued_[static_cast<std::size_t>(v)] = 0;
        if (!alive_[static_cast<std::size_t>(v)])
            continue;
        if (rules.degree && reduce_low_degree(v))
            continue;
        if (rules.fold && reduce_fold(v))
            continue;
        if (rules.domination)
            reduce_dominated(v);
        // The list only grows; reclaim its consumed front now and then.
        if (next > 4096 && next * 2 > queue_.size()) {
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(next + 1));
            next = static_cast<std::size_t>(-1);
        }
    }
    queue_.clear();
}

void kernel::extract(csr_graph &out, std::vector<int> &ids) const
{
    ids.clear();
    for (int v = 0; v < g_->size; ++v)
        if (alive_[static_cast<std::size_t>(v)])
            ids.push_back(v);
    // Kernel numbers via mark_'s storage would need a const_cast; a local
    // map over the alive vertices is just as cheap.
    std::vector<int> local(static_cast<std::size_t>(g_->size), -1);
    for (std::size_t i = 0; i < ids.size(); ++i)
        local[static_cast<std::size_t>(ids[i])] = static_cast<int>(i);
    out.size = static_cast<int>(ids.size());
    out.start.assign(ids.size() + 1, 0);
    out.adj.clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::size_t first = out.adj.size();
        for_each_neighbour(ids[i], [&](int x) { out.adj.push_back(local[static_cast<std::size_t>(x)]); });
        std::sort(out.adj.begin() + static_cast<std::ptrdiff_t>(first), out.adj.end());
        out.start[i + 1] = static_cast<int>(out.adj.size());
    }
}

std::vector<int> kernel::lift(const std::vector<int> &kernel_set) const
{
    std::vector<unsigned char> in(static_cast<std::size_t>(g_->size), 0);
    for (int v : kernel_set)
        in[static_cast<std::size_t>(v)] = 1;
    // Backwards through the log: when an operation is undone, every vertex
    // it created or kept alive already has its final membership.
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        if (it->kind == op_take) {
            in[static_cast<std::size_t>(it->v)] = 1;
        } else if (in[static_cast<std::size_t>(it->u)]) {
            in[static_cast<std::size_t>(it->w)] = 1; // the merged vertex stood for u and w
        } else {
            in[static_cast<std::size_t>(it->v)] = 1;
        }
    }
    std::vector<int> out;
    for (int v = 0; v < g_->size; ++v)
        if (in[static_cast<std::size_t>(v)])
            out.push_back(v);
    return out;
}
