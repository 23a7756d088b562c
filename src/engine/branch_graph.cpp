#include "branch_graph.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

void branch_graph::load(const csr_graph &g)
{
    n_ = g.size;
    adj_.assign(at(n_), {});
    deg_.resize(at(n_));
    for (int v = 0; v < n_; ++v) {
        adj_[at(v)].assign(g.begin(v), g.end(v));
        deg_[at(v)] = g.degree(v);
    }
    closed_sketches(g, sketch_);
    state_.assign(at(n_), alive_state);
    alive_count_ = n_;
    offset_ = 0;
    trail_.clear();
    saved_rows_.clear();
    mods_.clear();
    pool_.clear();
    queue_.clear();
    queued_.assign(at(n_), 0);
    changed_since_lp_ = true;
    matching_fresh_ = false;
    mate_l_.assign(at(n_), -1);
    mate_r_.assign(at(n_), -1);
    left_since_matching_.clear();
    alive_fresh_ = false;
    matched_ = 0;
    stamp_of_.assign(at(n_), 0);
    stamp_ = 0;
    count_.assign(at(n_), 0);
    touch_all();
}

unsigned branch_graph::next_stamp() const
{
    // Room for one more stamp after this one (alternative uses two).
    if (stamp_ >= UINT_MAX - 2) {
        std::fill(stamp_of_.begin(), stamp_of_.end(), 0);
        stamp_ = 0;
    }
    return ++stamp_;
}

const std::vector<int> &branch_graph::alive_vertices()
{
    if (!alive_fresh_) {
        alive_list_.clear();
        for (int v = 0; v < n_; ++v)
            if (state_[at(v)] == alive_state)
                alive_list_.push_back(v);
        alive_fresh_ = true;
    }
    return alive_list_;
}

bool branch_graph::adjacent(int a, int b) const
{
    const std::vector<int> &r = adj_[at(a)];
    return std::binary_search(r.begin(), r.end(), b);
}

void branch_graph::alive_neighbours(int v, std::vector<int> &out) const
{
    out.clear();
    for (int u : adj_[at(v)])
        if (state_[at(u)] == alive_state)
            out.push_back(u);
}

bool branch_graph::is_clique(const std::vector<int> &vertices) const
{
    for (std::size_t i = 0; i < vertices.size(); ++i)
        for (std::size_t j = i + 1; j < vertices.size(); ++j)
            if (!adjacent(vertices[i], vertices[j]))
                return false;
    return true;
}

void branch_graph::touch(int v)
{
    if (!queued_[at(v)]) {
        queued_[at(v)] = 1;
        queue_.push_back(v);
    }
}

void branch_graph::touch_neighbours(int v)
{
    for (int u : adj_[at(v)])
        if (state_[at(u)] == alive_state)
            touch(u);
}

void branch_graph::touch_all()
{
    for (int v = 0; v < n_; ++v)
        if (state_[at(v)] == alive_state)
            touch(v);
    changed_since_lp_ = true;
    matching_fresh_ = false;
}

// deg_ counts alive neighbours of every vertex, so a vertex that leaves
// lowers the count of every vertex of its row, alive or not.
void branch_graph::leave(int v, signed char state)
{
    state_[at(v)] = state;
    --alive_count_;
    if (state == in_state)
        ++offset_;
    for (int u : adj_[at(v)]) {
        --deg_[at(u)];
        if (state_[at(u)] == alive_state)
            touch(u);
    }
    trail_.push_back({t_left, v});
    left_since_matching_.push_back(v);
    alive_fresh_ = false;
    changed_since_lp_ = true;
    matching_fresh_ = false;
}

void branch_graph::set_row(int v, std::vector<int> &&row)
{
    saved_rows_.push_back(std::move(adj_[at(v)]));
    adj_[at(v)] = std::move(row);
    int d = 0;
    for (int u : adj_[at(v)]) {
        d += state_[at(u)] == alive_state;
        sketch_[at(v)] |= vertex_sketch(u);
    }
    deg_[at(v)] = d;
    trail_.push_back({t_row, v});
    changed_since_lp_ = true;
    matching_fresh_ = false;
    touch(v);
}

void branch_graph::remove(int v) { leave(v, out_state); }

void branch_graph::take(int v)
{
    alive_neighbours(v, s4_);
    leave(v, in_state);
    for (int u : s4_)
        leave(u, out_state);
}

std::size_t branch_graph::footprint() const
{
    // Per vertex: a row's header, 13 arrays of ints or bytes (state, degree,
    // queue flags, the matching's and the LP rule's arrays, scratch), the
    // sketch.
    std::size_t bytes = at(n_) * (sizeof(std::vector<int>) + 13 * sizeof(int) + sizeof(std::uint64_t));
    for (const std::vector<int> &row : adj_)
        bytes += row.size() * sizeof(int);
    for (const std::vector<int> &row : saved_rows_)
        bytes += sizeof(std::vector<int>) + row.size() * sizeof(int);
    bytes += trail_.size() * sizeof(trail_entry) + mods_.size() * sizeof(modification) + pool_.size() * sizeof(int);
    return bytes;
}

void branch_graph::undo(std::size_t to)
{
    while (trail_.size() > to) {
        const trail_entry e = trail_.back();
        trail_.pop_back();
        const int v = e.v;
        switch (e.kind) {
        case t_left:
            if (state_[at(v)] == in_state)
                --offset_;
            state_[at(v)] = alive_state;
            ++alive_count_;
            alive_fresh_ = false;
            for (int u : adj_[at(v)])
                ++deg_[at(u)];
            break;
        case t_row: {
            adj_[at(v)].swap(saved_rows_.back());
            saved_rows_.pop_back();
            int d = 0;
            for (int u : adj_[at(v)])
                d += state_[at(u)] == alive_state;
            deg_[at(v)] = d;
            break;
        }
        case t_modification:
            offset_ -= mods_.back().a;
            pool_.resize(mods_.back().first);
            mods_.pop_back();
            break;
        }
    }
    changed_since_lp_ = true;
    matching_fresh_ = false;
}

void branch_graph::fold(const std::vector<int> &s, const std::vector<int> &ns)
{
    const unsigned mark = next_stamp();
    for (int x : s)
        stamp_of_[at(x)] = mark;
    for (int x : ns)
        stamp_of_[at(x)] = mark;
    std::vector<int> around;
    for (int x : ns)
        for (int u : adj_[at(x)])
            if (state_[at(u)] == alive_state && stamp_of_[at(u)] != mark) {
                stamp_of_[at(u)] = mark;
                around.push_back(u);
            }
    std::sort(around.begin(), around.end());

    modification m{m_fold, static_cast<int>(s.size()), pool_.size(), 0};
    pool_.insert(pool_.end(), s.begin(), s.end());
    pool_.insert(pool_.end(), ns.begin(), ns.end());
    m.last = pool_.size();
    mods_.push_back(m);
    trail_.push_back({t_modification, -1});
    offset_ += m.a;

    const int kept = ns[0];
    for (int x : s)
        leave(x, folded_state);
    for (std::size_t i = 1; i < ns.size(); ++i)
        leave(ns[i], folded_state);
    for (int w : around)
        if (!adjacent(w, kept)) {
            std::vector<int> row = adj_[at(w)];
            row.insert(std::upper_bound(row.begin(), row.end(), kept), kept);
            set_row(w, std::move(row));
        }
    set_row(kept, std::move(around));
}

void branch_graph::alternative(const std::vector<int> &a, const std::vector<int> &b)
{
    const unsigned mark = next_stamp();
    const unsigned near_mark = ++stamp_;
    for (int x : a)
        stamp_of_[at(x)] = mark;
    for (int x : b)
        stamp_of_[at(x)] = mark;
    // count_ tells the sides apart: 1 next to A only, 2 next to B only, 3 both.
    std::vector<int> near;
    for (int side = 1; side <= 2; ++side)
        for (int x : side == 1 ? a : b)
            for (int u : adj_[at(x)]) {
                if (state_[at(u)] != alive_state || stamp_of_[at(u)] == mark)
                    continue;
                if (stamp_of_[at(u)] != near_mark) {
                    stamp_of_[at(u)] = near_mark;
                    count_[at(u)] = 0;
                    near.push_back(u);
                }
                count_[at(u)] |= side;
            }
    std::vector<int> na, nb;
    for (int u : near) {
        if (count_[at(u)] == 3)
            leave(u, out_state); // next to both: in neither kind of set
        else
            (count_[at(u)] == 1 ? na : nb).push_back(u);
    }
    std::sort(na.begin(), na.end());
    std::sort(nb.begin(), nb.end());

    modification m{m_alternative, static_cast<int>(a.size()), pool_.size(), 0};
    pool_.insert(pool_.end(), a.begin(), a.end());
    pool_.insert(pool_.end(), b.begin(), b.end());
    pool_.insert(pool_.end(), na.begin(), na.end());
    m.last = pool_.size();
    mods_.push_back(m);
    trail_.push_back({t_modification, -1});
    offset_ += m.a;
    for (int x : a)
        leave(x, folded_state);
    for (int x : b)
        leave(x, folded_state);
    for (int side = 0; side < 2; ++side)
        for (int x : side == 0 ? na : nb) {
            const std::vector<int> &other = side == 0 ? nb : na;
            std::vector<int> row;
            row.reserve(adj_[at(x)].size() + other.size());
            std::set_union(adj_[at(x)].begin(), adj_[at(x)].end(), other.begin(), other.end(), std::back_inserter(row));
            set_row(x, std::move(row));
        }
}

void branch_graph::reduce(const branch_rules &rules, branch_rule_stats &stats)
{
    // Cheap rules first, vertex by vertex from the queue; the costlier local
    // rules only on vertices the cheap ones leave alone; the LP rule, over
    // the whole graph, once nothing local applies.
    for (;;) {
        for (std::size_t next = 0; next < queue_.size(); ++next) {
            const int v = queue_[next];
            queued_[at(v)] = 0;
            if (state_[at(v)] != alive_state)
                continue;
            if (rules.degree && reduce_degree(v))
                ++stats.degree;
            else if (rules.dominance && reduce_dominance(v))
                ++stats.dominance;
            else if (rules.fold && reduce_fold(v))
                ++stats.fold;
            else if (rules.twin && reduce_twin(v))
                ++stats.twin;
            else if (rules.funnel && reduce_funnel(v))
                ++stats.funnel;
            else if (rules.desk && reduce_desk(v))
                ++stats.desk;
            else if (rules.unconfined && reduce_unconfined(v))
                ++stats.unconfined;
            if (next > 4096 && next * 2 > queue_.size()) {
                queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(next + 1));
                next = static_cast<std::size_t>(-1);
            }
        }
        queue_.clear();
        if (!rules.lp || !changed_since_lp_ || alive_count_ == 0)
            return;
        if (reduce_lp())
            ++stats.lp;
        if (queue_.empty())
            return;
    }
}

int branch_graph::clique_cover_bound()
{
    // Vertices by increasing degree (counting sort); each joins the first
    // clique among its neighbours' that it is adjacent to entirely, or starts
    // one. count_ holds a vertex's clique (this call's stamp in stamp_of_),
    // s2_ each clique's size, s3_ how many of the vertex's neighbours are in
    // each clique.
    s1_.clear();
    std::vector<int> &by_degree = s1_;
    const std::vector<int> &alive = alive_vertices();
    int top = 0;
    for (int v : alive)
        top = std::max(top, deg_[at(v)]);
    std::vector<int> first(at(top) + 2, 0);
    for (int v : alive)
        ++first[at(deg_[at(v)]) + 1];
    for (std::size_t d = 1; d < first.size(); ++d)
        first[d] += first[d - 1];
    by_degree.assign(at(alive_count_), 0);
    for (int v : alive)
        by_degree[at(first[at(deg_[at(v)])]++)] = v;
    const unsigned mark = next_stamp();
    s2_.clear();
    s3_.assign(at(alive_count_), 0);
    std::vector<int> &size = s2_;
    std::vector<int> &hits = s3_;
    std::vector<int> touched;
    for (int v : by_degree) {
        touched.clear();
        for (int u : adj_[at(v)])
            if (state_[at(u)] == alive_state && stamp_of_[at(u)] == mark) {
                const int c = count_[at(u)];
                if (hits[at(c)]++ == 0)
                    touched.push_back(c);
            }
        int join = -1;
        for (int c : touched) {
            if (join < 0 && hits[at(c)] == size[at(c)])
                join = c;
            hits[at(c)] = 0;
        }
        if (join < 0) {
            join = static_cast<int>(size.size());
            size.push_back(0);
        }
        ++size[at(join)];
        count_[at(v)] = join;
        stamp_of_[at(v)] = mark;
    }
    return static_cast<int>(size.size());
}

void branch_graph::lift(const std::vector<int> &alive_set, std::vector<int> &out) const
{
    std::vector<unsigned char> in(at(n_), 0);
    for (int v = 0; v < n_; ++v)
        in[at(v)] = state_[at(v)] == in_state;
    for (int v : alive_set)
        in[at(v)] = 1;
    // Newest first: when a modification is undone, every vertex it left
    // alive already has its final membership.
    for (auto m = mods_.rbegin(); m != mods_.rend(); ++m) {
        const int *p = pool_.data() + m->first;
        const std::size_t a = at(m->a);
        if (m->kind == m_fold) {
            const bool merged_in = in[at(p[a])] != 0;
            for (std::size_t i = 0; i < a; ++i)
                in[at(p[i])] = !merged_in;
            for (std::size_t i = a; i < 2 * a + 1; ++i)
                in[at(p[i])] = merged_in;
        } else {
            bool near_a = false;
            for (std::size_t i = 2 * a; i < m->last - m->first; ++i)
                near_a = near_a || in[at(p[i])];
            for (std::size_t i = 0; i < a; ++i) {
                in[at(p[i])] = !near_a;
                in[at(p[a + i])] = near_a;
            }
        }
    }
    out.clear();
    for (int v = 0; v < n_; ++v)
        if (in[at(v)])
            out.push_back(v);
}
