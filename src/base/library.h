#pragma once
// A shared library opened when it is first needed rather than by the loader
// before main: the sound libraries bring twenty more with them, which the
// window's start-up should not pay for. On Linux a library is named by its
// soname and found where the system keeps libraries; on Windows only the
// program's own folder and System32 are searched, never the current folder.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// The library of that name with its table filled by fill(library, table,
// missing), or why not: naming the library, and the function it lacks. A
// library that gave a table stays loaded (the table may be used to the end
// of the run, and the library's own threads may outlive it).
template <class Table, class Fill> Result<Table> loadTable(const std::string& name, Fill fill) {
    auto lib = Library::open(name);
    if (!lib)
        return Error{name, "cannot be loaded: " + lib.error().reason, -1, -1, lib.error().code};
    Table table;
    std::string missing;
    fill(*lib, table, missing);
    if (!missing.empty())
        return Error{name, "cannot be used: it has no " + missing, -1, -1, ErrorCode::BadData};
    lib->keep();
    return table;
}

// A library's table, loaded at the first call and kept; after a failure each
// call tries again, so that a library installed while the program runs is
// found without a restart.
template <class Table> class LibraryAtFirstUse {
  public:
    using Load = Result<Table> (*)(const std::string& name);
    LibraryAtFirstUse(Load load, std::string name) : load_(load), name_(std::move(name)) {}

    Result<const Table*> get() {
        const std::lock_guard lock(m_);
        if (!current_) {
            tables_.push_back(std::make_unique<Result<Table>>(load_(name_)));
            current_ = tables_.back().get();
        } else if (!*current_) {
            *current_ = load_(name_);
        }
        if (!*current_) return current_->error();
        return &**current_;
    }

    // Tests: the name loaded from now on (what was loaded is forgotten).
    void useName(const std::string& name) {
        const std::lock_guard lock(m_);
        name_ = name;
        current_ = nullptr;
    }

  private:
    std::mutex m_;
    Load load_;
    std::string name_;
    // Every table handed out stays where it is, also after a test names
    // another library.
    std::vector<std::unique_ptr<Result<Table>>> tables_;
    Result<Table>* current_ = nullptr;
};

} // namespace vorlix
