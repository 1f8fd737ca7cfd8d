#pragma once
// A stand-in for the platform's modal parts: records every box and dialog
// the window shows and answers dialogs as the test told it to.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/platform.h"

namespace vorlix::test {

struct ShownBox {
    QString text;
    QString title;
    bool question = false; // Yes and No rather than OK
};

class ScriptedPlatform final : public ui::MessageBoxes, public ui::FileDialogs {
  public:
    std::vector<ShownBox> boxes;
    std::vector<ui::OpenFileDialog> dialogs; // the settings as each dialog was shown
    int unscripted = 0;                      // dialogs shown with no answer left (cancelled)
    // Runs while a dialog is open, as another program could meanwhile.
    std::function<void()> whileDialogOpen;

    // The next dialog confirms this full path under this filter.
    void choose(const QString& path, int filterIndex = 0) {
        answers_.push_back(Answer{path, filterIndex});
    }
    // The next dialog is cancelled.
    void cancel() { answers_.push_back(std::nullopt); }
    // The next question is answered Yes, or No; one not scripted gets No.
    void answer(bool yes) { replies_.push_back(yes); }

    ui::Platform platform() { return ui::Platform{this, this}; }

    void show(QWidget*, const QString& text, const QString& title) override {
        boxes.push_back(ShownBox{text, title});
    }

    bool ask(QWidget*, const QString& text, const QString& title) override {
        boxes.push_back(ShownBox{text, title, true});
        if (replies_.empty()) return false;
        const bool yes = replies_.front();
        replies_.pop_front();
        return yes;
    }

    bool showOpen(QWidget*, ui::OpenFileDialog& d) override {
        dialogs.push_back(d);
        if (whileDialogOpen) whileDialogOpen();
        if (answers_.empty()) {
            ++unscripted;
            return false;
        }
        std::optional<Answer> a = answers_.front();
        answers_.pop_front();
        if (!a) return false;
        d.FileName = QDir::toNativeSeparators(a->path); // as the real dialog returns it
        d.FileTitle = QFileInfo(a->path).fileName();
        d.FilterIndex = a->filterIndex;
        return true;
    }

  private:
    struct Answer {
        QString path;
        int filterIndex;
    };
    std::deque<std::optional<Answer>> answers_;
    std::deque<bool> replies_;
};

} // namespace vorlix::test
