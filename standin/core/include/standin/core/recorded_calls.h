#pragma once
// What a stand-in was asked to do, kept in order for tests to read back. Calls may come from any
// thread; readers get a copy, never a view the next call could change under them.

#include <mutex>
#include <utility>
#include <vector>

namespace standin {

template <typename Call>
class RecordedCalls {
public:
    void Record(Call call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    std::vector<Call> Snapshot() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

}
