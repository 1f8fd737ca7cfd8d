#pragma once
// The small window of the built-in player, shown while a sound plays when the
// "Sound Recorder window" switch is ON: the sound's name, its length, where it
// is, and a Stop button. Esc in it stops the sound as in the main window.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vorlix::ui {

class PlayerWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PlayerWindow(QWidget* owner);

    // Shows the window for a sound that starts now, beside its owner.
    void showSound(const QString& name, double seconds);
    void setPosition(double seconds);

    QLabel* SoundName = nullptr;
    QLabel* Time = nullptr;
    QProgressBar* Position = nullptr;
    QPushButton* Stop = nullptr;

  signals:
    void stopClicked();

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    double seconds_ = 0;
};

// "m:ss" for a time in seconds, rounded down.
QString clockText(double seconds);

} // namespace vorlix::ui
