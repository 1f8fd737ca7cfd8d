/*
 * Shows the name, position and length of the sound being played. showSound() sets the length,
 * which setPosition() then uses for both the bar and the clock. The Stop button and Esc only emit
 * stopClicked; stopping the sound and hiding the window are left to whoever is connected.
 */
#include "ui/player_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "ui/plain_text.h"

namespace vorlix::ui {

QString clockText(double seconds) {
    // 75.9 gives 75 and so "1:15"; a negative time gives "0:00". Minutes do not turn into hours:
    // 3600 gives "60:00".
    const auto whole = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

PlayerWindow::PlayerWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("PlayerWindow"));
    setWindowTitle(QStringLiteral("Vorlix BETA"));
    // The main window keeps the keyboard: Enter and Esc go on working there.
    setAttribute(Qt::WA_ShowWithoutActivating);
    SoundName = new QLabel(this);
    SoundName->setObjectName(QStringLiteral("SoundName"));
    // A file's name is text, never markup.
    SoundName->setTextFormat(Qt::PlainText);
    QFont bold = SoundName->font();
    bold.setBold(true);
    SoundName->setFont(bold);
    Time = new QLabel(this);
    Time->setObjectName(QStringLiteral("Time"));
    Position = new QProgressBar(this);
    Position->setObjectName(QStringLiteral("Position"));
    Position->setTextVisible(false);
    Position->setAccessibleName(QStringLiteral("Position in the sound"));
    Stop = new QPushButton(QStringLiteral("Stop"), this);
    Stop->setObjectName(QStringLiteral("Stop"));
    connect(Stop, &QPushButton::clicked, this, &PlayerWindow::stopClicked);

    auto* row = new QHBoxLayout;
    row->addWidget(Position, 1);
    row->addWidget(Time);
    auto* all = new QVBoxLayout(this);
    all->addWidget(SoundName);
    all->addLayout(row);
    all->addWidget(Stop, 0, Qt::AlignRight);
    // With the width fixed, showSound() can measure the room for a name before the window has ever
    // been shown.
    setFixedWidth(280);
}

void PlayerWindow::showSound(const QString& name, double seconds) {
    // Set before setPosition() below, which reads it.
    seconds_ = seconds;
    // A long name is shortened in its middle; the title and hover keep it whole.
    const QMargins m = layout()->contentsMargins();
    const int room = width() - m.left() - m.right();
    SoundName->setText(SoundName->fontMetrics().elidedText(name, Qt::ElideMiddle, room));
    SoundName->setToolTip(plainToolTip(name.toStdString()));
    setWindowTitle(name + QStringLiteral(" - Vorlix BETA"));
    // The bar counts tenths of a second: 2.5 seconds give a range of 25. At least 1, since a range
    // of 0 to 0 turns a QProgressBar into a busy indicator.
    Position->setRange(0, std::max(1, int(std::lround(seconds * 10))));
    setPosition(0);
    // The height must be settled before the placing below uses it.
    adjustSize();
    // A window already on screen stays where it is when the next sound starts.
    if (const QWidget* owner = parentWidget(); owner && !isVisible()) {
        // Just below the main window, centred, where the screen has room.
        const QRect o = owner->frameGeometry();
        QPoint at(o.center().x() - width() / 2, o.bottom() + 8);
        if (const QScreen* s = owner->screen()) {
            const QRect a = s->availableGeometry();
            // With the screen's bottom at 1079, an owner ending at 1000 and a height of 100, 1008
            // + 100 is too far down, so the window goes above the owner.
            if (at.y() + height() > a.bottom()) at.setY(o.top() - height() - 40);
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires.
            at.setX(std::clamp(at.x(), a.left(), std::max(a.left(), a.right() - width())));
            // Last, so that with no room above either, the window starts at the screen's top.
            at.setY(std::max(at.y(), a.top()));
        }
        move(at);
    }
    show();
    raise();
}

void PlayerWindow::setPosition(double seconds) {
    // Capped at the length, because QProgressBar ignores a value outside its range.
    Position->setValue(int(std::lround(std::min(seconds, seconds_) * 10)));
    Time->setText(clockText(seconds) + QStringLiteral(" / ") + clockText(seconds_));
}

void PlayerWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        emit stopClicked();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace vorlix::ui
