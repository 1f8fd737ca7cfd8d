/*
 * Turns a check of a sound file into a verdict for the original game and the ports. A check that
 * throws a std::exception becomes a does-not-play verdict, so one unreadable file does not stop a
 * batch. Order-list files are also tested for repair.
 */
#include "flow/game_verdict.h"

#include <exception>

#include "base/text.h"
#include "sound/playable.h"
#include "sound/sound_check.h"

namespace vorlix {

GameVerdict judgeForGame(const std::string& soundFile, bool orderList) {
    SoundCheck check;
    bool checked = true;
    try {
        check = checkSoundFile(toPath(soundFile));
    } catch (const std::exception& e) {
        check.kind = "?";
        check.original = check.ports =
            Verdict{false, std::string("cannot be checked: ") + e.what()};
        checked = false;
    }
    GameVerdict v;
    const bool portsNews = !check.original.plays || !check.ports.plays || check.jfduke;
    // Settled before the early return, so a sound the original plays can still carry the ports'
    // line.
    if (portsNews && check.kind != "?") v.ports = portsLine(check);
    if (check.original.plays) return v;
    // The reason can quote a file's own bytes (a chunk ID).
    std::string line = std::string(kWontPlayPrefix) + check.original.reason;
    if (orderList) {
        // Starting from the reason keeps an unchecked file unfixable, as playableRefusal is
        // skipped for it.
        std::optional<std::string> why = check.original.reason;
        try {
            if (checked) why = playableRefusal(check);
        } catch (const std::exception& e) {
            why = std::string("cannot be checked: ") + e.what();
        }
        v.fixable = !why;
        // A refusal identical to the reason is not repeated after the dash.
        if (!why)
            line += std::string(" \xE2\x80\x94 right-click: ") + kMakePlayableText;
        else
            line += " \xE2\x80\x94 it cannot be made playable" +
                    (*why == check.original.reason ? "" : ": " + *why);
    }
    v.reason = std::move(line);
    return v;
}

std::vector<GameVerdict> judgeAllForGame(const std::vector<std::string>& soundFiles) {
    std::vector<GameVerdict> verdicts;
    verdicts.reserve(soundFiles.size());
    for (const std::string& f : soundFiles)
        verdicts.push_back(judgeForGame(f));
    return verdicts;
}

} // namespace vorlix
