#pragma once
// The window for keyboard and screen-reader users: every control named and
// described by its help text, the two switches in the tab order and worked by
// Space and Enter, the help line following the keyboard's focus as it follows
// the pointer, and a focus ring that shows on the skin whatever the style.

#include <QFocusFrame>

class QMenu;

namespace vorlix::ui {

class MainWindow;

// What the lists and text boxes hold, for controls that show no caption.
namespace names {
inline constexpr char kFile1[] = "Sounds in the opened bank";
inline constexpr char kText1[] = "Bank file";
inline constexpr char kSoundNames[] = "Order list";
inline constexpr char kText2[] = "Name of the bank to create";
inline constexpr char kWVFilename[] = "Located sound file";
} // namespace names

// A switch's accessible name: the program whose window it shows or hides, and
// the position it stands in ("Sound Recorder window: ON").
QString switchName(const QString& arrayName, bool on);

// Called once by the window's constructor, after its controls and handlers.
void makeAccessible(MainWindow& window);

// What a screen reader says after a change the focus alone does not show.
// A sound joined the order list: the control with the focus says which and
// how many are listed; with the tenth, the focus goes to "Create RTS...",
// which says the list is full.
void announceSent(MainWindow& window);
// The order list's sound now at row was moved there, or made playable: it
// keeps the focus and the selection, and its new description is said.
void announceMoved(MainWindow& window, int row);
void announceMadePlayable(MainWindow& window, int row);
// A context menu opened from the keyboard or the mouse starts on its first
// item, so that a screen reader has something to say.
void focusFirstItem(QMenu& menu);

// The note said with the order list's state ("SND3 added to the order list:
// 4 of 10 sounds listed.").
QString sentNote(const QString& name, int listed, int capacity);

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
