// Arbitrary bytes read as the stored settings, and arbitrary number texts
// read as window positions under several locales. Loaded values are always
// usable (modes "0" or "1", a name for the new bank, folders with their
// separator), and what is saved reads back unchanged.
//
// The store keeps nothing between stores (it reads its file itself, without
// Qt's cache of settings files), so libFuzzer's per-input leak check stays on.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QLocale>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include "app/settings.h"
#include "app/workspace.h"
#include "base/text.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;
using namespace vorlix;

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "fuzz_settings: %s\n", what.c_str());
    std::abort();
}

const std::array<QLocale, 8>& locales() {
    static const std::array<QLocale, 8> all = {QLocale::c(),
                                               QLocale(QStringLiteral("en_US")),
                                               QLocale(QStringLiteral("de_DE")),
                                               QLocale(QStringLiteral("fr_FR")),
                                               QLocale(QStringLiteral("sv_SE")),
                                               QLocale(QStringLiteral("ar_EG")),
                                               QLocale(QStringLiteral("fa_IR")),
                                               QLocale(QStringLiteral("de_CH"))};
    return all;
}

struct Scratch {
    fs::path root;
    unsigned serial = 0;
    Scratch() { root = fuzz::scratchRoot("vorlix-fuzz-settings-"); }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A new name each time: the settings layer caches files it has read.
    fs::path next() { return root / ("s" + std::to_string(serial++) + ".ini"); }
};

struct Loaded {
    LoadedSettings s;
    StoredState v;
};

Loaded load(const fs::path& ini) {
    Loaded l;
    SettingsStore store(QString::fromStdString(ini.string()));
    l.s = loadSettings(store, l.v, "/start/folder");
    return l;
}

bool wholeTwips(std::optional<float> f) {
    return f && std::fabs(*f) < 1e7f && std::floor(*f) == *f;
}

void checkUsable(const Loaded& l) {
    for (const std::string* m : {&l.v.SndRecMode, &l.v.Voc2WavMode})
        if (*m != "0" && *m != "1") fault("a window mode other than 0 or 1: " + *m);
    if (l.s.bankName.empty()) fault("no name for the new bank");
    for (const std::string* f : {&l.v.LastSoundFolder, &l.v.LastRtsFolder})
        if (!endsWithSep(*f)) fault("a folder without its separator: " + *f);
    for (auto p : {l.s.formLeft, l.s.formTop})
        if (p && !std::isfinite(*p)) fault("a position that is no finite number");
}

void dropFile(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch s;
    FuzzedDataProvider in(data, size);
    const QLocale& locale =
        locales()[in.ConsumeIntegralInRange<std::size_t>(0, locales().size() - 1)];
    const auto twips =
        static_cast<float>(in.ConsumeIntegralInRange<std::int32_t>(-9999999, 9999999));
    const std::string number = in.ConsumeRandomLengthString(40);
    const std::string ini = in.ConsumeRemainingBytesAsString();

    // Positions are whole twips: their text reads back as the same number.
    const QString text = numberText(twips, locale);
    if (text.contains(locale.groupSeparator()) && std::fabs(twips) >= 1000)
        fault("group separator in " + text.toStdString());
    auto back = parseNumberText(text, locale);
    if (!back || *back != twips)
        fault("position " + std::to_string(twips) + " written as " + text.toStdString() +
              " under " + locale.name().toStdString() + " reads back as " +
              (back ? std::to_string(*back) : "nothing"));
    if (auto f = parseNumberText(
            QString::fromUtf8(number.data(), static_cast<qsizetype>(number.size())), locale);
        f && !std::isfinite(*f))
        fault("a number text read as no finite number");

    const fs::path first = s.next();
    std::ofstream(first, std::ios::binary)
        .write(ini.data(), static_cast<std::streamsize>(ini.size()));
    const Loaded a = load(first);
    dropFile(first);
    checkUsable(a);

    // Saved and loaded again, everything comes back as it was.
    const fs::path second = s.next();
    {
        SettingsStore store(QString::fromStdString(second.string()));
        if (auto saved = saveSettings(store, a.v, a.s.bankName, a.s.formLeft, a.s.formTop); !saved)
            fault("cannot save: " + saved.error().reason);
    }
    // Read from a name never seen before, so the file itself is parsed, not
    // the values cached when it was written.
    const fs::path third = s.next();
    fs::rename(second, third);
    const Loaded b = load(third);
    dropFile(third);
    checkUsable(b);
    if (b.s.bankName != a.s.bankName)
        fault("the bank name changed from \"" + a.s.bankName + "\" to \"" + b.s.bankName + "\"");
    if (b.v.LastSoundFolder != a.v.LastSoundFolder || b.v.LastRtsFolder != a.v.LastRtsFolder)
        fault("a folder changed: \"" + a.v.LastSoundFolder + "\" / \"" + a.v.LastRtsFolder +
              "\" became \"" + b.v.LastSoundFolder + "\" / \"" + b.v.LastRtsFolder + "\"");
    if (b.v.SndRecMode != a.v.SndRecMode || b.v.Voc2WavMode != a.v.Voc2WavMode)
        fault("a mode changed");
    if (a.s.formLeft.has_value() != b.s.formLeft.has_value() ||
        a.s.formTop.has_value() != b.s.formTop.has_value())
        fault("a position appeared or vanished");
    if ((wholeTwips(a.s.formLeft) && *b.s.formLeft != *a.s.formLeft) ||
        (wholeTwips(a.s.formTop) && *b.s.formTop != *a.s.formTop))
        fault("a whole-twips position changed");
    return 0;
}
