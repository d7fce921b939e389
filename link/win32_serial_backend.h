// The serial line on Windows: the plain Win32 communications calls on a handle opened without
// overlapped I/O. Every call goes through a table of function pointers, the system's own by
// default, so that a test can stand in for the system and see each call and its arguments.
#pragma once

#include <windows.h>

#include <string>

#include "link/serial_port.h"

namespace taxi {

// The system functions the line uses, under their own names.
struct Win32SerialCalls {
    decltype(&::CreateFileA) createFileA = ::CreateFileA;
    decltype(&::SetupComm) setupComm = ::SetupComm;
    decltype(&::GetCommState) getCommState = ::GetCommState;
    decltype(&::SetCommState) setCommState = ::SetCommState;
    decltype(&::PurgeComm) purgeComm = ::PurgeComm;
    decltype(&::FlushFileBuffers) flushFileBuffers = ::FlushFileBuffers;
    decltype(&::SetCommTimeouts) setCommTimeouts = ::SetCommTimeouts;
    decltype(&::ClearCommError) clearCommError = ::ClearCommError;
    decltype(&::WriteFile) writeFile = ::WriteFile;
    decltype(&::ReadFile) readFile = ::ReadFile;
    decltype(&::CloseHandle) closeHandle = ::CloseHandle;
    decltype(&::Sleep) sleep = ::Sleep;
    decltype(&::GetLastError) getLastError = ::GetLastError;
};

// Why an open failed with this system error code, in the operator's words: a fixed text for the
// common codes (no such port, in use or no access), else the system's own text and the code.
std::string win32OpenFailure(DWORD code);

// Whether a failed read or write with this system error code means the device has gone: a pulled
// USB adapter, whose driver then fails every call on the open handle.
bool win32DeviceGone(DWORD code);
// A failed read or write with this code, in the system's words and with the code, count bytes moved.
LineResult win32LineFailure(DWORD code, DWORD count);

// The name to open for a port name: "COM" and digits, in any letter case, becomes "\\.\COMn",
// the form that also reaches COM10 and above; any other name is opened as it is.
std::string win32DeviceName(const std::string& port);

// The line over these calls. It lists COM1 to COM4, so port n is "COMn".
SerialBackend win32SerialBackend(Win32SerialCalls calls = {});

}  // namespace taxi
