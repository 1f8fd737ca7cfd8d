#pragma once
// The system's own headers, included the one way every file that calls the
// system directly needs them (Windows without its min and max macros), and
// the system's error codes as the reasons messages give.

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vorlix {

// What an errno value means, as the C library says it.
std::string systemReason(int err);

#ifdef _WIN32
// What a GetLastError() value means, as Windows says it.
std::string windowsReason(DWORD err);
#endif

} // namespace vorlix
