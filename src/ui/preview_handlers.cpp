// The window's preview commands: "{ Listen }", a double-click on the contents
// list, the two mode switches and "Locate voc or wav file...".

#include <functional>

#include <QLineEdit>
#include <QPushButton>

#include "flow/locate.h"
#include "ui/controls.h"
#include "ui/main_window.h"

namespace vorlix::ui {

namespace {

// The window as the locate command sees it.
class WindowLocateSite final : public LocateSoundSite {
  public:
    // Made for a single locate command. The two functions are moved in and owned, while the window
    // and the chooser are only referred to and must outlive the site.
    WindowLocateSite(MainWindow& w, std::function<Status()> play,
                     std::function<void(const QString&, const QString&)> message,
                     const MainWindow::SoundChooser& choose)
        : w_(w), play_(std::move(play)), message_(std::move(message)), choose_(choose) {}

    SoundDialogChoice showSoundDialog(const QString& initialFileName) override {
        return choose_(initialFileName);
    }
    // Kept in the window's own dialog record, so the next showOpen() starts with this filter.
    void setSoundFilterIndex(int index) override { w_.cdLocateSound.FilterIndex = index; }
    void showMessage(const QString& text, const QString& title) override { message_(text, title); }
    // Runs WVFilename_Change.
    void setLocatedName(const QString& text) override { w_.WVFilename->setText(text); }
    QString locatedName() const override { return w_.WVFilename->text(); }
    Status playSound() override { return play_(); }

  private:
    MainWindow& w_;
    std::function<Status()> play_;
    std::function<void(const QString&, const QString&)> message_;
    const MainWindow::SoundChooser& choose_;
};

} // namespace

void MainWindow::setUpPreview() {
    connect(Command4, &QPushButton::clicked, this, &MainWindow::Command4_Click);
    connect(LocateVocWav, &QPushButton::clicked, this, &MainWindow::LocateVocWav_Click);
    // Both pictures of a switch lead to one handler, which does not look at the click's argument.
    for (ImageControl* image : ImageSndRec)
        connect(image, &ImageControl::clicked, this, &MainWindow::ImageSndRec_Click);
    for (ImageControl* image : ImageVoc2Wav)
        connect(image, &ImageControl::clicked, this, &MainWindow::ImageVoc2Wav_Click);
}

// listen() returns a message only when there is something to tell; without one, nothing is shown.
void MainWindow::Command4_Click() {
    if (const std::optional<Message> m = flow_.listen(File1->path(), File1->fileName()))
        showMessage(*m);
}

void MainWindow::File1_DblClick() {
    Command4_Click();
}

namespace {
// Picture 0 stands for OFF and picture 1 for ON; the flow decides which of them show.
void showSwitch(std::array<ImageControl*, 2>& images, const SwitchState& s) {
    images[0]->setVisible(s.offVisible);
    images[1]->setVisible(s.onVisible);
}
} // namespace

void MainWindow::ImageSndRec_Click(int) {
    // The OFF picture's own state tells the flow how the switch stands. isHidden() is used since
    // isVisible() would also be false while the window itself is not shown.
    showSwitch(ImageSndRec, flow_.toggleSoundRecorderMode(!ImageSndRec[0]->isHidden()));
}

void MainWindow::ImageVoc2Wav_Click(int) {
    showSwitch(ImageVoc2Wav, flow_.toggleConverterMode(!ImageVoc2Wav[0]->isHidden()));
}

void MainWindow::LocateVocWav_Click() {
    locateSound([this](const QString& initialFileName) {
        cdLocateSound.FileName = initialFileName;
        // Cleared first, so that a folder from an earlier dialog cannot pass for this one's.
        cdLocateSound.FolderAtEnd.clear();
        SoundDialogChoice c;
        c.confirmed = platform_.fileDialogs->showOpen(this, cdLocateSound);
        // After a cancel, FileName still holds the initial name, so it is not handed on as a
        // choice.
        if (c.confirmed) {
            c.filePath = cdLocateSound.FileName;
            c.fileTitle = cdLocateSound.FileTitle;
        }
        // Copied after a cancel too: showOpen() reports the folder either way.
        c.folderAtEnd = cdLocateSound.FolderAtEnd;
        return c;
    });
}

// Runs the locate command with any chooser, the real dialog being just one. The site lives on this
// stack frame and refers to choose, so it serves only until locateLooseSound() returns.
void MainWindow::locateSound(const SoundChooser& choose) {
    WindowLocateSite site(
        *this, [this] { return flow_.play(); },
        [this](const QString& text, const QString& title) {
            platform_.messages->show(this, text, title);
        },
        choose);
    flow_.locateLooseSound(site);
}

} // namespace vorlix::ui
