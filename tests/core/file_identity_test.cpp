#include <gtest/gtest.h>

#include <string>

#include "base/file_identity.h"
#include "base/text.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

// Every path that leads to one file gives one identity; a file of the same
// name and bytes elsewhere does not.
TEST(FileIdentity, OneFileWhateverThePath) {
    TempDir dir;
    fs::create_directories(dir / "start");
    fs::create_directories(dir / "other");
    const std::string sample = fromPath(dir / "start" / "Sample.voc");
    writeFile(dir / "start" / "Sample.voc", "VOC");
    writeFile(dir / "other" / "Sample.voc", "VOC");
    fs::create_hard_link(dir / "start" / "Sample.voc", dir / "other" / "hard link.voc");

    struct Case {
        std::string path;
        bool same;
    };
    std::vector<Case> cases = {
        {sample, true},
        {fromPath(dir / "other" / ".." / "start" / "." / "Sample.voc"), true},
        {fromPath(dir / "other" / "hard link.voc"), true},
        {fromPath(dir / "other" / "Sample.voc"), false},
        {fromPath(dir / "start"), false},
    };
#ifdef _WIN32
    cases.push_back({upperText(sample), true});
#else
    fs::create_symlink(dir / "start", dir / "link to start");
    cases.push_back({fromPath(dir / "link to start" / "Sample.voc"), true});
#endif
    for (const Case& c : cases)
        EXPECT_EQ(sameFile(c.path, sample), c.same) << c.path;

    // Folders too, which is how the start folder is recognised.
    EXPECT_TRUE(sameFile(fromPath(dir / "other" / ".." / "start"), fromPath(dir / "start")));
    // Nothing there: no identity, and never the same as another nothing.
    EXPECT_FALSE(fileIdentity(fromPath(dir / "missing")));
    EXPECT_FALSE(sameFile(fromPath(dir / "missing"), fromPath(dir / "missing")));
    EXPECT_FALSE(fileIdentity(""));
}
