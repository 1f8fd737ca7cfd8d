#pragma once
// A shared library opened when it is first needed rather than by the loader
// before main: the sound libraries bring twenty more with them, which the
// window's start-up should not pay for. On Linux a library is named by its
// soname and found where the system keeps libraries; on Windows only the
// program's own folder and System32 are searched, never the current folder.

#include <string>

#include "base/error.h"

namespace vorlix {

class Library {
  public:
    Library() = default;
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    // The library of that name (a bare file name, no folder), or the
    // system's reason it cannot be loaded.
    static Result<Library> open(const std::string& name);

    // The function of that name, or null when the library has none.
    void* symbol(const char* name) const;

    // Each entry of a table of function pointers set from the library, or
    // the name of the first one it lacks.
    template <class F> bool resolve(F& to, const char* name, std::string& missing) const {
        to = reinterpret_cast<F>(symbol(name));
        if (!to && missing.empty()) missing = name;
        return to != nullptr;
    }

    // Kept loaded for the rest of the run (a library's threads may outlive
    // the table that found it).
    void keep() { handle_ = nullptr; }

  private:
    explicit Library(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

} // namespace vorlix
