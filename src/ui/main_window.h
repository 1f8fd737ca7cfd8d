#pragma once
// The one window of the program: a borderless, skinned panel with three
// columns (the opened bank, previews and sending, the new bank) and a help
// line. Handlers are named after control and event and stay short: they ask,
// return when cancelled, call the command flow (flow/command_flow.h) and show
// what it returns.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/command_flow.h"
#include "flow/locate.h"
#include "ui/drop.h"
#include "ui/platform.h"
#include "ui/window_place.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vorlix::ui {

class FileListBox;
class ImageControl;
class OrderListView;
class PlayerWindow;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    // Builds the controls in their designed state, then starts up. Check
    // loaded() before showing the window.
    explicit MainWindow(Platform platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when start-up could not prepare the scratch folders: the reason
    // was shown and nothing was touched; the program should end.
    bool loaded() const { return flow_.started(); }

    // What the commands hand each other, as the flow keeps it.
    const FlowState& session() const { return flow_.session(); }
    // Tests start from a state of their own through it.
    FlowState& sessionToSetUp() { return flow_.sessionToSetUp(); }
    // Where the pointer went down on the background, in twips.
    TwipsPoint dragFrom() const { return dragFrom_; }
    const OrderList& orderList() const { return flow_.orderList(); }
    // What the contents list shows, with each file's entry and verdict.
    const std::vector<ContentsFile>& contents() const { return flow_.contents(); }
    // The process's current folder at start-up; new banks and the preview's
    // scratch files go there.
    const std::string& startFolder() const { return flow_.startFolder(); }
    // Whether a preview now goes to the built-in player.
    bool playsItself() const { return flow_.playsItself(); }

    // The controls, by their names. Layering follows the order of creation:
    // background, then help line and switches, then everything that takes input.
    QLabel* BackGround = nullptr;
    QLabel* Label1 = nullptr;
    std::array<ImageControl*, 2> ImageSndRec{};
    std::array<ImageControl*, 2> ImageVoc2Wav{};
    FileListBox* File1 = nullptr;
    QPushButton* Command1 = nullptr;
    QLineEdit* Text1 = nullptr;
    // A view of the flow's order list (CommandFlow::orderModel).
    OrderListView* SoundNames = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* CreateRTS = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Quit = nullptr;
    QPushButton* LocateVocWav = nullptr;
    QLineEdit* WVFilename = nullptr;
    QPushButton* AddVocWav = nullptr;
    QPushButton* Command2 = nullptr;
    // The built-in player's own small window.
    PlayerWindow* PlayerBox = nullptr;

    // The two file-open dialogs' settings, kept between uses.
    OpenFileDialog cdLocateSound;
    OpenFileDialog cdLocateRTS;

  public slots:
    bool Form_Load();
    void Form_Unload();
    void Quit_Click();
    void Command1_Click();
    void Command2_Click();
    void AddVocWav_Click();
    void WVFilename_Change();
    void CreateRTS_Click();
    void Command4_Click();
    void File1_DblClick();
    void ImageSndRec_Click(int Index);
    void ImageVoc2Wav_Click(int Index);
    void LocateVocWav_Click();

    // The help line: what the pointer is over, read at the moment it moves.
    void Command1_MouseMove();
    void Text1_MouseMove();
    void File1_MouseMove();
    void LocateVocWav_MouseMove();
    void WVFilename_MouseMove();
    void AddVocWav_MouseMove();
    void Command4_MouseMove();
    void Command2_MouseMove();
    void ImageSndRec_MouseMove(int Index);
    void ImageVoc2Wav_MouseMove(int Index);
    void Quit_MouseMove();
    void CreateRTS_MouseMove();
    void Text2_MouseMove();
    void SoundNames_MouseMove();
    void BackGround_MouseMove();

    // Dragging by the background: the window jumps when the button comes up.
    // X and Y in twips from the window's corner.
    void BackGround_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X,
                              float Y);
    void BackGround_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);

    // Editing the order list: Delete, Alt+Up and Alt+Down on the list (true
    // when the key was one of them), its context menu at a point of its
    // viewport, and a row the order list's model moved (a drag, a key, the
    // menu).
    bool SoundNames_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift);
    // Hearing again: the order list's sound at row (a double-click, Enter or
    // "Listen" in its menu), the located file (a double-click or Enter on its
    // name). Esc, and Stop in the player window, stop the sound.
    void SoundNames_DblClick(int row);
    void WVFilename_DblClick();
    void stopSound();
    void SoundNames_ContextMenu(const QPoint& pos);
    void SoundNames_RowMoved(int from, int to);

  public:
    // The order list's context menu for the sound at row.
    void buildOrderListMenu(QMenu& menu, int row);
    // Takes the sound at row out of the order list, its working copy with it.
    void removeOrderRow(int row);
    // Moves the sound at row to position to; nothing past either end.
    void moveOrderRow(int row, int to);

    // Files dropped on the window: whether a drop of this kind does anything
    // now, and running it as the matching button would, minus the dialog.
    bool takesDrop(DropKind kind) const;
    // The bank named on the command line: "Locate RTS..." with this file
    // chosen (relative to the start folder), no dialog shown.
    void openBankAtStart(const QString& path);
    // The same with the name's bytes as given, which need not be UTF-8.
    void openBankAtStart(const std::string& path);
    void openDropped(const DroppedFile& file);
    using SoundChooser = std::function<SoundDialogChoice(const QString& initialFileName)>;
    // The order list's context menu for the sound at row (-1 for none): "Make
    // playable for the original game" on a sound the game check marks,
    // disabled where it cannot be made playable.
    void addOrderListMenuActions(QMenu& menu, int row);
    // Replaces the working copy of the sound at row by one the original plays.
    void SoundNames_MakePlayable(int row);

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void buildControls();
    void setTabOrderAsDesigned();
    void wireEvents();
    void setHelpLine(const std::string& text);
    void hover(QObject* control);
    void showModeImages();
    // The contents list shows what the flow lists, marked as it judged.
    void showContents();
    // The lists and buttons brought in step with a sound sent.
    void showSending(const Sending& sent);
    void applyButtons();
    void showMessage(const std::string& text, std::string_view title);
    void showMessage(const Message& m) { showMessage(m.text, m.title); }
    void setUpPreview();
    void setUpPlayer();
    // "Locate RTS..." around its one varying step, the choice of the file:
    // true with the chosen full path and its file name, false when cancelled.
    using RtsChooser = std::function<bool(QString& path, QString& title)>;
    // rawPath, when given, is the file to open, path only its display.
    void locateRts(const RtsChooser& choose, const std::string& rawPath = {});
    void openDroppedBank(const QString& path);
    // "Locate voc or wav file..." likewise: the chooser gets the dialog's
    // initial file name (a folder and "*.wav") and reports the choice.
    void locateSound(const SoundChooser& choose);
    void locateDroppedSound(const QString& path);
    void setUpOrderList();

    Platform platform_;
    CommandFlow flow_;
    bool shownOnce_ = false;
    TwipsPoint dragFrom_;
    DropTarget* drops_ = nullptr;
};

} // namespace vorlix::ui
