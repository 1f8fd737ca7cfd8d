// The window's preview commands: "{ Listen }", a double-click on the contents
// list, the two mode switches and "Locate voc or wav file...".

#include <functional>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include "app/settings.h"
#include "preview/locate.h"
#include "preview/preview.h"
#include "preview/process.h"
#include "rts/text.h"
#include "ui/controls.h"
#include "ui/vorlix_window.h"

namespace vorlix::ui {

namespace {

// The window as the locate command sees it.
class WindowLocateSite final : public LocateSoundSite {
public:
    WindowLocateSite(Vorlix& w, std::function<std::optional<QString>()> play, std::function<void(const QString&, const QString&)> message,
                     const Vorlix::SoundChooser& choose)
        : w_(w), play_(std::move(play)), message_(std::move(message)), choose_(choose) {}

    SoundDialogChoice showSoundDialog(const QString& initialFileName) override { return choose_(initialFileName); }
    void setSoundFilterIndex(int index) override { w_.cdLocateSound.FilterIndex = index; }
    void showMessage(const QString& text, const QString& title) override { message_(text, title); }
    void setWVFilename(const QString& text) override { w_.WVFilename->setText(text); }
    QString WVFilenameText() const override { return w_.WVFilename->text(); }
    std::optional<QString> playSound() override { return play_(); }

private:
    Vorlix& w_;
    std::function<std::optional<QString>()> play_;
    std::function<void(const QString&, const QString&)> message_;
    const Vorlix::SoundChooser& choose_;
};

} // namespace

void Vorlix::setUpPreview() {
    if (!platform_.processes) {
        ownLauncher_ = new QtProcessLauncher(this);
        platform_.processes = ownLauncher_;
    }
    preview_ = new SoundPreview(*platform_.processes, this);
    PreviewOptions o;
    o.appDir = QCoreApplication::applicationDirPath();
    preview_->setOptions(o);
    // Nothing is shown once shut-down has begun.
    connect(preview_, &SoundPreview::playerFailed, this, [this](const QString& message) {
        if (!unloaded_) showMessage(message.toStdString(), kPreviewFailedTitle);
    });
    connect(preview_, &SoundPreview::notice, this,
            [this](const QString& text, const QString& title) {
                if (!unloaded_) showMessage(text.toStdString(), title.toStdString());
            });
    connect(Command4, &QPushButton::clicked, this, &Vorlix::Command4_Click);
    connect(LocateVocWav, &QPushButton::clicked, this, &Vorlix::LocateVocWav_Click);
    for (ImageControl* image : ImageSndRec) connect(image, &ImageControl::clicked, this, &Vorlix::ImageSndRec_Click);
    for (ImageControl* image : ImageVoc2Wav) connect(image, &ImageControl::clicked, this, &Vorlix::ImageVoc2Wav_Click);
}

std::optional<QString> Vorlix::PlaySound() {
    // Read at every preview, so a changed "Converter" or "Player" counts at once.
    PreviewOptions o = preview_->options();
    o.converterSetting = platform_.settings ? QString::fromStdString(converterSetting(*platform_.settings)) : QString();
    o.playerSetting = platform_.settings ? QString::fromStdString(playerSetting(*platform_.settings)) : QString();
    preview_->setOptions(o);
    auto failure = preview_->PlaySound(v_, startFolder_);
    // The window closed while the sound was converted: nothing more to say.
    if (unloaded_) return std::nullopt;
    return failure;
}

void Vorlix::stopPreview() {
    if (preview_) preview_->shutDown();
}

void Vorlix::Command4_Click() {
    const std::string selected = File1->fileName();
    if (selected.empty()) {
        showMessage("What sound file do you want to hear?", "This really pisses me off!");
        return;
    }
    v_.SoundPath = withSep(File1->path()) + selected;
    if (auto failure = PlaySound()) showMessage(failure->toStdString(), kPreviewFailedTitle);
}

void Vorlix::File1_DblClick() { Command4_Click(); }

namespace {
void showSwitch(std::array<ImageControl*, 2>& images, const SwitchState& s) {
    images[0]->setVisible(s.image0Visible);
    images[1]->setVisible(s.image1Visible);
}
} // namespace

void Vorlix::ImageSndRec_Click(int) { showSwitch(ImageSndRec, vorlix::ImageSndRec_Click(v_, !ImageSndRec[0]->isHidden())); }

void Vorlix::ImageVoc2Wav_Click(int) {
    showSwitch(ImageVoc2Wav, vorlix::ImageVoc2Wav_Click(v_, !ImageVoc2Wav[0]->isHidden()));
}

void Vorlix::LocateVocWav_Click() {
    locateSound([this](const QString& initialFileName) {
        cdLocateSound.FileName = initialFileName;
        cdLocateSound.FolderAtEnd.clear();
        SoundDialogChoice c;
        c.confirmed = platform_.fileDialogs->showOpen(this, cdLocateSound);
        if (c.confirmed) {
            c.filePath = cdLocateSound.FileName;
            c.fileTitle = cdLocateSound.FileTitle;
        }
        c.folderAtEnd = cdLocateSound.FolderAtEnd;
        return c;
    });
}

void Vorlix::locateSound(const SoundChooser& choose) {
    WindowLocateSite site(
        *this, [this] { return PlaySound(); },
        [this](const QString& text, const QString& title) { platform_.messages->show(this, text, title); }, choose);
    vorlix::LocateVocWav_Click(v_, site);
}

} // namespace vorlix::ui
