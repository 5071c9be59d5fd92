#include "internal.h"

#include <mutex>

namespace standin::url {

namespace {

struct Records {
    std::mutex mutex;
    std::vector<TransferRecord> transfers;
    unsigned refused = 0;
};

Records& Shared()
{
    static auto* records = new Records;
    return *records;
}

}

void RecordTransfer(TransferRecord record)
{
    auto& records = Shared();
    std::lock_guard lock(records.mutex);
    records.transfers.push_back(std::move(record));
}

void CountRefusal()
{
    auto& records = Shared();
    std::lock_guard lock(records.mutex);
    ++records.refused;
}

std::vector<TransferRecord> Transfers()
{
    auto& records = Shared();
    std::lock_guard lock(records.mutex);
    return records.transfers;
}

unsigned RefusedByGuard()
{
    auto& records = Shared();
    std::lock_guard lock(records.mutex);
    return records.refused;
}

void ResetRecords()
{
    auto& records = Shared();
    std::lock_guard lock(records.mutex);
    records.transfers.clear();
    records.refused = 0;
}

}
