// The kernel's components, the other half of reduction_log: after a
// deletion, the vertices it touched grouped into components again, the
// components solved exactly (or asked only what a question needs), and the
// log's set carried through the new ops when it stays maximum. The log's
// own upkeep (ops, cascade, trail, undo) is in reduction_log.cpp.
#include "reduction_log.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }

// For the span of one question, the engine's local searches take the
// cheap questions' steps (question_local_search_steps, with its
// measurement). Every search of the question runs within the span, its
// threads included, so none reads the options as they change.
class question_steps {
public:
    explicit question_steps(search_env &env) : env_(env), saved_(env.options.local_search_steps)
    {
        env_.options.local_search_steps = env_.options.question_local_search_steps;
    }
    ~question_steps() { env_.options.local_search_steps = saved_; }
    question_steps(const question_steps &) = delete;
    question_steps &operator=(const question_steps &) = delete;

private:
    search_env &env_;
    long long saved_;
};

} // namespace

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
    int fresh = 0;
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
            ++fresh;
            region_.push_back(e.a);
            for (const int *u = g_.begin(e.a); u != g_.end(e.a); ++u)
                if (status_[at(*u)] == alive && component_of_[at(*u)] >= 0)
                    scratch_.push_back(component_of_[at(*u)]);
        }
    }
    single_dissolved_ = -1;
    region_fresh_ = fresh;
    int dissolved = 0;
    for (int c : scratch_) {
        component &k = components_[at(c)];
        if (k.dissolved)
            continue;
        k.dissolved = true;
        single_dissolved_ = ++dissolved == 1 ? c : -1;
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

// Whether region_ is one component still: gather's single dissolved
// component C less the vertices R that left it, with the few vertices F new
// to the kernel (at region_'s front) each joined to it, where R left its
// alive neighbours (the boundary) connected. A search from one boundary
// vertex over the region, of at most a quarter of it, that meets every
// other one shows it: any path of C through R enters and leaves R at
// boundary vertices, which the search connects, and each vertex of F has a
// path into C - R. On road networks a deletion takes a few vertices out of
// a component of thousands (and the ops it undoes bring a few back), so
// that its splitting went over the whole component and sorted it after
// nearly every decision (0.88 s of the tie-break thread's time on BAY);
// the search around the hole mostly closes it within a few dozen vertices.
bool reduction_log::region_stays_whole()
{
    // More new vertices than this are split with the rest.
    constexpr int most_fresh = 64;
    if (single_dissolved_ < 0 || region_.empty() ||
        region_.size() < static_cast<std::size_t>(options_.log_whole_vertices) || region_fresh_ > most_fresh)
        return false;
    if (++stamp_ > std::numeric_limits<unsigned>::max() - 4) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    const unsigned loose = stamp_; // in F, not yet joined
    const unsigned joined = ++stamp_;
    const unsigned boundary = ++stamp_;
    const unsigned visited = ++stamp_;
    const std::size_t fresh = at(region_fresh_);
    for (std::size_t i = 0; i < region_.size(); ++i)
        seen_[at(region_[i])] = i < fresh ? loose : joined;
    // F joins C - R one vertex at a time, each through a neighbour joined
    // before it; a pass that joins none leaves the rest apart.
    for (std::size_t left = fresh; left > 0;) {
        const std::size_t before = left;
        for (std::size_t i = 0; i < fresh; ++i) {
            const int f = region_[i];
            if (seen_[at(f)] != loose)
                continue;
            for (const int *u = g_.begin(f); u != g_.end(f); ++u)
                if (seen_[at(*u)] == joined) {
                    seen_[at(f)] = joined;
                    --left;
                    break;
                }
        }
        if (left == before)
            return false;
    }
    scratch_.clear(); // the boundary
    const component &k = components_[at(single_dissolved_)];
    for (int i = k.begin; i < k.end; ++i) {
        const int gone = members_[at(i)];
        if (status_[at(gone)] == alive)
            continue;
        for (const int *u = g_.begin(gone); u != g_.end(gone); ++u)
            if (seen_[at(*u)] == joined) {
                seen_[at(*u)] = boundary;
                scratch_.push_back(*u);
            }
    }
    if (scratch_.size() <= 1)
        return true;
    const std::size_t budget = region_.size() / 4;
    std::size_t met = 1;
    around_.assign(1, scratch_[0]); // the search's queue
    seen_[at(scratch_[0])] = visited;
    for (std::size_t q = 0; q < around_.size() && met < scratch_.size(); ++q) {
        if (around_.size() > budget)
            return false;
        const int v = around_[q];
        for (const int *u = g_.begin(v); u != g_.end(v); ++u) {
            const unsigned s = seen_[at(*u)];
            if (s != joined && s != boundary)
                continue;
            met += s == boundary;
            seen_[at(*u)] = visited;
            around_.push_back(*u);
        }
    }
    return met == scratch_.size();
}

// Records members_[begin..) (ascending) as a new component, alpha still 0,
// on the trail.
void reduction_log::add_component(int begin)
{
    const int id = static_cast<int>(components_.size());
    components_.push_back(component{0, begin, static_cast<int>(members_.size()), false});
    trail_.push_back({t_component, id, 0});
    for (std::size_t i = at(begin); i < members_.size(); ++i) {
        const int v = members_[i];
        trail_.push_back({t_component_of, v, component_of_[at(v)]});
        component_of_[at(v)] = id;
    }
}

// Splits the alive vertices of region_ into components and records them, the
// last ones of components_ (alpha still 0). Returns how many.
int reduction_log::split_region()
{
    const bool whole = region_stays_whole();
    single_dissolved_ = -1;
    if (whole) {
        ++stats_.kept_whole;
        // region_ holds F, then the old component's alive members in its
        // order: merged into one ascending list, as split_region's own
        // components are.
        const int begin = static_cast<int>(members_.size());
        const auto fresh_end = region_.begin() + region_fresh_;
        std::sort(region_.begin(), fresh_end);
        members_.resize(members_.size() + region_.size());
        std::merge(region_.begin(), fresh_end, fresh_end, region_.end(), members_.begin() + begin);
        add_component(begin);
        return 1;
    }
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
        sort_vertices(members_.data() + begin, members_.size() - at(begin), g_.size, sort_buffer_);
        add_component(begin);
        ++made;
    }
    return made;
}

bool reduction_log::questions_cheap() const
{
    return questions_ >= options_.question_cheap_after &&
        (questions_ == 0 || question_nodes_ / questions_ < options_.question_cheap_nodes);
}

// Solves component c (made by split_region) exactly: more than lower
// members, stopping at stop_at (lower > 0: a question, with the cheap
// questions' steps once they are cheap and the questions' cover memory);
// its members' marks set from the set found and its alpha recorded.
// Returns the size found.
int reduction_log::solve_component(int c, int lower, int stop_at)
{
    component &k = components_[at(c)];
    const int size = k.end - k.begin;
    if (size == 1) {
        found_.assign(1, 0);
    } else {
        ++stats_.kernel_solves;
        stats_.kernel_vertices += size;
        induce(g_, members_.data() + k.begin, size, local_of_, sub_);
        found_.clear();
        const bool question = lower > 0;
        const bool cheap = question && questions_cheap();
        const long long before = exact_.branch_nodes + exact_.search_nodes;
        const auto start = std::chrono::steady_clock::now();
        {
            std::optional<question_steps> steps;
            if (cheap) {
                steps.emplace(env_);
                ++stats_.cheap_questions;
            }
            cover_memory *memory = nullptr;
            if (question && options_.question_cover_memory) {
                question_memory_.names.assign(members_.begin() + k.begin, members_.begin() + k.end);
                question_memory_.beyond = g_.size;
                memory = &question_memory_;
            }
            exact_maximum(sub_, lower, stop_at, found_, env_, exact_, memory);
        }
        if (question) {
            ++questions_;
            question_nodes_ += exact_.branch_nodes + exact_.search_nodes - before;
            question_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    record_set(c, found_);
    return components_[at(c)].alpha;
}

// Component c's maximum set is `found` (indices into its members): their
// marks, its alpha.
void reduction_log::record_set(int c, const std::vector<int> &found)
{
    component &k = components_[at(c)];
    for (int i = k.begin; i < k.end; ++i)
        set_in_set(members_[at(i)], 0);
    for (int i : found)
        set_in_set(members_[at(k.begin + i)], 1);
    k.alpha = static_cast<int>(found.size());
    kernel_alpha_ += k.alpha;
}

// Splits region_ into components (split_region) and solves them exactly,
// all but the largest when leave_largest, which it returns (-1: none made,
// or none left) for the caller to ask only what a question needs.
int reduction_log::split_and_solve(bool leave_largest)
{
    const int made = split_region();
    const int last = static_cast<int>(components_.size());
    int largest = -1;
    if (leave_largest)
        for (int c = last - made; c < last; ++c)
            if (largest < 0 ||
                components_[at(c)].end - components_[at(c)].begin >
                    components_[at(largest)].end - components_[at(largest)].begin)
                largest = c;
    for (int c = last - made; c < last; ++c)
        if (c != largest)
            solve_component(c, 0, 0);
    return largest;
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

void reduction_log::commit()
{
    trail_.clear();
    // Members of live components are alive and their component_of_ is the
    // component's id; dissolved ones' ranges are dead. Once those are half
    // of members_, the live components are copied down and renumbered.
    std::size_t live = 0;
    for (const component &k : components_)
        if (!k.dissolved)
            live += at(k.end - k.begin);
    if (live * 2 >= members_.size())
        return;
    std::vector<int> members;
    members.reserve(live);
    std::size_t kept = 0;
    for (std::size_t c = 0; c < components_.size(); ++c) {
        const component k = components_[c];
        if (k.dissolved)
            continue;
        const int begin = static_cast<int>(members.size());
        for (int i = k.begin; i < k.end; ++i) {
            const int v = members_[at(i)];
            component_of_[at(v)] = static_cast<int>(kept);
            members.push_back(v);
        }
        components_[kept++] = component{k.alpha, begin, static_cast<int>(members.size()), false};
    }
    components_.resize(kept);
    members_.swap(members);
}

int reduction_log::remove(const int *vertices, int count)
{
    const std::size_t from = delete_and_reduce(vertices, count);
    mark_removed(from);
    gather(from);
    split_and_solve(false);
    return alpha();
}

// The part remove_if_reaches and remove_or_set_aside share: deletes the
// vertices and settles what it can without a question of the largest
// changed component. Returns 1 (they are removed and the graph reaches
// target), 0 (it can't: the log as it was from `from`), or 2 (the deletion
// applied, and the largest component, `largest`, to be asked whether it
// holds `left` members: whether the graph reaches target).
int reduction_log::delete_and_settle(const int *vertices, int count, int target, std::size_t from, int &largest,
                                     int &left)
{
    int lost = 0;
    for (int i = 0; i < count; ++i)
        lost += in_set_[at(vertices[i])];
    if (alpha() - lost >= target) {
        delete_and_reduce(vertices, count);
        gather(from);
        carry_set(vertices, count);
        ++stats_.carried;
        return 1;
    }
    delete_and_reduce(vertices, count);
    mark_removed(from);
    gather(from);
    largest = split_and_solve(true);
    if (largest < 0) {
        if (alpha() >= target)
            return 1;
        undo(from);
        return 0;
    }
    left = target - taken_ - kernel_alpha_;
    if (left <= 0) {
        solve_component(largest, 0, 0);
        return 1;
    }
    return 2;
}

int reduction_log::remove_or_set_aside(const int *vertices, int count, int target, question &q)
{
    const std::size_t from = trail_.size();
    int largest = -1, left = 0;
    const int settled = delete_and_settle(vertices, count, target, from, largest, left);
    if (settled != 2)
        return settled;
    const component &k = components_[at(largest)];
    induce(g_, members_.data() + k.begin, k.end - k.begin, local_of_, q.graph);
    q.lower = left - 1;
    q.stop_at = left;
    q.cheap = questions_cheap();
    q.names.assign(members_.begin() + k.begin, members_.begin() + k.end);
    undo(from);
    return 2;
}

bool reduction_log::remove_with_set(const int *vertices, int count, int target, const std::vector<int> &found)
{
    const std::size_t from = trail_.size();
    int largest = -1, left = 0;
    const int settled = delete_and_settle(vertices, count, target, from, largest, left);
    if (settled != 2)
        return settled == 1;
    if (static_cast<int>(found.size()) >= left) {
        record_set(largest, found);
        return true;
    }
    if (solve_component(largest, left - 1, left) >= left)
        return true;
    undo(from);
    return false;
}

bool reduction_log::remove_if_reaches(const int *vertices, int count, int target)
{
    // With no set given, remove_with_set asks the question itself.
    return remove_with_set(vertices, count, target, {});
}
