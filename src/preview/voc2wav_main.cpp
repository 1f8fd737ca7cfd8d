// vorlix-voc2wav: turns a VOC file into a WAV file the preview's player takes.

#include <cstdio>
#include <string>
#include <vector>

#include "preview/voc2wav.h"
#include "rts/arguments.h"
#include "rts/text.h"

using namespace vorlix;

namespace {

constexpr const char* kUsage =
    "usage: vorlix-voc2wav IN.voc OUT.wav\n"
    "       vorlix-voc2wav --help | --version\n";

constexpr const char* kHelp =
    "vorlix-voc2wav converts a VOC sound file into a PCM WAV file: 8-bit unsigned\n"
    "for 8-bit sources, 16-bit signed otherwise, at the first block's rate and\n"
    "channel count. OUT.wav is replaced only once it is complete.\n"
    "\n"
    "Exit status: 0 converted (warnings go to standard error), 1 the input is\n"
    "not a usable VOC file or the output cannot be written, 2 a usage error.\n";

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = utf8Arguments(argc, argv);
    // Help and version are recognised only as the sole argument: "--help x" makes two arguments
    // and goes on to be converted, with "--help" as the input name.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kHelp, stdout);
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("vorlix-voc2wav %s\n", VORLIX_VERSION);
        return 0;
    }
    // An empty name counts as a usage error just like a missing one, so status 2 is returned
    // before either path reaches the converter.
    if (args.size() != 2 || args[0].empty() || args[1].empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    voc::ConvertResult r = voc::convertToWav(toPath(args[0]), toPath(args[1]));
    // On failure the function leaves here, so warnings gathered in the same result are not
    // printed; the caller sees the error alone.
    if (!r.ok) {
        // A failure is one line; its error already says what matters.
        std::fprintf(stderr, "vorlix-voc2wav: %s\n", r.error.c_str());
        return 1;
    }
    // Warnings leave the status at 0. Each one names the input file, since the converter's text is
    // printed after that name.
    for (const auto& w : r.warnings) std::fprintf(stderr, "vorlix-voc2wav: warning: %s: %s\n", args[0].c_str(), w.c_str());
    return 0;
}
