#include <android/log.h>
#include <gtest/gtest.h>
#include <lumenperf_client.h>
#include <lumenperf_host.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"

namespace {

using camsched_test::LogCapture;
using camsched_test::LogLine;

// A copy of one call as the observer saw it.
struct Seen {
    VeloHostCallKind kind;
    // The first argument of either call: the command of an event or the type of a configuration.
    int first;
    std::string pkg;
    // Tells a null package, as in a configuration call, from an empty one, since both leave pkg
    // empty.
    bool pkgNull;
    int count;
    // The arrays are copied because they belong to the caller and may be gone when the test looks
    // at them.
    std::vector<int> a;
    std::vector<int> b;
    bool aNull;
    bool bNull;
    // Kept for comparing addresses; it must not be followed after the call.
    const int* aPtr;
    int result;
};

struct Recorder {
    std::mutex mutex;
    std::vector<Seen> seen;

    // Static, so that it can be registered as a plain function pointer; the Recorder arrives
    // through user.
    static void Observe(void* user, const VeloHostCall* call) {
        auto* self = static_cast<Recorder*>(user);
        Seen s{call->kind,  call->first, call->pkg ? call->pkg : "", call->pkg == nullptr, call->count,
               {},          {},          call->a == nullptr,         call->b == nullptr,   call->a,
               call->result};
        // A call refused for its arguments arrives with count 0, so its null arrays aren't
        // touched. Events have no second array, hence the check on b.
        for (int i = 0; i < call->count; ++i) {
            s.a.push_back(call->a[i]);
            if (call->b) s.b.push_back(call->b[i]);
        }
        // The copy is finished before the lock is taken, so threads calling at once hold each
        // other up just for the append. Tests read seen without the lock, after the calls have
        // returned.
        std::lock_guard<std::mutex> lock(self->mutex);
        self->seen.push_back(std::move(s));
    }
};

class VeloClientTest : public ::testing::Test {
protected:
    // Drops whatever an earlier test left in the process-wide state. The same reset in TearDown
    // unregisters an observer whose data died with the test body.
    void SetUp() override { veloHostReset(); }
    void TearDown() override { veloHostReset(); }

    std::vector<LogLine> Lines() const { return log.Lines("VeloService"); }

    LogCapture log;
};

TEST_F(VeloClientTest, EachCallIsOneLogLineWithItsAnswer) {
    int args[] = {0};
    EXPECT_EQ(veloEvent(4420, "", 1, args), 0);
    int ids[] = {98, 6, 1};
    int values[] = {0, 100, 200};
    EXPECT_EQ(veloSetConfig(4, 3, ids, values), 0);
    int end[] = {-1, 7};
    EXPECT_EQ(veloEvent(4433, "com.example.cam", 2, end), 0);

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].raw, "veloEvent cmd 4420 pkg \"\" args [0] -> 0");
    EXPECT_EQ(lines[1].raw, "veloSetConfig type 4 count 3 {98: 0, 6: 100, 1: 200} -> 0");
    EXPECT_EQ(lines[2].raw, "veloEvent cmd 4433 pkg \"com.example.cam\" args [-1, 7] -> 0");
    // An answer of 0 is logged as information; the tests with other answers expect a warning.
    for (const auto& l : lines) EXPECT_EQ(l.priority, ANDROID_LOG_INFO) << l.raw;
}

TEST_F(VeloClientTest, EmptyRequestsAreAccepted) {
    // Null arrays are fine as long as the count is 0, since there is nothing to read from them.
    EXPECT_EQ(veloSetConfig(4, 0, nullptr, nullptr), 0);
    EXPECT_EQ(veloEvent(1, "", 0, nullptr), 0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].raw, "veloSetConfig type 4 count 0 {} -> 0");
    EXPECT_EQ(lines[1].raw, "veloEvent cmd 1 pkg \"\" args [] -> 0");
}

TEST_F(VeloClientTest, ObserverSeesExactArgumentsAfterTheLogLine) {
    Recorder rec;
    // Filled in by the observer with the number of log lines present while it runs. Finding 1
    // during the first call shows that the line is written before the observer is called.
    size_t linesAtObserve = 0;
    struct Ctx {
        Recorder* rec;
        LogCapture* log;
        size_t* lines;
    } ctx{&rec, &log, &linesAtObserve};
    // The lambda captures nothing, as it must convert to a function pointer; what it needs comes
    // through ctx.
    veloHostSetObserver(
        [](void* user, const VeloHostCall* call) {
            auto* c = static_cast<Ctx*>(user);
            *c->lines = c->log->Lines("VeloService").size();
            Recorder::Observe(c->rec, call);
        },
        &ctx);

    int args[] = {0};
    int ids[] = {98, 6, 1};
    int values[] = {500, 100, 200};
    // One answer for two calls: the event takes the 3 and the configuration falls back to 0.
    veloHostQueueResult(3);
    EXPECT_EQ(veloEvent(4420, "", 1, args), 3);
    EXPECT_EQ(linesAtObserve, 1u);
    EXPECT_EQ(veloSetConfig(4, 3, ids, values), 0);
    EXPECT_EQ(linesAtObserve, 2u);

    ASSERT_EQ(rec.seen.size(), 2u);
    const Seen& e = rec.seen[0];
    EXPECT_EQ(e.kind, VELO_HOST_EVENT);
    EXPECT_EQ(e.first, 4420);
    EXPECT_FALSE(e.pkgNull);
    EXPECT_EQ(e.pkg, "");
    EXPECT_EQ(e.a, std::vector<int>({0}));
    EXPECT_TRUE(e.bNull);
    EXPECT_EQ(e.aPtr, args) << "the observer is shown the caller's array itself";
    EXPECT_EQ(e.result, 3);

    const Seen& c = rec.seen[1];
    EXPECT_EQ(c.kind, VELO_HOST_SET_CONFIG);
    EXPECT_EQ(c.first, 4);
    EXPECT_TRUE(c.pkgNull);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(c.a, std::vector<int>({98, 6, 1}));
    EXPECT_EQ(c.b, std::vector<int>({500, 100, 200}));
    EXPECT_EQ(c.result, 0);
}

TEST_F(VeloClientTest, QueuedAnswersAreUsedInOrderThenZero) {
    // Both kinds of call draw from the same queue, so the configuration gets the 5 and the event
    // the -1.
    veloHostQueueResult(5);
    veloHostQueueResult(-1);
    int args[] = {0};
    int ids[] = {98};
    int values[] = {-1};
    EXPECT_EQ(veloSetConfig(4, 1, ids, values), 5);
    EXPECT_EQ(veloEvent(4420, "", 1, args), -1);
    EXPECT_EQ(veloSetConfig(4, 1, ids, values), 0);
    EXPECT_EQ(veloEvent(4420, "", 1, args), 0);
    EXPECT_EQ(veloHostCallCount(), 4u);
    // An answer other than 0 counts as refused, whatever its sign: two of the four calls here.
    EXPECT_EQ(veloHostRefusedCount(), 2u);

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].raw, "veloSetConfig type 4 count 1 {98: -1} -> 5");
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_WARN);
    EXPECT_EQ(lines[1].raw, "veloEvent cmd 4420 pkg \"\" args [0] -> -1");
    EXPECT_EQ(lines[1].priority, ANDROID_LOG_WARN);
    EXPECT_EQ(lines[2].priority, ANDROID_LOG_INFO);
}

// Queued answers first, then the rules in the order given, each for the
// calls it matches; a used-up rule is dropped.
TEST_F(VeloClientTest, RefusalRulesTakeTheCallsTheyMatchAfterTheQueue) {
    // The condition sees the call before a rule has changed its answer, so result is still 0 at
    // that point.
    const VeloHostMatch events = [](void*, const VeloHostCall* call) {
        return call->kind == VELO_HOST_EVENT && call->result == 0 ? 1 : 0;
    };
    veloHostQueueResult(3);
    // Two refusals with code 6 for events, then one with code 8 for whichever call comes, as a
    // null condition matches all.
    veloHostRefuseNext(2, 6, events, nullptr);
    veloHostRefuseNext(1, 8, nullptr, nullptr);
    veloHostRefuseNext(0, 9, nullptr, nullptr);  // nothing to refuse
    int args[] = {0};
    int ids[] = {98};
    int values[] = {0};
    // The first event takes the queued 3 and leaves the rules untouched. The configuration doesn't
    // match the event rule and falls through to 8. Two events then use up the 6s, and after that
    // the answer is 0 again. The refused count of 4 is made up of 3, 8, 6 and 6.
    EXPECT_EQ(veloEvent(4420, "", 1, args), 3);
    EXPECT_EQ(veloSetConfig(4, 1, ids, values), 8);
    EXPECT_EQ(veloEvent(4420, "", 1, args), 6);
    EXPECT_EQ(veloEvent(4420, "", 1, args), 6);
    EXPECT_EQ(veloEvent(4420, "", 1, args), 0);
    EXPECT_EQ(veloSetConfig(4, 1, ids, values), 0);
    EXPECT_EQ(veloHostRefusedCount(), 4u);
}

// Down: every call refused at once with its own code, nothing queued used up;
// slow: the latency is reported, and spent only when asked to sleep.
TEST_F(VeloClientTest, ADownServiceRefusesEverythingAndASlowOneReportsItsLatency) {
    // Starts at a value that no call reports, so the 0 expected from the down service must have
    // been written by the observer.
    unsigned latency = 99;
    veloHostSetObserver([](void* user, const VeloHostCall* call) { *static_cast<unsigned*>(user) = call->latencyMs; },
                        &latency);
    veloHostQueueResult(5);
    // The second argument says whether to sleep for real. With 0, the 40 ms are reported and the
    // call doesn't wait.
    veloHostSetLatency(40, 0);
    veloHostSetDown(1);
    int args[] = {0};
    EXPECT_EQ(veloEvent(4420, "", 1, args), VELO_HOST_SERVICE_DOWN);
    EXPECT_EQ(latency, 0u) << "a down service answers at once";
    EXPECT_EQ(Lines().back().raw, "veloEvent cmd 4420 pkg \"\" args [0] -> -111 (service down)");
    veloHostSetDown(0);
    EXPECT_EQ(veloEvent(4420, "", 1, args), 5) << "the queued answer waited for the service";
    EXPECT_EQ(latency, 40u);

    veloHostSetLatency(30, 1);
    // steady_clock can't be set back, so a clock change can't shorten the measured time. There is
    // no upper bound, since a busy machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(veloEvent(4420, "", 1, args), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    veloHostReset();
    // The reset dropped the observer along with the latency, so it has to be registered again to
    // see the next call.
    veloHostSetObserver([](void* user, const VeloHostCall* call) { *static_cast<unsigned*>(user) = call->latencyMs; },
                        &latency);
    EXPECT_EQ(veloEvent(4420, "", 1, args), 0);
    EXPECT_EQ(latency, 0u) << "reset ends the latency";
}

TEST_F(VeloClientTest, UnreadableArgumentsAreRefusedWithoutTakingAnAnswer) {
    int one[] = {0};
    // Holds a single element, though some cases below claim 1025. The count must therefore be
    // checked before anything is read from the array.
    int ids[] = {98};
    // The calls are stored and made later in the loop, after each case's reset and set-up. The
    // limit is 1024 entries, so VELO_HOST_MAX_ENTRIES + 1 appears as 1025 in the log.
    const struct {
        const char* name;
        std::function<int()> call;
        std::string line;
    } cases[] = {
        {"event negative count", [&] { return veloEvent(4420, "", -1, one); },
         "veloEvent cmd 4420 pkg \"\" count -1 -> -22 (negative count)"},
        {"event null args", [&] { return veloEvent(4420, "", 1, nullptr); },
         "veloEvent cmd 4420 pkg \"\" count 1 -> -22 (null array)"},
        {"event null pkg", [&] { return veloEvent(4420, nullptr, 1, one); },
         "veloEvent cmd 4420 pkg null count 1 -> -22 (null pkg)"},
        {"event count over limit", [&] { return veloEvent(4420, "", VELO_HOST_MAX_ENTRIES + 1, one); },
         "veloEvent cmd 4420 pkg \"\" count 1025 -> -22 (count over limit)"},
        {"config negative count", [&] { return veloSetConfig(4, -3, ids, ids); },
         "veloSetConfig type 4 count -3 -> -22 (negative count)"},
        {"config null ids", [&] { return veloSetConfig(4, 1, nullptr, ids); },
         "veloSetConfig type 4 count 1 -> -22 (null array)"},
        {"config null values", [&] { return veloSetConfig(4, 1, ids, nullptr); },
         "veloSetConfig type 4 count 1 -> -22 (null array)"},
        {"config count over limit", [&] { return veloSetConfig(4, VELO_HOST_MAX_ENTRIES + 1, ids, ids); },
         "veloSetConfig type 4 count 1025 -> -22 (count over limit)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also unregisters the previous round's observer, whose Recorder was destroyed at the end
        // of that round.
        veloHostReset();
        log.Clear();
        Recorder rec;
        veloHostSetObserver(&Recorder::Observe, &rec);
        // A marker answer: the refused call must leave it alone, and the valid call at the end of
        // the round must receive it.
        veloHostQueueResult(7);

        EXPECT_EQ(c.call(), VELO_HOST_BAD_ARGUMENTS);
        auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].raw, c.line);
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_WARN);
        // The refusal is still shown to the observer and counted, but with count 0 and null
        // arrays, so an observer that loops over count reads nothing invalid.
        ASSERT_EQ(rec.seen.size(), 1u);
        EXPECT_EQ(rec.seen[0].count, 0);
        EXPECT_TRUE(rec.seen[0].aNull);
        EXPECT_TRUE(rec.seen[0].bNull);
        EXPECT_EQ(rec.seen[0].result, VELO_HOST_BAD_ARGUMENTS);
        EXPECT_EQ(veloHostCallCount(), 1u);
        EXPECT_EQ(veloHostRefusedCount(), 1u);

        EXPECT_EQ(veloEvent(4420, "", 1, one), 7) << "the queued answer is still there";
    }
}

TEST_F(VeloClientTest, PackageNameStaysOnOneReadableLine) {
    int args[] = {0};
    // Quote and backslash get a backslash in front, while newline and DEL become \x0a and \x7f. A
    // raw newline would split the log line in two.
    veloEvent(1, "a\"b\\c\nd\x7f", 1, args);
    const std::string longName(300, 'p');
    veloEvent(1, longName.c_str(), 1, args);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].raw, "veloEvent cmd 1 pkg \"a\\\"b\\\\c\\x0ad\\x7f\" args [0] -> 0");
    // The name is cut to 128 characters, with the dots outside the closing quote so that they
    // can't be taken for part of the name.
    EXPECT_EQ(lines[1].raw, "veloEvent cmd 1 pkg \"" + std::string(128, 'p') + "\"... args [0] -> 0");
}

TEST_F(VeloClientTest, ResetForgetsAnswersObserverAndCounters) {
    Recorder rec;
    veloHostSetObserver(&Recorder::Observe, &rec);
    veloHostQueueResult(9);
    int args[] = {0};
    // The second 9 is never used by a call. It's there for the reset to drop, and if it survived,
    // the next event would return 9 instead of 0.
    veloHostQueueResult(9);
    EXPECT_EQ(veloEvent(1, "", 1, args), 9);
    veloHostReset();
    EXPECT_EQ(veloHostCallCount(), 0u);
    EXPECT_EQ(veloHostRefusedCount(), 0u);
    EXPECT_EQ(veloEvent(1, "", 1, args), 0);
    EXPECT_EQ(rec.seen.size(), 1u) << "no observer after reset";

    // Registers and removes without a reset, to show that a null observer is enough to stop the
    // calls.
    veloHostSetObserver(&Recorder::Observe, &rec);
    veloHostSetObserver(nullptr, nullptr);
    EXPECT_EQ(veloEvent(1, "", 1, args), 0);
    EXPECT_EQ(rec.seen.size(), 1u);
}

TEST_F(VeloClientTest, ObserverMayCallBackIn) {
    struct Ctx {
        int calls = 0;
    } ctx;
    // The outer call's answer, 0, is settled before the observer runs, so the 4 queued inside goes
    // to the nested call. That one enters the observer a second time, where it removes itself. The
    // nested call and the removal come from the thread already inside the observer, so neither may
    // wait for it to finish.
    veloHostSetObserver(
        [](void* user, const VeloHostCall*) {
            auto* c = static_cast<Ctx*>(user);
            if (++c->calls == 1) {
                veloHostQueueResult(4);  // for the next call
                int args[] = {1};
                veloEvent(2, "", 1, args);  // nested call takes that answer
            } else {
                veloHostSetObserver(nullptr, nullptr);
            }
        },
        &ctx);
    int args[] = {0};
    EXPECT_EQ(veloEvent(1, "", 1, args), 0);
    EXPECT_EQ(ctx.calls, 2);
    // The nested call's 4 is the one refusal.
    EXPECT_EQ(veloHostRefusedCount(), 1u);
    EXPECT_EQ(veloEvent(1, "", 1, args), 0);
    EXPECT_EQ(ctx.calls, 2) << "the observer removed itself";
}

TEST_F(VeloClientTest, RemovingObserverWaitsForARunningCall) {
    // Two flags make a meeting point: entered tells the test that the observer is running, and
    // release lets it go on.
    struct Ctx {
        std::mutex m;
        std::condition_variable cv;
        bool entered = false;
        bool release = false;
    } ctx;
    veloHostSetObserver(
        [](void* user, const VeloHostCall*) {
            auto* c = static_cast<Ctx*>(user);
            std::unique_lock<std::mutex> lock(c->m);
            c->entered = true;
            c->cv.notify_all();
            // wait gives up the mutex while it sleeps, without which the test could never set
            // release. The condition also guards against waking for no reason.
            c->cv.wait(lock, [c] { return c->release; });
        },
        &ctx);
    std::thread caller([] {
        int args[] = {0};
        veloEvent(1, "", 1, args);
    });
    {
        std::unique_lock<std::mutex> lock(ctx.m);
        // Makes sure the observer is really running before the removal starts; otherwise there
        // would be nothing to wait for.
        ctx.cv.wait(lock, [&] { return ctx.entered; });
    }
    std::atomic<bool> replaced{false};
    // Needs its own thread, because the removal blocks until the observer has returned and the
    // test thread is the one that lets it return.
    std::thread remover([&] {
        veloHostSetObserver(nullptr, nullptr);
        replaced = true;
    });
    // Gives a removal that doesn't wait enough time to set replaced. On a slow machine such a
    // fault could be missed, but correct behaviour can't fail here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(replaced.load()) << "returned while the old observer was still running";
    {
        std::lock_guard<std::mutex> lock(ctx.m);
        ctx.release = true;
    }
    ctx.cv.notify_all();
    // Both threads are joined before ctx goes out of scope, since the observer is still using it.
    caller.join();
    remover.join();
    EXPECT_TRUE(replaced.load());
}

TEST_F(VeloClientTest, CallsFromManyThreadsAreEachAnsweredOnce) {
    constexpr int kThreads = 8;
    constexpr int kCalls = 200;
    constexpr int kRefusals = 50;
    // 50 refusals are shared out among 8 x 200 = 1600 calls. Which thread gets them is open, but
    // the totals must come out exact.
    for (int i = 0; i < kRefusals; ++i) veloHostQueueResult(9);
    std::atomic<int> observed{0};
    veloHostSetObserver([](void* user, const VeloHostCall*) { ++*static_cast<std::atomic<int>*>(user); }, &observed);
    std::atomic<int> refusedSeen{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                // The arrays are local to each round, so every call has arguments of its own and
                // the threads share nothing but the counters.
                int ids[] = {98, t};
                int values[] = {i, -i};
                int args[] = {t};
                // Mixes the kinds: even rounds send an event and odd ones a configuration, 800 of
                // each in all.
                const int r = (i % 2) ? veloSetConfig(4, 2, ids, values) : veloEvent(4420, "", 1, args);
                if (r == 9) ++refusedSeen;
            }
        });
    }
    for (auto& th : threads) th.join();
    // Equal totals for calls, observer runs and log lines show that none was lost or doubled, and
    // the two refusal counts show that no queued answer went to two threads.
    EXPECT_EQ(veloHostCallCount(), static_cast<unsigned long>(kThreads * kCalls));
    EXPECT_EQ(veloHostRefusedCount(), static_cast<unsigned long>(kRefusals));
    EXPECT_EQ(refusedSeen.load(), kRefusals);
    EXPECT_EQ(observed.load(), kThreads * kCalls);
    EXPECT_EQ(Lines().size(), static_cast<size_t>(kThreads * kCalls));
}

}  // namespace
