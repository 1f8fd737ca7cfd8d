// The built-in player in the window: Esc stops the sound; a sound of the
// order list is heard by double-click, Enter or its menu, the located file by
// a double-click or Enter on its name; the player window follows the
// "Sound Recorder window" switch.

#include <QLineEdit>
#include <QListWidget>

#include "preview/player.h"
#include "preview/preview.h"
#include "ui/player_window.h"
#include "ui/vorlix_window.h"

namespace vorlix::ui {

void Vorlix::setUpPlayer() {
    PlayerBox = new PlayerWindow(this);
    Player& player = flow_.preview().player();
    connect(&player, &Player::started, this, [this](const QString& name, double seconds) {
        if (flow_.vars().SndRecMode == "1")
            PlayerBox->showSound(name, seconds);
        else
            PlayerBox->hide();
    });
    connect(&player, &Player::positionChanged, PlayerBox, &PlayerWindow::setPosition);
    connect(&player, &Player::stopped, PlayerBox, &QWidget::hide);
    connect(PlayerBox, &PlayerWindow::stopClicked, this, &Vorlix::stopSound);
}

void Vorlix::stopSound() {
    flow_.stopSound();
}

void Vorlix::SoundNames_DblClick(int row) {
    if (const std::optional<Message> m = flow_.listenToListed(row)) showMessage(*m);
}

void Vorlix::WVFilename_DblClick() {
    if (const std::optional<Message> m = flow_.listenToLocated()) showMessage(*m);
}

} // namespace vorlix::ui
