/*
 * Composes the texts of the help line from values the caller passes in; nothing is remembered
 * between calls. Names and folders go through printable() before they are joined to the fixed
 * wording. shown() turns a finished UTF-8 text into a QString with uniform line breaks, which
 * text2() relies on for its bare '\r'.
 */
#include "ui/hover_help.h"

#include "base/printable.h"
#include "base/text.h"

namespace vorlix::help {

std::string file1(std::string_view text1) {
    std::string s = "Alabetized list of all sounds found in ";
    s += printable(text1);
    s += ".   You can double click an item on this list to hear the sound.";
    return s;
}

std::string createRts(std::string_view text2) {
    std::string s = "Create an RTS file named... ";
    s += printable(text2);
    s += "  You can type in a new name before Creating your RTS using the field just below this "
         "button.";
    return s;
}

std::string text2(std::string_view currentFolder, std::string_view name) {
    std::string s = "Name your RTS before you create it.";
    s += '\r';
    // Upper-casing names another folder where case matters.
    std::string folder =
        kCaseInsensitiveFileSystem ? upperText(currentFolder) : std::string(currentFolder);
    // A root already ends in its separator.
    s += printable(withSep(std::move(folder)));
    s += printable(name);
    return s;
}

// The flag reads the opposite way to the mode: element 0 of the picture pair stands for
// 'Invisible', so true gives the 'Invisible' wording here and in imageVoc2Wav().
std::string imageSndRec(bool image0Visible, bool builtInPlayer) {
    std::string s = image0Visible ? "Sound Recorder is in 'Invisible' Mode."
                                  : "Sound Recorder is in 'Visible' Mode.";
    if (builtInPlayer)
        s += image0Visible ? "  Vorlix plays sounds itself, with no window; Esc stops a sound."
                           : "  Vorlix plays sounds itself and shows a small player window with a "
                             "Stop button; Esc stops a sound too.";
    return s;
}

std::string imageVoc2Wav(bool image0Visible) {
    return image0Visible ? "Voc2Wav.exe is in 'Invisible' Mode."
                         : "Voc2Wav.exe is in 'Visible' Mode.";
}

QString shown(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The pair has to go first; replacing '\r' alone before it would turn "a\r\nb" into two breaks
    // instead of one.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

} // namespace vorlix::help
