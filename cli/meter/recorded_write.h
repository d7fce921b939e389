// A block written to the meter as write and restore do it: the meter read first, its block kept
// in the journal as what the meter held before (one read, 0.77 s; skipped with --no-backup or
// without a journal), then the write with its own record and, unless --no-verify, its read-back
// compared with what was sent. When the read before fails, nothing is written.
#pragma once

#include <optional>
#include <string>

#include "cli/common/session.h"
#include "journal/journal_record.h"

namespace taxi::cli {

// The meter's block before a write, read and recorded as a read of its own.
struct BackupRead {
    bool done = false;                 // false: the write must not start (outcome says why)
    std::optional<DeviceData> before;  // nothing when it was not read (--no-backup, no journal)
};
BackupRead readBeforeWriting(Session& session, Outcome& outcome);

// What a write sends and how it is told.
struct WriteJob {
    DeviceData block{};
    RecordStart start;  // command, file and its digest; the blocks sent and before are added here
    std::optional<DeviceData> before;
    bool readBack = true;
    std::string sameText;          // the read-back found the meter holding the block
    std::string differentText;     // it found something else
    std::string sentName;          // how the differences name the block sent: "файл", "запись 12"
    const char* sentKey = "file";  // and the JSON summary's differences
    bool tellChangesAhead = true;  // say which lines the block read before shows will change
    std::string prefix;            // what the record's message begins with ("" for none)
};

Outcome recordedWrite(Session& session, const WriteJob& job);

// What a comparison of the meter with a block says: the same, different, and (when given) a line
// said just before the verdict when they are the same.
struct Verdicts {
    std::string same;
    std::string different;
    const char* whenSame = nullptr;
};

// The meter read and compared with block, line by line of the list; meter and result, when given,
// get the block read and the read's result.
Outcome meterAgainst(Session& session, const DeviceData& block, const Sides& sides, const Verdicts& verdicts,
                     std::optional<DeviceData>* meter = nullptr, ExchangeResult* result = nullptr);

}  // namespace taxi::cli
