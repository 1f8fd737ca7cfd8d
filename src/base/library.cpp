/*
 * Loads a shared library by bare name and looks up its functions, through LoadLibraryExW on
 * Windows and dlopen elsewhere. One object owns each handle: a move leaves null behind, and the
 * destructor closes what is still held. A null handle means nothing to close and nothing to
 * search.
 */
#include "base/library.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vorlix {

Library::Library(Library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        // The old handle passes to gone, which closes it at the end of this block, once handle_
        // holds the new one.
        Library gone(std::exchange(handle_, std::exchange(other.handle_, nullptr)));
    }
    return *this;
}

#ifdef _WIN32

namespace {
std::wstring wide(const std::string& s) {
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so this is room enough; n is 0 on
    // failure or empty input.
    std::wstring w(s.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                      static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return w;
}

std::string windowsReason(DWORD err) {
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, err, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // The system allocated text, so it is copied here and freed below; it stays null when the code
    // has no message.
    std::string s = text ? text : "error " + std::to_string(err);
    LocalFree(text);
    while (!s.empty() &&
           (s.back() == '\n' || s.back() == '\r' || s.back() == '.' || s.back() == ' '))
        s.pop_back();
    return s;
}
} // namespace

Library::~Library() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

Result<Library> Library::open(const std::string& name) {
    if (name.find_first_of("/\\:") != std::string::npos)
        return Error{name, "is not a bare library name", -1, -1, ErrorCode::Refused};
    // The folder of the program and System32 only: a DLL of the same name in
    // the current folder (a downloaded one beside a sound) is never taken.
    HMODULE h = LoadLibraryExW(wide(name).c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!h) {
        const DWORD err = GetLastError();
        return Error{name, windowsReason(err), -1, -1, ErrorCode::NotFound, static_cast<int>(err)};
    }
    return Library(reinterpret_cast<void*>(h));
}

void* Library::symbol(const char* name) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

Library::~Library() {
    if (handle_) dlclose(handle_);
}

Result<Library> Library::open(const std::string& name) {
    // With a slash dlopen takes the name as a path, relative ones from the
    // current folder.
    if (name.find('/') != std::string::npos)
        return Error{name, "is not a bare library name", -1, -1, ErrorCode::Refused};
    // Clears an error left by an earlier call, so the one read below belongs to this dlopen.
    dlerror();
    void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        std::string reason = e ? e : "cannot be loaded";
        // dlerror begins with the name itself.
        if (reason.rfind(name + ": ", 0) == 0) reason.erase(0, name.size() + 2);
        return Error{name, reason, -1, -1, ErrorCode::NotFound};
    }
    return Library(h);
}

void* Library::symbol(const char* name) const {
    // In glibc a null handle is RTLD_DEFAULT, so without this check dlsym would search the whole
    // program.
    if (!handle_) return nullptr;
    return dlsym(handle_, name);
}

#endif

} // namespace vorlix
