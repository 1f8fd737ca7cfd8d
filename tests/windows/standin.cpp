// A stand-in for the preview's outside programs on Windows (the converter and
// Sound Recorder): copied to the name it stands in for, it appends to
// "<its own path>.log" the command line exactly as Windows handed it over,
// the window style it was asked to start with, its current folder and whether
// it runs inside a job. Given two or more arguments it copies the last but
// one file to the last, as a converter would.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) return 2;
    std::wstring log = std::wstring(self) + L".log";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    GetStartupInfoW(&si);
    wchar_t cwd[MAX_PATH];
    if (!GetCurrentDirectoryW(MAX_PATH, cwd)) cwd[0] = 0;

    FILE* f = _wfopen(log.c_str(), L"ab");
    if (!f) return 2;
    std::fprintf(f, "cmdline %s\n", utf8(GetCommandLineW()).c_str());
    std::fprintf(f, "show %d\n",
                 (si.dwFlags & STARTF_USESHOWWINDOW) ? static_cast<int>(si.wShowWindow) : -1);
    std::fprintf(f, "cwd %s\n", utf8(cwd).c_str());
    BOOL inJob = FALSE;
    IsProcessInJob(GetCurrentProcess(), nullptr, &inJob);
    std::fprintf(f, "job %d\n", inJob ? 1 : 0);
    std::fclose(f);

    if (argc >= 3 && !CopyFileW(argv[argc - 2], argv[argc - 1], FALSE)) return 1;
    return 0;
}
