#pragma once
// The two kinds of control the toolkit does not have as such: a list bound to
// a folder and name patterns, and a clickable picture that knows its index in
// its control array; and the window's controls made as the layout table says.

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <string>
#include <vector>

#include "ui/layout.h"

class QLineEdit;
class QPushButton;

namespace vorlix::ui {

// The designed face, or the nearest installed face of the same metrics.
QFont designedFont(layout::Face face);

// Name, face and place from the table; the caption is the maker's business.
void applyLayout(QWidget& w, const layout::Control& c);

// A button with the caption; never the default button: Enter is the window's.
QPushButton* makeButton(const layout::Control& c, bool enabled, QWidget* parent);
// A one-line text box with the caption as its text; a locked one still takes
// the focus.
QLineEdit* makeTextBox(const layout::Control& c, bool locked, QWidget* parent);

// The files of one folder, as the command flow lists them (those whose names
// match the patterns), in the order given; at most one selected.
class FileListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit FileListBox(QWidget* parent = nullptr);

    // A folder followed by a pattern ("/tmp/RTSTemp/*.*"): folder and pattern.
    void setFileName(const std::string& folderAndPattern);
    void setPattern(const std::string& patterns);
    const std::string& path() const { return path_; }
    const std::string& pattern() const { return pattern_; }

    // Shows these file names of the folder; the selection is dropped.
    void showFiles(const std::vector<std::string>& names);
    // The selected file's name, "" when none is selected.
    std::string fileName() const;

  private:
    std::string path_;
    std::string pattern_ = "*.*";
};

// One picture of a control array. Not stretched: the widget is the picture's size.
class ImageControl : public QLabel {
    Q_OBJECT
  public:
    ImageControl(const QString& arrayName, int index, const QPixmap& picture, QWidget* parent);
    int index() const { return index_; }
    // As a click with the mouse: the keyboard's and assistive tools' way in.
    void click() { emit clicked(index_); }
    // The other picture of a two-element array, when there is one.
    ImageControl* partner() const;

  signals:
    // Press and release both on the picture, with the element's index.
    void clicked(int index);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // A switch hides one picture and shows the other: the focus goes with
    // the picture shown rather than on to the next control.
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* e) override;

  private:
    int index_;
    bool pressed_ = false;
};

} // namespace vorlix::ui
