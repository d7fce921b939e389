// A trace of the serial line for support: every device opened (or refused, with the reason),
// every frame sent and every run of bytes received, in hex, one line each with a UTC time stamp
// to the millisecond, appended to a file. The password values a frame carries are masked, so a
// trace can be sent on without giving a password away. Started at program entry when the
// environment asks for it (TAXIPROG_TRACE=path): the entry then makes its line over the traced
// backend (withLineTrace in trace_start.h).
//
//     2026-12-22T06:18:00.120Z open /dev/ttyUSB0
//     2026-12-22T06:18:00.121Z sent 08 70 ** ** ** ** 04 **
//     2026-12-22T06:18:00.790Z received 0A 71 ...
//     2026-12-22T06:18:01.400Z discarded 03 91 6C
//     2026-12-22T06:18:01.401Z sent 08 70 ** ** ** ** 04 **
//     2026-12-22T06:18:02.120Z read-failed Input/output error
//     2026-12-22T06:18:02.121Z send-failed 08 70 ** ** ** ** 04 **: Input/output error
//     2026-12-22T06:18:02.122Z close
//
// A frame the system refused, or took only part of, is "send-failed" with the system's reason
// and never also "sent"; a read the system failed is "read-failed"; the bytes that the clearing
// at the start of a send throws away unread are "discarded", so a late answer can be seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "link/serial_port.h"

namespace taxi {

inline constexpr const char* LINE_TRACE_VARIABLE = "TAXIPROG_TRACE";

struct LineTrace {
    std::filesystem::path file;          // appended to; empty for no trace
    std::function<long long()> clockMs;  // milliseconds since 1970-01-01 00:00 UTC, for the stamps
};

// "2026-12-22T06:18:00.123Z" for a moment in milliseconds since 1970-01-01 00:00 UTC.
std::string traceStamp(long long msSinceEpoch);

// The bytes in hex, two upper-case digits each, separated by spaces.
std::string hexText(const std::uint8_t* bytes, std::size_t n);

// How a masked byte stands in the trace.
inline constexpr const char* MASKED_BYTE = "**";

// A request frame in hex with the bytes of every password value in it shown as "**": the access
// password of every frame, and the new password of the password requests; and the checksum of a
// whole frame, which would give away their sum. The digit counts stay.
std::string maskedFrameText(const std::uint8_t* frame, std::size_t n);

// The line, with every open, write, read that brings bytes or fails, the bytes each clearing
// throws away, and close also noted in the trace.
// A trace file that cannot be written is passed over: the line works on as before, and each
// later open tries the file again.
SerialBackend tracedBackend(SerialBackend line, const LineTrace& trace);

}  // namespace taxi
