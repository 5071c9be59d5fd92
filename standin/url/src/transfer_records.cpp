/*
 * Keeps one process-wide store of transfer records and a count of refusals. Callers add to it,
 * read a snapshot of the transfers or the count, and reset both between uses; the count is atomic.
 */
#include "internal.h"

#include "standin/core/recorded_calls.h"

#include <atomic>

namespace standin::url {

namespace {

struct Records {
    RecordedCalls<TransferRecord> transfers;
    std::atomic<unsigned> refused = 0;
};

Records& Shared()
{
    // Allocated once and never deleted, so the store is never destroyed at program exit.
    static auto* records = new Records;
    return *records;
}

}

void RecordTransfer(TransferRecord record) { Shared().transfers.Record(std::move(record)); }

void CountRefusal() { ++Shared().refused; }

std::vector<TransferRecord> Transfers() { return Shared().transfers.Snapshot(); }

unsigned RefusedByGuard() { return Shared().refused; }

void ResetRecords()
{
    auto& records = Shared();
    records.transfers.Clear();
    records.refused = 0;
}

}
