// Libraries opened at their first use: found only where the system keeps
// them, a missing one or one lacking a function reported by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/library.h"
#include "test_support.h"

#if VORLIX_SNDFILE
#include "sound/sndfile_library.h"
#endif

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace vorlix;
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const char* const kPresentLacking = "kernel32.dll"; // there, but no sound library
#else
const char* const kPresentLacking = "libm.so.6";
#endif

TEST(Library, RefusesWhatIsMissingOrNotABareName) {
    for (const char* name : {"libvorlix-none.so.0", "vorlix-none.dll", "./libm.so.6",
                             "sub/libm.so.6", "..\\kernel32.dll", "C:kernel32.dll"}) {
        auto lib = Library::open(name);
        ASSERT_FALSE(lib.ok()) << name;
        EXPECT_EQ(lib.error().file, name);
        EXPECT_FALSE(lib.error().reason.empty()) << name;
    }
    auto present = Library::open(kPresentLacking);
    ASSERT_TRUE(present.ok()) << present.error().message();
    EXPECT_EQ(present->symbol("vorlix_no_such_function"), nullptr);
}

#if VORLIX_SNDFILE

TEST(Library, SndfileTableNamesTheLibraryOrWhatItLacks) {
    auto real = loadSndfile(kSndfileName);
    ASSERT_TRUE(real.ok()) << real.error().message();
    EXPECT_NE(real->open_virtual, nullptr);
    EXPECT_NE(real->strerror, nullptr);

    auto missing = loadSndfile("libvorlix-none.so.1");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().file, "libvorlix-none.so.1");
    EXPECT_EQ(missing.error().reason.rfind("cannot be loaded: ", 0), 0u) << missing.error().reason;
    EXPECT_EQ(missing.error().code, ErrorCode::NotFound);

    auto lacking = loadSndfile(kPresentLacking);
    ASSERT_FALSE(lacking.ok());
    EXPECT_EQ(lacking.error().reason, "cannot be used: it has no sf_open_virtual");
}

// A copy of the real library in the current folder, under a name the system
// does not know, is loaded by its path but never by its bare name: nothing
// placed beside a sound is taken for a library.
TEST(Library, NeverTakesOneFromTheCurrentFolder) {
    auto real = loadSndfile(kSndfileName);
    ASSERT_TRUE(real.ok()) << real.error().message();
    std::string file;
#ifdef _WIN32
    HMODULE h = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCSTR>(real->close), &h));
    char buf[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(h, buf, MAX_PATH), 0u);
    file = buf;
    const std::string planted = "vorlix-planted.dll";
#else
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(real->close), &info), 0);
    file = info.dli_fname;
    const std::string planted = "libvorlix-planted.so.1";
#endif
    test::TempDir d;
    fs::copy_file(fs::path(file), d / planted);
    const fs::path here = fs::current_path();
    fs::current_path(d.path());
#ifdef _WIN32
    // The plain search would take it, which is what must not happen.
    HMODULE byPlainSearch = LoadLibraryA(planted.c_str());
    const bool plainTakesIt = byPlainSearch != nullptr;
    if (byPlainSearch) FreeLibrary(byPlainSearch);
#else
    void* byPath = dlopen(("./" + planted).c_str(), RTLD_NOW | RTLD_LOCAL);
    const bool plainTakesIt = byPath != nullptr;
    if (byPath) dlclose(byPath);
#endif
    auto lib = Library::open(planted);
    fs::current_path(here);
    EXPECT_TRUE(plainTakesIt);
    EXPECT_FALSE(lib.ok());
}

#endif

} // namespace
