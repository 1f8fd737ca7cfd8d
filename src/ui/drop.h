#pragma once
// Files dropped on the window. One local file ending in .rts opens that bank
// as "Locate RTS..." would; one ending in .voc or .wav is located as "Locate
// voc or wav file..." would. Anything else, several files at once included,
// is refused while it is dragged, so the pointer shows it before the drop.

#include <QObject>
#include <QString>

class QMimeData;

namespace vorlix::ui {

class MainWindow;

enum class DropKind { None, Bank, Sound };

struct DroppedFile {
    DropKind kind = DropKind::None;
    QString path; // with the platform's own separators
};

// What a drag carries: exactly one existing local file with one of the three
// suffixes (any letter case), or nothing usable.
DroppedFile droppedFile(const QMimeData* data);

// Watches the window and every control on it, so that a drop lands the same
// wherever it is let go; text boxes otherwise take a file's path as text.
class DropTarget : public QObject {
    Q_OBJECT
  public:
    explicit DropTarget(MainWindow& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    MainWindow& window_;
};

} // namespace vorlix::ui
