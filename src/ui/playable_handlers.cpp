// The order list's context menu: a sound the original game would not play is
// made playable in place of its working copy.

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <exception>

#include "order/playable_entry.h"
#include "sound/playable.h"
#include "sound/sound_check.h"
#include "rts/text.h"
#include "ui/game_marks.h"
#include "ui/plain_text.h"
#include "ui/vorlix_window.h"

namespace vorlix::ui {

namespace {

constexpr std::string_view kFailedTitle = "Damn!";

QString qt(const std::string& s) { return QString::fromStdString(s); }

} // namespace

void Vorlix::addOrderListMenuActions(QMenu& menu, int row) {
    if (row < 0 || row >= order_.count()) return;
    const std::string& copy = order_.Container[static_cast<std::size_t>(row)];
    // Judged on the working copy as it is now, as the mark was.
    std::optional<std::string> refusal;
    try {
        const SoundCheck check = checkSoundFile(toPath(copy));
        if (check.original.plays) return; // not marked: nothing to make playable
        refusal = playableRefusal(check);
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    QAction* action = menu.addAction(QString::fromLatin1(kMakePlayableText));
    action->setObjectName(QStringLiteral("MakePlayable"));
    action->setEnabled(!refusal);
    connect(action, &QAction::triggered, this, [this, row] { SoundNames_MakePlayable(row); });
}

void Vorlix::SoundNames_MakePlayable(int row) {
    if (row < 0 || row >= order_.count()) return;
    const auto at = static_cast<std::size_t>(row);
    // A working folder swapped meanwhile is not written into.
    if (const std::string gone = folders_.replaced(); !gone.empty()) {
        showMessage("The folder " + gone +
                        " was removed while Vorlix was running.\n\nThe sound was not changed.",
                    kFailedTitle);
        return;
    }
    std::optional<Error> err;
    try {
        err = makeListedSoundPlayable(v_, order_, row);
    } catch (const std::exception& e) {
        err = Error{order_.SoundNames[at], std::string("cannot be made playable: ") + e.what()};
    }
    if (err) {
        showMessage(printableMessage(*err) + "\n\nThe sound was not changed.", kFailedTitle);
        return;
    }
    SoundNames->item(row)->setText(qt(order_.SoundNames[at]));
    Container->item(row)->setText(qt(order_.Container[at]));
    markGamePlayability(*SoundNames->item(row), order_.Container[at], true);
}

} // namespace vorlix::ui
