// Settling a decision, and answering the reduction log's questions on a
// second thread while the tie-break walks on (speculation).
//
// Why it pays. On road networks nearly every exact question of a class is
// asked of the reduction log, and most of them at a vertex of the log's set
// while the enumeration prefers to leave vertices out (an odd number chosen
// so far): can v stay out? It mostly can't (BAY's first class: 33,882 no
// against 6,271 yes, and those 33,882 were two thirds of the class's time),
// and each is a search of its own, too small to share out. So the question
// is set aside (reduction_log::remove_or_set_aside) and searched on another
// thread, while this one walks on as if the answer were no: v joins, and the
// decisions after it follow; the next such question goes to the search when
// it has none waiting, and is asked here otherwise.
//
// Why it is exact. Every decision depends only on the graph and the
// decisions before it (which vertices a maximum set consistent with them can
// hold), never on which witness or log set the walk holds. With the answer
// no, what was done meanwhile is what the walk would have done. With yes,
// all of it is taken back: the log by its trail (nothing is committed while
// a question is out), the walk's states and pairing by undo_; v stays out,
// and the log takes the set the search found. Only the log's decisions are
// taken meanwhile; at any other kind (the pairing's closures, the clause
// walk) the walk stops and waits for every answer.
//
// Threads. The search beside the walk and the walk share nothing that
// either writes but the queue of questions (aside_queue, under its lock):
// each question's graph is a copy of its own, and each side searches with
// its own options (the walk's questions change env's, question_steps),
// counters (added in afterwards) and cover memory. The two run as the two
// items of one parallel_for_each (parallel.h), the walk first, so that with
// one thread it runs alone and answers every question itself.
#include "tie_break.h"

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
// followed by a pause, twice as long each time, of aside_pause questions at
// first that are asked as usual. BAY's first class: 673 yes of 4,650, a
// quarter of its first hundred; vc-exact_007's first class: 15 of 39.
constexpr long long aside_trial = 16;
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

// Whether v's decision is a question worth setting aside: on the log, with an
// odd number chosen (the enumeration prefers v out), v in the log's set, and
// an undecided neighbour (else v is in every maximum set, no question).
bool tie_break::speculates(int v, int size) const
{
    if (size % 2 == 0 || !on_log(v) || !log_->in_set(log_id_[at(v)]))
        return false;
    for (const int *u = g_.begin(v); u != g_.end(v); ++u)
        if (state_[at(*u)] == undecided)
            return true;
    return false;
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
    }
    aside_answers_ = 0;
    aside_yes_ = 0;
    return pays;
}

// The question speculates() names, asked of the log at v: can v stay out?
// Returns 0 when it can (v is then out of the log), 1 when it can't (v is
// then in), or 2 when the answer needs an exact search, set aside in q (the
// log as it was).
int tie_break::ask_out(int v, reduction_log::question &q, tie_break_stats &stats)
{
    ++stats.decisions;
    ++stats.logged;
    ++stats.disagreements;
    ++stats.log_questions;
    const int l = log_id_[at(v)];
    const int answer = log_->remove_or_set_aside(&l, 1, log_->alpha(), q);
    if (answer == 2)
        return 2;
    if (answer == 1) {
        ++stats.log_questions_yes;
        return 0;
    }
    take_on_log(v);
    return 1;
}

// v joins on the log: its neighbours leave with it, and the log's set, which
// holds v, loses only v and carries over.
void tie_break::take_on_log(int v)
{
    const int l = log_id_[at(v)];
    deleting_.assign(1, l);
    for (const int *u = loose_sub_.begin(l); u != loose_sub_.end(l); ++u)
        if (!log_->is_deleted(*u))
            deleting_.push_back(*u);
    log_->remove_if_reaches(deleting_.data(), static_cast<int>(deleting_.size()), log_->alpha() - 1);
}

namespace {

// The questions set aside and not yet taken as answered, oldest first, each
// with where the walk stood before it. The walk pushes them and takes their
// answers in order, on one thread; the search beside it (serve) claims each
// in turn and answers it, and so does the walk itself when it needs the
// oldest answer and no search has claimed that question (there is none, or
// it has not started). A question is claimed once, by one side, under the
// lock; each side searches with state of its own. The walk fills an entry
// before pushing it and reads it only once answered; the search touches
// only the question it claimed.
struct aside_entry {
    int index;             // the candidate it decides
    std::size_t mark;      // the log's trail before it
    std::size_t undo_size; // undo_'s size before it
    int size;              // members chosen before it
    std::size_t chosen;    // chosen's size before it
    reduction_log::question q;
    int answer = -1;          // -1 until answered; 1: yes (the vertex can stay out)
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

    // The search's side: claims and answers the questions in order with
    // `answer` until stopped; says so when it returns, however it returns.
    template <class F>
    void serve(F &&answer)
    {
        std::unique_lock<std::mutex> lock(m_);
        serving_ = true;
        struct gone {
            aside_queue &a;
            ~gone()
            {
                // Reached with the lock held, as every return below is.
                a.serving_ = false;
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
    // that search has ended without an answer.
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
        cv_.wait(lock, [&] { return e.answer >= 0 || !serving_; });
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
    bool serving_ = false;
};

// At most this many questions are out at once: past it the walk waits for
// the oldest answer, so that what a yes takes back stays small.
constexpr std::size_t aside_depth = 8;

// While questions are out, the log keeps its whole trail; past this many
// entries the walk waits for every answer and commits.
constexpr std::size_t aside_trail_limit = 1 << 20;

} // namespace

// Decides candidates[i] (speculates() holds). When its question needs an
// exact search, that search goes to another thread, and this one walks on as
// if the answer were no, setting aside the next such question whenever the
// search has none waiting (and asking it itself otherwise), until it meets a
// decision that is not the log's or an answer yes, whose vertex it then
// decides again, everything since taken back. Returns the index of the first
// candidate not decided.
int tie_break::speculate(const int *candidates, int count, int i, int &size, std::vector<int> &chosen, search_env &env,
                         tie_break_stats &stats)
{
    reduction_log::question first;
    const int answer = ask_out(candidates[i], first, stats);
    if (answer != 2) {
        settle(candidates[i], answer == 1, size, chosen);
        log_->commit();
        return i + 1;
    }

    // Each side's own state for its searches: options (the walk's questions
    // change env's for their span, question_steps), counters and, for the
    // search beside the walk, a cover memory.
    struct searcher_state {
        search_env env;
        exact_stats stats;
    } beside, own;
    beside.env.options = own.env.options = env.options;
    beside.env.options.threads = own.env.options.threads = 1;
    // The local search's steps for a question, cheap or not, read here once:
    // the walk's own questions change env's while the search runs.
    const long long plain_steps = env.options.local_search_steps;
    const long long cheap_steps = env.options.question_local_search_steps;
    // Answers a question set aside: can its vertex stay out?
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
    cover_memory *beside_memory = env.options.question_cover_memory ? &aside_memory_ : nullptr;
    const auto search_beside = [&](aside_entry &e) { return search_aside(e, beside, beside_memory); };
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
    const bool two_threads = threads_to_use(env.options.threads) >= 2;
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

    // Sets aside the question of candidates[at] (in q) and takes its vertex
    // in, as the answer no would have it.
    const auto set_aside = [&](int at, reduction_log::question &&q) {
        const int v = candidates[at];
        ++stats.speculations;
        queue.push(aside_entry{at, log_->mark(), undo_.size(), size, chosen.size(), std::move(q)});
        take_on_log(v);
        settle(v, true, size, chosen);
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
        set_aside(i, std::move(first));
        long long since = 0; // decisions since the last question set aside
        for (next = i + 1; next < count; ++next) {
            const int w = candidates[next];
            if (state_[at(w)] != undecided)
                continue;
            if (!on_log(w))
                break;
            // A question goes to the search when it has none waiting;
            // otherwise this thread asks it itself, so that both threads
            // have a question each.
            if (!speculates(w, size) || queue.waiting() || !aside_pays(env.options)) {
                decide(w, size, chosen, env, stats);
            } else {
                reduction_log::question q;
                const int a = ask_out(w, q, stats);
                if (a == 2 && q.graph.size < min_vertices) {
                    decide(w, size, chosen, env, stats);
                } else if (a == 2) {
                    set_aside(next, std::move(q));
                    since = 0;
                } else {
                    settle(w, a == 1, size, chosen);
                }
            }
            ++since;
            // With no search beside it, the walk answers the oldest question
            // itself once it has taken at_least decisions past the last.
            const bool must_wait =
                queue.size() >= aside_depth || log_->mark() >= aside_trail_limit || (!two_threads && since >= at_least);
            if ((since >= at_least || must_wait) && !take_answers(must_wait))
                return;
        }
        // The end of the log's run: every answer is needed now.
        while (!queue.empty())
            if (!take_answers(true))
                return;
    };
    if (two_threads) {
        // The walk is item 0, so that where the team can't start a thread
        // it runs first and alone, answering everything itself, and the
        // search then finds itself stopped.
        parallel_for_each(2, 2, [&](int item) {
            if (item == 1) {
                queue.serve(search_beside);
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
    add_stats(stats.exact, beside.stats);
    add_stats(stats.exact, own.stats);
    if (!back) {
        log_->commit();
        undo_.clear();
        return next;
    }
    // Yes: everything since that question is taken back, newest first, and
    // its vertex stays out, the log taking the set the search found for
    // the component the question was about (the log, taken back, splits it
    // again exactly as it did then). A question left unanswered (its search
    // ended by an exception, which parallel_for_each rethrew before this)
    // can't come here.
    ++stats.speculations_undone;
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
    const int l = log_id_[at(v)];
    ++stats.log_questions_yes;
    log_->remove_with_set(&l, 1, log_->alpha(), back->found);
    settle(v, false, size, chosen);
    log_->commit();
    return back->index + 1;
}
