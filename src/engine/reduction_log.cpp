#include "reduction_log.h"

#include <algorithm>

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }

// As in reduce_domination.cpp: a vertex of larger degree is not looked at as
// the dominated side; its test would cost its degree for every neighbour.
constexpr int dominated_degree_cap = 64;
} // namespace

reduction_log::reduction_log(const csr_graph &g, search_env &env, reduction_log_stats &stats, exact_stats &exact)
    : g_(g), env_(env), options_(env.options), stats_(stats), exact_(exact), status_(at(g.size), alive),
      deg_(at(g.size)), in_set_(at(g.size), 0), head_(at(g.size), -1), component_of_(at(g.size), -1),
      queued_(at(g.size), 0), seen_(at(g.size), 0), local_of_(at(g.size), -1)
{
    for (int v = 0; v < g.size; ++v)
        deg_[at(v)] = g.degree(v);
    closed_sketches(g, sketch_);
}

// Changes v's status, keeping its neighbours' degrees; on the trail.
void reduction_log::set_status(int v, int s)
{
    const int old = status_[at(v)];
    if (old == s)
        return;
    trail_.push_back({t_status, v, old});
    status_[at(v)] = s;
    if ((old == alive) != (s == alive)) {
        const int delta = s == alive ? 1 : -1;
        for (const int *u = g_.begin(v); u != g_.end(v); ++u)
            deg_[at(*u)] += delta;
    }
}

void reduction_log::set_in_set(int v, unsigned char value)
{
    if (in_set_[at(v)] == value)
        return;
    trail_.push_back({t_in_set, v, in_set_[at(v)]});
    in_set_[at(v)] = value;
}

void reduction_log::push(int v)
{
    if (status_[at(v)] == alive && !queued_[at(v)]) {
        queued_[at(v)] = 1;
        queue_.push_back(v);
    }
}

void reduction_log::push_neighbours(int v)
{
    for (const int *u = g_.begin(v); u != g_.end(v); ++u)
        push(*u);
}

bool reduction_log::adjacent(int a, int b) const
{
    if (g_.degree(a) > g_.degree(b))
        std::swap(a, b);
    return std::binary_search(g_.begin(a), g_.end(a), b);
}

// Appends an op keyed by key (its removed vertices follow in removed_).
int reduction_log::log_op(op_kind kind, int key, int dropped)
{
    const int id = static_cast<int>(ops_.size());
    ops_.push_back(op{key, dropped, static_cast<int>(removed_.size()), head_[at(key)], kind, true});
    head_[at(key)] = id;
    trail_.push_back({t_op, id, 0});
    ++stats_.operations;
    return id;
}

// The low-degree rule at alive x: x and its alive neighbours leave, x joins.
bool reduction_log::try_take(int x)
{
    const int d = deg_[at(x)];
    if (d > 2)
        return false;
    int nb[2] = {-1, -1};
    int k = 0;
    for (const int *u = g_.begin(x); u != g_.end(x) && k < d; ++u)
        if (status_[at(*u)] == alive)
            nb[k++] = *u;
    if (d == 2 && !adjacent(nb[0], nb[1]))
        return false;
    const int id = log_op(op_take, x, -1);
    removed_.push_back(x);
    for (int i = 0; i < d; ++i)
        removed_.push_back(nb[i]);
    ++taken_;
    set_status(x, id);
    for (int i = 0; i < d; ++i) {
        set_status(nb[i], id);
        push_neighbours(nb[i]);
    }
    return true;
}

// The domination rule at alive x: the first neighbour u whose closed
// neighbourhood holds N[x] leaves.
bool reduction_log::try_drop(int x)
{
    const int d = deg_[at(x)];
    if (d > dominated_degree_cap)
        return false;
    scratch_.clear();
    std::uint64_t closed = vertex_sketch(x);
    for (const int *u = g_.begin(x); u != g_.end(x); ++u)
        if (status_[at(*u)] == alive) {
            scratch_.push_back(*u);
            closed |= vertex_sketch(*u);
        }
    for (int u : scratch_) {
        // u's sketch covers its closed neighbourhood in g_, a superset of
        // the alive one: a bit of N[x] outside it proves no domination.
        if (deg_[at(u)] < d || (closed & ~sketch_[at(u)]) != 0)
            continue;
        bool dominates = true;
        for (int y : scratch_)
            if (y != u && !adjacent(u, y)) {
                dominates = false;
                break;
            }
        if (!dominates)
            continue;
        const int id = log_op(op_drop, x, u);
        removed_.push_back(u);
        set_status(u, id);
        push_neighbours(u);
        push(x);
        return true;
    }
    return false;
}

void reduction_log::reduce_queue()
{
    for (std::size_t next = 0; next < queue_.size(); ++next) {
        const int v = queue_[next];
        queued_[at(v)] = 0;
        if (status_[at(v)] != alive)
            continue;
        if (options_.rules.degree && try_take(v))
            continue;
        if (options_.rules.domination)
            try_drop(v);
    }
    queue_.clear();
}

void reduction_log::invalidate(int o)
{
    op &p = ops_[at(o)];
    if (!p.valid)
        return;
    p.valid = false;
    trail_.push_back({t_invalid, o, 0});
    ++stats_.invalidated;
    if (p.kind == op_take)
        --taken_;
    work_.push_back(o);
}

int reduction_log::removed_end(int o) const
{
    return at(o) + 1 < ops_.size() ? ops_[at(o) + 1].removed : static_cast<int>(removed_.size());
}

// Brings back the vertices of every invalid op on the work list, and
// invalidates the later ops their return breaks (see the header).
void reduction_log::cascade()
{
    while (!work_.empty()) {
        const int o = work_.back();
        work_.pop_back();
        const int end = removed_end(o);
        for (int i = ops_[at(o)].removed; i < end; ++i) {
            const int r = removed_[at(i)];
            if (status_[at(r)] != o)
                continue; // deleted since
            set_status(r, alive);
            push(r);
            ++stats_.resurrected;
            for (const int *w = g_.begin(r); w != g_.end(r); ++w) {
                push(*w);
                for (int p = head_[at(*w)]; p > o; p = ops_[at(p)].next) {
                    const op &later = ops_[at(p)];
                    // A drop whose u is next to r too still holds.
                    if (later.valid && !(later.kind == op_drop && adjacent(r, later.dropped)))
                        invalidate(p);
                }
            }
        }
    }
}

int reduction_log::build(const std::vector<int> *maximum_set)
{
    for (int v = 0; v < g_.size; ++v)
        push(v);
    reduce_queue();
    region_.clear();
    for (int v = 0; v < g_.size; ++v)
        if (status_[at(v)] == alive)
            region_.push_back(v);
    if (maximum_set != nullptr) {
        // Every op is new to the set (first_new_op_ is 0), and the set is
        // maximum on g, before any op: what carry_set's argument needs.
        for (int v : *maximum_set)
            in_set_[at(v)] = 1;
        carry_set(nullptr, 0);
    } else {
        for (const op &p : ops_)
            if (p.kind == op_take)
                in_set_[at(p.key)] = 1;
        split_and_solve(false);
    }
    std::vector<trail_entry>().swap(trail_); // nothing before this is ever undone
    return alpha();
}

// Deletes the vertices and brings the log up to date up to the kernel's
// components: ops keyed by them invalid, their vertices back, the cascade
// followed, the vertices back reduced again. Returns the trail's mark from
// before, for gather().
std::size_t reduction_log::delete_and_reduce(const int *vertices, int count)
{
    ++stats_.deletions;
    const std::size_t from = trail_.size();
    first_new_op_ = static_cast<int>(ops_.size());
    for (int i = 0; i < count; ++i) {
        const int z = vertices[i];
        const bool was_alive = status_[at(z)] == alive;
        set_status(z, deleted);
        if (was_alive)
            push_neighbours(z);
        for (int p = head_[at(z)]; p >= 0; p = ops_[at(p)].next)
            invalidate(p);
    }
    cascade();
    reduce_queue();
    return from;
}

void reduction_log::undo(std::size_t to)
{
    if (trail_.size() > to)
        ++stats_.undone;
    while (trail_.size() > to) {
        const trail_entry e = trail_.back();
        trail_.pop_back();
        switch (e.kind) {
        case t_status: {
            const int now = status_[at(e.a)];
            status_[at(e.a)] = e.b;
            if ((now == alive) != (e.b == alive)) {
                const int delta = e.b == alive ? 1 : -1;
                for (const int *u = g_.begin(e.a); u != g_.end(e.a); ++u)
                    deg_[at(*u)] += delta;
            }
            break;
        }
        case t_invalid:
            ops_[at(e.a)].valid = true;
            if (ops_[at(e.a)].kind == op_take)
                ++taken_;
            break;
        case t_op: {
            const op &p = ops_.back();
            head_[at(p.key)] = p.next;
            removed_.resize(at(p.removed));
            if (p.kind == op_take)
                --taken_;
            ops_.pop_back();
            break;
        }
        case t_in_set:
            in_set_[at(e.a)] = static_cast<unsigned char>(e.b);
            break;
        case t_component_of:
            component_of_[at(e.a)] = e.b;
            break;
        case t_component: {
            const component &k = components_.back();
            if (!k.dissolved)
                kernel_alpha_ -= k.alpha;
            members_.resize(at(k.begin));
            components_.pop_back();
            break;
        }
        case t_dissolve:
            components_[at(e.a)].dissolved = false;
            kernel_alpha_ += components_[at(e.a)].alpha;
            break;
        }
    }
}
