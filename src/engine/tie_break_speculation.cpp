// Settling a decision, and answering the reduction log's questions on other
// threads while the tie-break walks on (speculation).
//
// Why it pays. On road networks nearly every exact question of a class is
// asked of the reduction log, where the enumeration's preference and the
// log's set disagree: with an odd number chosen so far it prefers v out,
// and v is in the log's set (can v stay out?); with an even number it
// prefers v in, and v is out of the set (can v join?). Both are mostly
// answered no: BAY's first class, two threads, 5,600 no against 1,000 yes
// for the first kind, 2,100 against 480 for the second, 3.2 s and 1.8 s of
// the walk's own time. Each is a search of its own, too small to share
// out. So the question is set aside (reduction_log::remove_or_set_aside)
// and searched on another thread, while this one walks on as if the answer
// were no (v joins, or stays out), and the decisions after it follow; the
// next such question goes to the searches when none waits unclaimed, and is
// asked here otherwise.
//
// Why it is exact. Every decision depends only on the graph and the
// decisions before it (which vertices a maximum set consistent with them can
// hold), never on which witness or log set the walk holds. With the answer
// no, what was done meanwhile is what the walk would have done. With yes,
// all of it is taken back: the log by its trail (nothing is committed while
// a question is out), the walk's states and pairing by undo_; v takes the
// decision the enumeration prefers, and the log takes the set the search
// found. Only the log's decisions are taken meanwhile; at any other kind
// (the pairing's closures, the clause walk) the walk stops and waits for
// every answer. The answers are taken in the order the questions were set
// aside, so a yes takes back the questions after it too, answered or not.
//
// Threads. The searches beside the walk (one per thread but the walk's,
// speculation_searches) and the walk share nothing that either writes but
// the queue of questions (aside_queue, under its lock): each question's
// graph is a copy of its own, and each side searches with its own options
// (the walk's questions change env's, question_steps), counters (added in
// afterwards) and cover memory (one per search, kept from one speculation to
// the next). They run as the items of one parallel_for_each (parallel.h),
// the walk first, so that with one thread it runs alone and answers every
// question itself.
#include "tie_break.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "parallel.h"

namespace {
std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Questions are set aside in rounds of aside_trial answers; a round where
// more than one in aside_yes_part was yes (every yes takes work back) is
// followed by a pause of aside_pause questions asked as usual, twice as long
// after each such round in a row. vc-exact_007's first class: 15 yes of 39.
// BAY's first class answers about one in seven yes, and rounds of 16 with a
// pause that doubled for good paused it ever longer by chance: with both
// kinds of question, four threads took 6.9 s against 5.4 s (single runs).
constexpr long long aside_trial = 64;
constexpr long long aside_yes_part = 3;
constexpr long long aside_pause = 64;

// ... and while the log's questions take this long to search on average:
// handing one over and back costs a thread's wake-up or two, some 100
// microseconds on a shared machine. BAY's take about 0.6 ms each;
// vc-exact_007's about 0.1 ms, and set aside they made its colouring 1.14
// times as long (median of 21 runs, side by side).
constexpr double aside_min_seconds = 300e-6;
} // namespace

void tie_break::set_state(int v, unsigned char s)
{
    if (speculating_)
        undo_.push_back({v, state_[at(v)], false});
    state_[at(v)] = s;
}

// v leaves the undecided vertices, joining the set when in: its undecided
// neighbours then leave too.
void tie_break::settle(int v, bool in, int &size, std::vector<int> &chosen)
{
    unpair(v);
    if (!in) {
        set_state(v, dropped);
        return;
    }
    set_state(v, taken);
    ++size;
    chosen.push_back(v);
    for (const int *u = g_.begin(v); u != g_.end(v); ++u)
        if (state_[at(*u)] == undecided) {
            set_state(*u, dropped);
            unpair(*u);
        }
}

// Whether decide() settles v on the reduction log.
bool tie_break::on_log(int v) const
{
    return log_ && loose_[at(v)] && !(cover_ && cover_->manages(v)) && !(unmet_cover_ && unmet_cover_->manages(v));
}

// Whether v's decision is a question worth setting aside, and which: on the
// log, with an undecided neighbour (else v is in every maximum set, no
// question), where the enumeration's preference and the log's set disagree.
// With an odd number chosen the enumeration prefers v out: can v, in the
// log's set, stay out (stay_out)? With an even number it prefers v in: can
// v, out of the log's set, join (join)? Both are answered no four to six
// times in five on road networks.
tie_break::aside_kind tie_break::speculates(int v, int size) const
{
    if (!on_log(v))
        return aside_kind::none;
    const bool in_set = log_->in_set(log_id_[at(v)]);
    const aside_kind kind = size % 2 != 0 ? (in_set ? aside_kind::stay_out : aside_kind::none)
                                          : (in_set ? aside_kind::none : aside_kind::join);
    if (kind == aside_kind::none)
        return kind;
    for (const int *u = g_.begin(v); u != g_.end(v); ++u)
        if (state_[at(*u)] == undecided)
            return kind;
    return aside_kind::none;
}

// Whether to set aside the question speculates() names: when the log's
// questions are cheap (a class of hard ones keeps the threads for each
// one's own search) yet take long enough on average to pay for handing one
// over (aside_min_seconds), and this round's answers are mostly no
// (aside_trial, with its measurement). Counts the pause.
bool tie_break::aside_pays(const engine_options &options)
{
    if (options.speculate_questions == speculation_rule::always)
        return true;
    if (!log_->questions_cheap() || log_->question_seconds() < aside_min_seconds)
        return false;
    if (aside_skip_ > 0) {
        --aside_skip_;
        return false;
    }
    if (aside_answers_ < aside_trial)
        return true;
    const bool pays = aside_yes_ * aside_yes_part <= aside_answers_;
    if (!pays) {
        aside_pause_ = aside_pause_ == 0 ? aside_pause : 2 * aside_pause_;
        aside_skip_ = aside_pause_;
    } else {
        aside_pause_ = 0;
    }
    aside_answers_ = 0;
    aside_yes_ = 0;
    return pays;
}

// The question speculates() names (kind), asked of the log at v: can v take
// the decision the enumeration prefers? Returns whether v is in (the log
// then decided so: 0 or 1), or 2 when the answer needs an exact search, set
// aside in q (the log as it was).
int tie_break::ask_aside(int v, aside_kind kind, reduction_log::question &q, tie_break_stats &stats)
{
    ++stats.decisions;
    ++stats.logged;
    ++stats.disagreements;
    ++stats.log_questions;
    const bool preferred = kind == aside_kind::join;
    const int target = log_deletion(v, preferred);
    const int answer = log_->remove_or_set_aside(deleting_.data(), static_cast<int>(deleting_.size()), target, q);
    if (answer == 2)
        return 2;
    if (answer == 1) {
        ++stats.log_questions_yes;
        return preferred ? 1 : 0;
    }
    take_no_on_log(v, kind);
    return preferred ? 0 : 1;
}

// The answer no to v's question of kind taken on the log: v joins when it
// couldn't stay out, its neighbours leaving with it; it stays out when it
// couldn't join. Either way the log's set agrees with the decision (it
// holds v in the first case and not in the second) and carries over.
void tie_break::take_no_on_log(int v, aside_kind kind)
{
    const int target = log_deletion(v, kind == aside_kind::stay_out);
    log_->remove_if_reaches(deleting_.data(), static_cast<int>(deleting_.size()), target);
}

namespace {

// The questions set aside and not yet taken as answered, oldest first, each
// with where the walk stood before it. The walk pushes them and takes their
// answers in order, on one thread; the searches beside it (serve, one per
// thread beside the walk) claim them in turn and answer them, and so does
// the walk itself when it needs the oldest answer and no search has claimed
// that question (there is none free, or none has started). A question is
// claimed once, by one side, under the lock; each side searches with state
// of its own. The walk fills an entry before pushing it and reads it only
// once answered; a search touches only the question it claimed.
struct aside_entry {
    int index;             // the candidate it decides
    bool join;             // the question's kind: can it join (else: can it stay out)?
    std::size_t mark;      // the log's trail before it
    std::size_t undo_size; // undo_'s size before it
    int size;              // members chosen before it
    std::size_t chosen;    // chosen's size before it
    reduction_log::question q;
    int answer = -1;          // -1 until answered; 1: yes (the vertex can take the preferred decision)
    bool abandoned = false;   // its search ended without an answer (it threw)
    long long nodes = 0;      // the search nodes it took
    double seconds = 0;       // ... and the time
    std::vector<int> found{}; // with yes, the set that shows it, in q.graph's numbering
};

class aside_queue {
public:
    void push(aside_entry &&e)
    {
        std::lock_guard<std::mutex> lock(m_);
        items_.push_back(std::move(e));
        cv_.notify_all();
    }

    // A search's side: claims and answers the questions in order with
    // `answer` until stopped; says so when it returns, however it returns.
    template <class F>
    void serve(F &&answer)
    {
        std::unique_lock<std::mutex> lock(m_);
        ++serving_;
        struct gone {
            aside_queue &a;
            ~gone()
            {
                // Reached with the lock held, as every return below is.
                --a.serving_;
                a.cv_.notify_all();
            }
        } said{*this};
        for (;;) {
            cv_.wait(lock, [&] { return stop_ || claimed_ < base_ + items_.size(); });
            if (stop_)
                return;
            aside_entry &e = items_[claimed_++ - base_];
            lock.unlock();
            int a = -1;
            try {
                a = answer(e);
            } catch (...) {
                lock.lock();
                e.abandoned = true;
                throw;
            }
            lock.lock();
            e.answer = a;
            cv_.notify_all();
        }
    }

    // The walk's side: the oldest question's answer, -1 while there is none
    // yet. With wait, it answers that question itself (with `answer`) when
    // no search has claimed it, or waits for the search that has; -2 when
    // that search has ended without an answer (or every search has ended,
    // which can't leave a claimed question unanswered but by throwing).
    template <class F>
    int front_answer(bool wait, F &&answer)
    {
        std::unique_lock<std::mutex> lock(m_);
        if (items_.empty())
            return -1;
        aside_entry &e = items_.front();
        if (e.answer >= 0 || !wait)
            return e.answer;
        if (claimed_ == base_) {
            ++claimed_;
            lock.unlock();
            const int a = answer(e);
            lock.lock();
            e.answer = a;
            return a;
        }
        cv_.wait(lock, [&] { return e.answer >= 0 || e.abandoned || serving_ == 0; });
        return e.answer >= 0 ? e.answer : -2;
    }
    aside_entry &front() { return items_.front(); }
    void pop()
    {
        std::lock_guard<std::mutex> lock(m_);
        items_.pop_front();
        ++base_;
    }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    // Whether a question waits that no one has claimed.
    bool waiting()
    {
        std::lock_guard<std::mutex> lock(m_);
        return claimed_ < base_ + items_.size();
    }
    // Tells the search to end once it has answered the question it holds.
    void stop()
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<aside_entry> items_;
    std::size_t base_ = 0;    // entries ever popped: the number of items_[0]
    std::size_t claimed_ = 0; // entries ever claimed, by either side
    bool stop_ = false;
    int serving_ = 0; // the searches serving now
};

// At most this many questions are out at once, or two for each search
// beside the walk where that is more: past it the walk waits for the
// oldest answer, so that what a yes takes back stays small.
constexpr std::size_t aside_depth = 8;

// While questions are out, the log keeps its whole trail (12 bytes an entry,
// and the members of the components it dissolved); past this many entries,
// or one per vertex and edge end of the log's graph where that is fewer
// (but at least aside_trail_floor), the walk waits for every answer and
// commits. Without the second bound, a walk that ran ahead of a slow search
// (vc-exact_153 beside thirteen busy processes) kept 10 MB of trail, and
// its colouring's peak passed the memory bound (45 MB against 41).
constexpr std::size_t aside_trail_limit = 1 << 20;
constexpr std::size_t aside_trail_floor = 1 << 16;

} // namespace

// Decides candidates[i], whose question speculates() names first_kind (not
// none). When its question needs an exact search, that search goes to
// another thread, and this one walks on as if the answer were no, setting
// aside the next such question whenever none waits unclaimed (and asking it
// itself otherwise), until it meets a
// decision that is not the log's or an answer yes, whose vertex it then
// decides again, everything since taken back. Returns the index of the first
// candidate not decided.
int tie_break::speculate(const int *candidates, int count, int i, aside_kind first_kind, int &size,
                         std::vector<int> &chosen, search_env &env, tie_break_stats &stats)
{
    reduction_log::question first;
    const int answer = ask_aside(candidates[i], first_kind, first, stats);
    if (answer != 2) {
        settle(candidates[i], answer == 1, size, chosen);
        log_->commit();
        return i + 1;
    }

    // The searches beside the walk: one per thread but the walk's, or
    // speculation_searches where that is fewer.
    const int threads = threads_to_use(env.options.threads);
    const int wanted = env.options.speculation_searches;
    const int searches = threads < 2 ? 0 : wanted > 0 ? std::min(wanted, threads - 1) : threads - 1;

    // Each side's own state for its searches: options (the walk's questions
    // change env's for their span, question_steps), counters and, for each
    // search beside the walk, a cover memory.
    struct searcher_state {
        search_env env;
        exact_stats stats;
    };
    searcher_state own;
    std::vector<searcher_state> beside(at(searches));
    own.env.options = env.options;
    own.env.options.threads = 1;
    for (searcher_state &state : beside) {
        state.env.options = env.options;
        state.env.options.threads = 1;
    }
    // The local search's steps for a question, cheap or not, read here once:
    // the walk's own questions change env's while the search runs.
    const long long plain_steps = env.options.local_search_steps;
    const long long cheap_steps = env.options.question_local_search_steps;
    // Answers a question set aside: can its vertex take the preferred
    // decision?
    const auto search_aside = [&](aside_entry &e, searcher_state &state, cover_memory *memory) {
        state.env.options.local_search_steps = e.q.cheap ? cheap_steps : plain_steps;
        if (memory != nullptr) {
            memory->names.swap(e.q.names);
            memory->beyond = loose_sub_.size;
        }
        const long long before = state.stats.branch_nodes + state.stats.search_nodes;
        const auto start = std::chrono::steady_clock::now();
        const bool yes =
            exact_maximum(e.q.graph, e.q.lower, e.q.stop_at, e.found, state.env, state.stats, memory) >= e.q.stop_at;
        e.nodes = state.stats.branch_nodes + state.stats.search_nodes - before;
        e.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return yes ? 1 : 0;
    };
    if (aside_memories_.size() < at(searches))
        aside_memories_.resize(at(searches));
    const auto search_beside = [&](int k, aside_entry &e) {
        cover_memory *memory = env.options.question_cover_memory ? &aside_memories_[at(k)] : nullptr;
        return search_aside(e, beside[at(k)], memory);
    };
    const auto search_here = [&](aside_entry &e) { return search_aside(e, own, nullptr); };
    // A question too small to pay for handing it over is asked as usual,
    // on this thread (the log does again the little it did to set it aside).
    const long long min_vertices = env.options.speculation_min_vertices;
    if (first.graph.size < min_vertices) {
        decide(candidates[i], size, chosen, env, stats);
        return i + 1;
    }

    aside_queue queue;
    const long long at_least = env.options.speculation_min_decisions;
    const std::size_t depth = std::max(aside_depth, 2 * at(searches));
    const std::size_t trail_limit =
        std::min(aside_trail_limit, std::max(aside_trail_floor, at(loose_sub_.size) + loose_sub_.adj.size()));
    speculating_ = true;
    undo_.clear();
    struct stop_speculating {
        tie_break &t;
        aside_queue &q;
        ~stop_speculating()
        {
            t.speculating_ = false;
            q.stop();
        }
    } guard{*this, queue};
    int next = i;
    std::optional<aside_entry> back; // the question answered yes (or left unanswered)

    // Sets aside the question of kind of candidates[at] (in q) and decides
    // its vertex as the answer no would have it.
    const auto set_aside = [&](int at, aside_kind kind, reduction_log::question &&q) {
        const int v = candidates[at];
        ++stats.speculations;
        stats.speculations_join += kind == aside_kind::join;
        queue.push(
            aside_entry{at, kind == aside_kind::join, log_->mark(), undo_.size(), size, chosen.size(), std::move(q)});
        take_no_on_log(v, kind);
        settle(v, kind == aside_kind::stay_out, size, chosen);
    };
    // Takes the answers that have come, in order (waiting for the oldest
    // when wait), and returns false at the first yes: the walk then stops.
    // A search that ended without its answer (it threw, and
    // parallel_for_each rethrows that) stops the walk too.
    const auto take_answers = [&](bool wait) {
        for (;;) {
            const int a = queue.front_answer(wait, search_here);
            if (a == -1)
                return true;
            aside_entry &e = queue.front();
            log_->count_question(e.nodes, e.seconds);
            ++aside_answers_;
            if (a != 0) {
                ++aside_yes_;
                back.emplace(std::move(e));
                return false;
            }
            queue.pop();
            if (queue.empty()) {
                log_->commit();
                undo_.clear();
            }
            wait = false;
        }
    };
    const auto walk = [&] {
        set_aside(i, first_kind, std::move(first));
        long long since = 0; // decisions since the last question set aside
        for (next = i + 1; next < count; ++next) {
            const int w = candidates[next];
            if (state_[at(w)] != undecided)
                continue;
            if (!on_log(w))
                break;
            // A question goes to the searches when none waits unclaimed;
            // otherwise this thread asks it itself, so that every thread
            // has a question.
            const aside_kind kind = speculates(w, size);
            if (kind == aside_kind::none || queue.waiting() || !aside_pays(env.options)) {
                decide(w, size, chosen, env, stats);
            } else {
                reduction_log::question q;
                const int a = ask_aside(w, kind, q, stats);
                if (a == 2 && q.graph.size < min_vertices) {
                    decide(w, size, chosen, env, stats);
                } else if (a == 2) {
                    set_aside(next, kind, std::move(q));
                    since = 0;
                } else {
                    settle(w, a == 1, size, chosen);
                }
            }
            ++since;
            // With no search beside it, the walk answers the oldest question
            // itself once it has taken at_least decisions past the last.
            const bool must_wait =
                queue.size() >= depth || log_->mark() >= trail_limit || (searches == 0 && since >= at_least);
            if ((since >= at_least || must_wait) && !take_answers(must_wait))
                return;
        }
        // The end of the log's run: every answer is needed now.
        while (!queue.empty())
            if (!take_answers(true))
                return;
    };
    if (searches > 0) {
        // The walk is item 0, so that where the team can't start a thread
        // it runs first and alone, answering everything itself, and the
        // searches then find themselves stopped.
        parallel_for_each(searches + 1, searches + 1, [&](int item) {
            if (item > 0) {
                queue.serve([&](aside_entry &e) { return search_beside(item - 1, e); });
                return;
            }
            struct end_serving {
                aside_queue &q;
                ~end_serving() { q.stop(); }
            } ending{queue};
            walk();
        });
    } else {
        walk();
    }
    speculating_ = false;
    for (const searcher_state &state : beside)
        add_stats(stats.exact, state.stats);
    add_stats(stats.exact, own.stats);
    if (!back) {
        log_->commit();
        undo_.clear();
        return next;
    }
    // Yes: everything since that question is taken back, newest first, and
    // its vertex takes the preferred decision, the log taking the set the
    // search found for the component the question was about (the log, taken back, splits it
    // again exactly as it did then). A question left unanswered (its search
    // ended by an exception, which parallel_for_each rethrew before this)
    // can't come here.
    ++stats.speculations_undone;
    stats.speculations_join_undone += back->join;
    log_->undo(back->mark);
    for (std::size_t k = undo_.size(); k-- > back->undo_size;) {
        const undo_entry &e = undo_[k];
        if (e.mate)
            mate_[at(e.v)] = e.old;
        else
            state_[at(e.v)] = static_cast<unsigned char>(e.old);
    }
    undo_.clear();
    chosen.resize(back->chosen);
    size = back->size;
    const int v = candidates[back->index];
    ++stats.log_questions_yes;
    const int target = log_deletion(v, back->join);
    log_->remove_with_set(deleting_.data(), static_cast<int>(deleting_.size()), target, back->found);
    settle(v, back->join, size, chosen);
    log_->commit();
    return back->index + 1;
}
