// Threads that outlive their creator's reference, failing starts, and counted references.

#include <standin/opentop.h>
#include <testsupport/wait.h>

#include <gtest/gtest.h>

#include <future>
#include <pthread.h>

namespace {

// Work blocks in run until the shared go signal fires, then reports the name the system gave its
// thread and throws. Its destructor sets the caller's flag, so a test can see when the last
// reference to it has gone.
class Work : public ot::Runnable {
public:
    Work(std::shared_future<void> go, std::promise<std::string>& name, std::atomic<bool>& destroyed)
        : m_go(std::move(go)), m_name(name), m_destroyed(destroyed)
    {
    }
    ~Work() override { m_destroyed = true; }
    void run() override
    {
        // Waiting here keeps run from finishing until the test has dropped its own reference, so
        // the test can check that the object is still alive.
        m_go.wait();
        // The buffer must hold the name and its terminator; the test expects only the first 15
        // characters back.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        m_name.set_value(name);
        // The test can only go on to see the Work destroyed if this exception stays within the
        // thread, because an uncaught exception escaping a thread ends the process.
        throw std::runtime_error("stays inside the thread");
    }

private:
    std::shared_future<void> m_go;
    std::promise<std::string>& m_name;
    std::atomic<bool>& m_destroyed;
};

}

TEST(Threads, AStartedThreadKeepsItselfAliveUntilItsRunEnds)
{
    std::promise<void> go;
    std::promise<std::string> name;
    std::atomic<bool> destroyed { false };
    {
        auto thread = ot::MakeRef<ot::Thread>(ot::MakeRef<Work>(go.get_future().share(), name, destroyed),
                                              "DeviceEventHandler");
        thread->start();
        EXPECT_TRUE(thread->isAlive());
        // A second start on a thread that is already running must be refused rather than spawn
        // another thread.
        EXPECT_THROW(thread->start(), ot::IllegalStateException);
    } // the creator's reference goes; the thread runs on
    // Still false, because the running thread keeps the Thread, and through it the Work, alive
    // while run is blocked.
    EXPECT_FALSE(destroyed);
    go.set_value();
    EXPECT_EQ(name.get_future().get(), "DeviceEventHand"); // the system keeps 15 characters
    // Destruction happens on the thread after run ends, so the test polls for it instead of
    // checking at once.
    EXPECT_TRUE(trelvo::test::WaitUntil([&] { return bool(destroyed); }));
}

TEST(Threads, JoinWaitsAndAFailedStartCanBeRetried)
{
    class Counter : public ot::Thread {
    public:
        Counter() : ot::Thread("Counter") { }
        void run() override { ++runs; }
        std::atomic<int> runs { 0 };
    };
    auto counter = ot::MakeRef<Counter>();
    counter->join(); // never started: returns at once
    // Only the next start fails, so the retry that follows must succeed.
    ot::testing::FailThreadStarts(1);
    EXPECT_THROW(counter->start(), ot::SystemException);
    counter->start();
    counter->join();
    // Exactly one run, because the failed start ran nothing.
    EXPECT_EQ(counter->runs, 1);
    EXPECT_FALSE(counter->isAlive());
}

TEST(Format, PrintfStyleIntoAString)
{
    EXPECT_EQ(ot::StringUtils::Format("<%s>%s</%s>", "display_menu", "Photoshop/Brushes", "display_menu"),
              "<display_menu>Photoshop/Brushes</display_menu>");
    EXPECT_EQ(ot::StringUtils::Format("%s", ""), "");
    EXPECT_EQ(ot::StringUtils::Format("%0300d", 7).size(), 300u);
    EXPECT_STREQ(ot::LibraryVersion(), "1.5.0");
}
