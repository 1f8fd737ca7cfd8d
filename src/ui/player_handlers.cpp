// The built-in player in the window: Esc stops the sound; a sound of the
// order list is heard by double-click, Enter or its menu, the located file by
// a double-click or Enter on its name; the player window follows the
// "Sound Recorder window" switch.

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "ui/main_window.h"
#include "ui/player_window.h"

namespace vorlix::ui {

void MainWindow::setUpPlayer() {
    PlayerBox = new PlayerWindow(this);
    CommandFlow::PlayerShower show;
    show.started = [box = QPointer<PlayerWindow>(PlayerBox)](const QString& name, double seconds,
                                                             bool shown) {
        if (!box) return;
        if (shown)
            box->showSound(name, seconds);
        else
            box->hide();
    };
    show.position = [box = QPointer<PlayerWindow>(PlayerBox)](double seconds) {
        if (box) box->setPosition(seconds);
    };
    show.stopped = [box = QPointer<PlayerWindow>(PlayerBox)] {
        if (box) box->hide();
    };
    flow_.setPlayerShower(std::move(show));
    connect(PlayerBox, &PlayerWindow::stopClicked, this, &MainWindow::stopSound);
}

void MainWindow::stopSound() {
    flow_.stopSound();
}

void MainWindow::SoundNames_DblClick(int row) {
    if (const std::optional<Message> m = flow_.listenToListed(row)) showMessage(*m);
}

void MainWindow::WVFilename_DblClick() {
    if (const std::optional<Message> m = flow_.listenToLocated()) showMessage(*m);
}

} // namespace vorlix::ui
