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
    for (const int *u = g_.begin(x); u != g_.end(x); ++u)
        if (status_[at(*u)] == alive)
            scratch_.push_back(*u);
    for (int u : scratch_) {
        if (deg_[at(u)] < d)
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

int reduction_log::build()
{
    for (int v = 0; v < g_.size; ++v)
        push(v);
    reduce_queue();
    for (const op &p : ops_)
        if (p.kind == op_take)
            in_set_[at(p.key)] = 1;
    region_.clear();
    for (int v = 0; v < g_.size; ++v)
        if (status_[at(v)] == alive)
            region_.push_back(v);
    solve_components(-1);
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

// Collects in region_ what the changes on the trail since `from` ask to be
// grouped again: the vertices new to the kernel and everything alive of the
// live components that lost a vertex or gained a neighbour, which are
// dissolved. Vertices that left the kernel lose their component.
void reduction_log::gather(std::size_t from)
{
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    const unsigned first = stamp_;
    region_.clear();
    scratch_.clear(); // components to dissolve
    // The first status entry of a vertex holds its status before the change.
    const std::size_t end = trail_.size();
    for (std::size_t i = from; i < end; ++i) {
        const trail_entry e = trail_[i];
        if (e.kind != t_status || seen_[at(e.a)] == first)
            continue;
        seen_[at(e.a)] = first;
        const bool was = e.b == alive;
        const bool is = status_[at(e.a)] == alive;
        if (was && !is)
            scratch_.push_back(component_of_[at(e.a)]);
        if (!was && is) {
            region_.push_back(e.a);
            for (const int *u = g_.begin(e.a); u != g_.end(e.a); ++u)
                if (status_[at(*u)] == alive && component_of_[at(*u)] >= 0)
                    scratch_.push_back(component_of_[at(*u)]);
        }
    }
    for (int c : scratch_) {
        component &k = components_[at(c)];
        if (k.dissolved)
            continue;
        k.dissolved = true;
        trail_.push_back({t_dissolve, c, 0});
        kernel_alpha_ -= k.alpha;
        for (int i = k.begin; i < k.end; ++i) {
            const int v = members_[at(i)];
            trail_.push_back({t_component_of, v, component_of_[at(v)]});
            component_of_[at(v)] = -1;
            if (status_[at(v)] == alive)
                region_.push_back(v);
        }
    }
}

// Splits the alive vertices of region_ into components and records them, the
// last ones of components_ (alpha still 0). Returns how many.
int reduction_log::split_region()
{
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    const unsigned mark = stamp_;
    for (int v : region_)
        seen_[at(v)] = mark; // in the region, not yet in a component
    const unsigned placed = ++stamp_;
    int made = 0;
    for (int s : region_) {
        if (seen_[at(s)] != mark || status_[at(s)] != alive)
            continue;
        const int begin = static_cast<int>(members_.size());
        members_.push_back(s);
        seen_[at(s)] = placed;
        for (std::size_t k = at(begin); k < members_.size(); ++k)
            for (const int *u = g_.begin(members_[k]); u != g_.end(members_[k]); ++u)
                if (status_[at(*u)] == alive && seen_[at(*u)] != placed) {
                    seen_[at(*u)] = placed;
                    members_.push_back(*u);
                }
        std::sort(members_.begin() + begin, members_.end());
        const int id = static_cast<int>(components_.size());
        components_.push_back(component{0, begin, static_cast<int>(members_.size()), false});
        trail_.push_back({t_component, id, 0});
        for (std::size_t i = at(begin); i < members_.size(); ++i) {
            const int v = members_[i];
            trail_.push_back({t_component_of, v, component_of_[at(v)]});
            component_of_[at(v)] = id;
        }
        ++made;
    }
    return made;
}

// Solves the components split_region just made exactly, their members' marks
// set from the sets found. With need >= 0, the largest is solved last and
// only asked whether it reaches what the others leave of need; returns
// false, with the marks unspecified, when it doesn't.
bool reduction_log::solve_components(int need)
{
    const int made = split_region();
    const int last = static_cast<int>(components_.size());
    int largest = -1;
    if (need >= 0)
        for (int c = last - made; c < last; ++c)
            if (largest < 0 ||
                components_[at(c)].end - components_[at(c)].begin >
                    components_[at(largest)].end - components_[at(largest)].begin)
                largest = c;
    const auto solve = [&](int c, int lower, int stop_at) {
        component &k = components_[at(c)];
        const int size = k.end - k.begin;
        if (size == 1) {
            found_.assign(1, 0);
        } else {
            ++stats_.kernel_solves;
            stats_.kernel_vertices += size;
            induce(g_, members_.data() + k.begin, size, local_of_, sub_);
            found_.clear();
            exact_maximum(sub_, lower, stop_at, found_, env_, exact_);
        }
        for (int i = k.begin; i < k.end; ++i)
            set_in_set(members_[at(i)], 0);
        for (int i : found_)
            set_in_set(members_[at(k.begin + i)], 1);
        k.alpha = static_cast<int>(found_.size());
        kernel_alpha_ += k.alpha;
        return k.alpha;
    };
    for (int c = last - made; c < last; ++c)
        if (c != largest)
            solve(c, 0, 0);
    if (largest < 0)
        return need < 0 || alpha() >= need;
    const int left = need - taken_ - kernel_alpha_;
    if (left <= 0) {
        solve(largest, 0, 0);
        return true;
    }
    // More than left - 1 members, stopping at left: exactly left when the
    // deletion's question is answered yes, as left is all it can reach.
    return solve(largest, left - 1, left) >= left;
}

// The marks of vertices that a deletion took out of the kernel or brought
// back into the log's ops: a vertex removed by a valid op is in the set
// exactly when it is that take's key.
void reduction_log::mark_removed(std::size_t from)
{
    const std::size_t end = trail_.size();
    for (std::size_t i = from; i < end; ++i) {
        const trail_entry e = trail_[i];
        if (e.kind != t_status)
            continue;
        const int by = status_[at(e.a)];
        if (by == alive)
            continue;
        set_in_set(e.a, by >= 0 && ops_[at(by)].kind == op_take && ops_[at(by)].key == e.a ? 1 : 0);
    }
}

// After a deletion that left the log's set, minus the deleted vertices,
// maximum: carries that set through the new ops in log order, each exchange
// the one its rule's argument makes (a take's key replaces its one neighbour
// in the set; a dropped vertex in the set gives way to its x), so that it
// holds every valid take's key and meets the kernel in a maximum set of
// every component. No component is solved.
//
// Why the set is maximum on what the valid old ops leave: it holds the key
// of every valid old take and nothing else those ops removed, and the takes
// count exactly what it loses there; so at every new op it is maximum on the
// graph the op is applied to, which is what each rule's argument needs.
void reduction_log::carry_set(const int *vertices, int count)
{
    for (int i = 0; i < count; ++i)
        set_in_set(vertices[i], 0);
    for (int o = first_new_op_; o < static_cast<int>(ops_.size()); ++o) {
        const op &p = ops_[at(o)];
        if (p.kind == op_take) {
            if (in_set_[at(p.key)])
                continue;
            const int end = removed_end(o);
            for (int i = p.removed; i < end; ++i)
                set_in_set(removed_[at(i)], 0);
            set_in_set(p.key, 1);
        } else if (in_set_[at(p.dropped)]) {
            set_in_set(p.dropped, 0);
            set_in_set(p.key, 1);
        }
    }
    const int made = split_region();
    const int last = static_cast<int>(components_.size());
    for (int c = last - made; c < last; ++c) {
        component &k = components_[at(c)];
        for (int i = k.begin; i < k.end; ++i)
            k.alpha += in_set_[at(members_[at(i)])];
        kernel_alpha_ += k.alpha;
    }
}

int reduction_log::remove(const int *vertices, int count)
{
    const std::size_t from = delete_and_reduce(vertices, count);
    mark_removed(from);
    gather(from);
    solve_components(-1);
    return alpha();
}

bool reduction_log::remove_if_reaches(const int *vertices, int count, int target)
{
    int lost = 0;
    for (int i = 0; i < count; ++i)
        lost += in_set_[at(vertices[i])];
    const std::size_t from = trail_.size();
    const bool keep = alpha() - lost >= target;
    delete_and_reduce(vertices, count);
    if (keep) {
        gather(from);
        carry_set(vertices, count);
        ++stats_.carried;
        return true;
    }
    mark_removed(from);
    gather(from);
    if (solve_components(target))
        return true;
    undo(from);
    return false;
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
