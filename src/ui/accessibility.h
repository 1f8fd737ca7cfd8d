#pragma once
// The window for keyboard and screen-reader users: every control named and
// described by its help text, the two switches in the tab order and worked by
// Space and Enter, the help line following the keyboard's focus as it follows
// the pointer, and a focus ring that shows on the skin whatever the style.

#include <QFocusFrame>

namespace vorlix::ui {

class MainWindow;

// What the lists and text boxes hold, for controls that show no caption.
namespace names {
inline constexpr char kFile1[] = "Sounds in the opened bank";
inline constexpr char kText1[] = "Bank file";
inline constexpr char kSoundNames[] = "Order list";
inline constexpr char kText2[] = "Name of the bank to create";
inline constexpr char kWVFilename[] = "Located sound file";
inline constexpr char kContainer[] = "Working copies of the order list";
} // namespace names

// A switch's accessible name: the program whose window it shows or hides, and
// the position it stands in ("Sound Recorder window: ON").
QString switchName(const QString& arrayName, bool on);

// Called once by the window's constructor, after its controls and handlers.
void makeAccessible(MainWindow& window);

// Drawn around the control that has the focus, above everything else; mouse
// events pass through it. A focus frame to Qt, so that it stays out of the
// accessibility tree; it places itself and is drawn the same in every style.
class FocusRing : public QFocusFrame {
    Q_OBJECT
  public:
    explicit FocusRing(QWidget* window);
    // Follows the focus to w (a control of the window), or hides without one.
    void follow(QWidget* w);
    QWidget* target() const { return target_; }
    static constexpr int kMargin = 3;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QWidget* target_ = nullptr;
};

} // namespace vorlix::ui
