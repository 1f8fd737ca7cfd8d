#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <vector>

#include "base/text.h"
#include "ui/controls.h"
#include "ui/hover_help.h"
#include "ui/main_window.h"
#include "ui/order_view.h"
#include "ui/plain_text.h"

namespace vorlix::ui {

namespace {

QString switchProgram(const QString& arrayName) {
    return arrayName == QLatin1String("ImageSndRec") ? QStringLiteral("Sound Recorder")
                                                     : QStringLiteral("Voc2Wav.exe");
}

// The help text a switch's pictures show, read from the window as the
// pointer's handler reads it.
std::string switchHelp(const ImageControl& image) {
    const ImageControl* image0 = image.index() == 0 ? &image : image.partner();
    const bool offShown = image0 && !image0->isHidden();
    const auto* w = qobject_cast<const MainWindow*>(image.window());
    return image.objectName() == QLatin1String("ImageSndRec")
               ? help::imageSndRec(offShown, w && w->playsItself())
               : help::imageVoc2Wav(offShown);
}

// Each picture of a switch is a check box that stands for the switch while it
// is the one shown: image 1 pictures ON, image 0 OFF.
class SwitchAccessible final : public QAccessibleWidget {
  public:
    explicit SwitchAccessible(ImageControl* image)
        : QAccessibleWidget(image, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return switchName(image()->objectName(), image()->index() == 1);
        if (t == QAccessible::Description) return help::shown(switchHelp(*image()));
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = image()->index() == 1;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{toggleAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction()) {
            if (image()->isVisible()) image()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

  private:
    ImageControl* image() const { return static_cast<ImageControl*>(widget()); }
};

// The window without the controls it keeps hidden (the switch picture not
// shown): a screen reader offers only what can be used.
class WindowAccessible final : public QAccessibleWidget {
  public:
    explicit WindowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList c = shownChildren();
        return index >= 0 && index < c.size() ? QAccessible::queryAccessibleInterface(c.at(index))
                                              : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

  private:
    QWidgetList shownChildren() const {
        QWidgetList all;
        for (QObject* o : widget()->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (c && !c->isWindow() && !c->isHidden() && !qobject_cast<QFocusFrame*>(c) &&
                !qobject_cast<QMenu*>(c))
                all << c;
        }
        return all;
    }
};

QAccessibleInterface* switchFactory(const QString& key, QObject* object) {
    if (key == QLatin1String(ImageControl::staticMetaObject.className()))
        if (auto* image = qobject_cast<ImageControl*>(object)) return new SwitchAccessible(image);
    if (key == QLatin1String(MainWindow::staticMetaObject.className()))
        if (auto* w = qobject_cast<MainWindow*>(object)) return new WindowAccessible(w);
    return nullptr;
}

void send(QObject* object, QAccessible::Event what, int child = -1) {
    QAccessibleEvent e(object, what);
    if (child >= 0) e.setChild(child);
    QAccessible::updateAccessibility(&e);
}

// The control with the focus, or the current item of a list that has it.
void sayFocus(QWidget* w) {
    auto* view = qobject_cast<QAbstractItemView*>(w);
    const QModelIndex at = view ? view->currentIndex() : QModelIndex();
    send(w, QAccessible::Focus, at.isValid() ? at.row() : -1);
}

constexpr char kAccessName[] = "KeyboardAccess";

bool keyboardReason(Qt::FocusReason r) {
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
}

// One control the user works with: its help line handler and its help text.
struct Control {
    QWidget* widget;
    std::function<void()> showHelp;
    std::function<std::string()> helpText;
};

class KeyboardAccess final : public QObject {
  public:
    explicit KeyboardAccess(MainWindow& w) : QObject(&w), w_(w), ring_(new FocusRing(&w)) {
        setObjectName(QLatin1String(kAccessName));
        MainWindow* v = &w;
        auto fixed = [](const char* text) { return [text] { return std::string(text); }; };
        controls_ = {
            {w.File1, [v] { v->File1_MouseMove(); },
             [v] { return help::file1(v->Text1->text().toStdString()); }},
            {w.Command1, [v] { v->Command1_MouseMove(); }, fixed(help::kCommand1)},
            {w.Text1, [v] { v->Text1_MouseMove(); }, fixed(help::kText1)},
            {w.SoundNames, [v] { v->SoundNames_MouseMove(); }, fixed(help::kSoundNames)},
            {w.Text2, [v] { v->Text2_MouseMove(); },
             [v] { return help::text2(currentFolderText(), v->Text2->text().toStdString()); }},
            {w.CreateRTS, [v] { v->CreateRTS_MouseMove(); },
             [v] { return help::createRts(v->Text2->text().toStdString()); }},
            {w.Command4, [v] { v->Command4_MouseMove(); }, fixed(help::kCommand4)},
            {w.Quit, [v] { v->Quit_MouseMove(); }, fixed(help::kQuit)},
            {w.LocateVocWav, [v] { v->LocateVocWav_MouseMove(); }, fixed(help::kLocateVocWav)},
            {w.WVFilename, [v] { v->WVFilename_MouseMove(); }, fixed(help::kWVFilename)},
            {w.AddVocWav, [v] { v->AddVocWav_MouseMove(); }, fixed(help::kAddVocWav)},
            {w.Command2, [v] { v->Command2_MouseMove(); }, fixed(help::kCommand2)},
        };
        for (int i = 0; i < 2; ++i) {
            ImageControl* snd = w.ImageSndRec[i];
            ImageControl* voc = w.ImageVoc2Wav[i];
            controls_.push_back(
                {snd, [v, i] { v->ImageSndRec_MouseMove(i); }, [snd] { return switchHelp(*snd); }});
            controls_.push_back({voc, [v, i] { v->ImageVoc2Wav_MouseMove(i); },
                                 [voc] { return switchHelp(*voc); }});
        }

        w.File1->setAccessibleName(QString::fromLatin1(names::kFile1));
        w.Text1->setAccessibleName(QString::fromLatin1(names::kText1));
        w.SoundNames->setAccessibleName(QString::fromLatin1(names::kSoundNames));
        w.Text2->setAccessibleName(QString::fromLatin1(names::kText2));
        w.WVFilename->setAccessibleName(QString::fromLatin1(names::kWVFilename));
        describe();
        // Enter presses "Locate voc or wav file..." wherever the focus is
        // not on a button (the window decides that): it is the default button.
        w.LocateVocWav->setDefault(true);

        // The switches come after "Send to Order List >>", each picture
        // taking the focus while it is the one shown. A click with the mouse
        // leaves the focus where it was, as before.
        QWidget* previous = w.Command2;
        for (auto* images : {&w.ImageSndRec, &w.ImageVoc2Wav}) {
            for (ImageControl* image : *images) {
                image->setFocusPolicy(Qt::TabFocus);
                QWidget::setTabOrder(previous, image);
                previous = image;
                // After the window's own handler, which swaps the pictures.
                connect(image, &ImageControl::clicked, this, [this] {
                    describe();
                    send(&w_, QAccessible::ObjectReorder); // the picture shown is another
                });
            }
        }
        // The last sound removed: the focus is on the list itself now, not
        // on an item that is gone.
        QAbstractItemView* order = w.SoundNames;
        connect(order->model(), &QAbstractItemModel::rowsRemoved, this, [order] {
            QTimer::singleShot(0, order, [order] {
                if (order->model()->rowCount() == 0 && order->hasFocus()) sayFocus(order);
            });
        });
        connect(w.Text1, &QLineEdit::textChanged, this, [this] { describe(); });
        connect(w.Text2, &QLineEdit::textChanged, this, [this] { describe(); });

        for (const Control& c : controls_)
            c.widget->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { followFocus(now); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusOut && notes_.remove(static_cast<QWidget*>(watched))) {
            describe();
        } else if (e->type() == QEvent::FocusIn) {
            describe();
            followFocus(static_cast<QWidget*>(watched));
            if (keyboardReason(static_cast<QFocusEvent*>(e)->reason())) {
                if (const Control* c = find(watched)) c->showHelp();
                // Qt names only the list: its current item is said too, or
                // the first Down would pass over it unheard.
                if (auto* view = qobject_cast<QAbstractItemView*>(watched))
                    QTimer::singleShot(0, view, [view] {
                        if (view->hasFocus() && view->currentIndex().isValid()) sayFocus(view);
                    });
            }
        } else if (e->type() == QEvent::KeyPress) {
            if (auto* image = qobject_cast<ImageControl*>(watched)) {
                auto* k = static_cast<QKeyEvent*>(e);
                const int key = k->key();
                if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                    // A held key toggles once, as a held mouse button does.
                    if (!k->isAutoRepeat() &&
                        (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
                        toggle(*image);
                    return true; // Enter here is the switch's, not the default button's
                }
            }
        }
        return QObject::eventFilter(watched, e);
    }

  public:
    // A note said before the control's help text while it keeps the focus.
    void note(QWidget* control, const QString& text) {
        notes_.insert(control, text);
        describe();
    }

  private:
    const Control* find(QObject* o) const {
        for (const Control& c : controls_)
            if (c.widget == o) return &c;
        return nullptr;
    }

    // The help texts as the accessible descriptions, brought up to date with
    // what the composed ones show.
    void describe() {
        for (const Control& c : controls_) {
            if (qobject_cast<ImageControl*>(c.widget)) continue; // read live, see SwitchAccessible
            QString text = help::shown(c.helpText());
            if (const auto n = notes_.constFind(c.widget); n != notes_.constEnd())
                text = *n + QLatin1Char('\n') + text;
            // Each change is an event to assistive tools: only real ones.
            if (c.widget->accessibleDescription() != text) c.widget->setAccessibleDescription(text);
        }
    }

    void followFocus(QWidget* now) {
        ring_->follow(now && now != &w_ && now->window() == &w_ ? now : nullptr);
    }

    // The focus has moved to the picture now shown: the help line says the
    // new position, as focusing a control does.
    void toggle(ImageControl& image) {
        ImageControl* other = image.partner();
        image.click();
        for (ImageControl* shown : {&image, other})
            if (shown && shown->isVisible())
                if (const Control* c = find(shown)) c->showHelp();
    }

    MainWindow& w_;
    FocusRing* ring_;
    std::vector<Control> controls_;
    QHash<QWidget*, QString> notes_;
};

KeyboardAccess* access(MainWindow& w) {
    return static_cast<KeyboardAccess*>(w.findChild<QObject*>(QLatin1String(kAccessName)));
}

// The order list's item at row has the focus, the selection and the
// description it has now, and the screen reader is told all three.
void sayOrderItem(MainWindow& w, int row) {
    OrderListView* list = w.SoundNames;
    if (row < 0 || row >= list->count()) return;
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    if (!list->hasFocus()) return;
    send(list, QAccessible::Focus, row);
    send(list, QAccessible::SelectionAdd, row);
    send(list, QAccessible::DescriptionChanged, row);
}

} // namespace

QString switchName(const QString& arrayName, bool on) {
    return switchProgram(arrayName) +
           (on ? QStringLiteral(" window: ON") : QStringLiteral(" window: OFF"));
}

QString sentNote(const QString& name, int listed, int capacity) {
    // One pass: a "%2" in a file name stays as it is.
    return QStringLiteral("%1 added to the order list: %2 of %3 sounds listed.")
        .arg(name, QString::number(listed), QString::number(capacity));
}

void announceSent(MainWindow& w) {
    KeyboardAccess* a = access(w);
    const OrderList& order = w.orderList();
    if (!a || order.names.empty()) return;
    QString said = sentNote(printableText(order.names.back()), order.count(), kOrderCapacity);
    QWidget* target = QApplication::focusWidget();
    if (order.full() && w.CreateRTS->isEnabled()) {
        // Both ways of adding are off now; the next step is creating the bank.
        said += QStringLiteral(" The order list is full: \"Create RTS...\" is on.");
        target = w.CreateRTS;
    }
    if (!target || target->window() != &w) return;
    a->note(target, said);
    if (target != QApplication::focusWidget()) target->setFocus(Qt::OtherFocusReason);
}

void announceMoved(MainWindow& w, int row) {
    sayOrderItem(w, row);
}

void announceMadePlayable(MainWindow& w, int row) {
    if (row < 0 || row >= w.SoundNames->count()) return;
    w.SoundNames->noteRow(row, QStringLiteral("Made playable for the original game."));
    w.SoundNames->setFocus(Qt::OtherFocusReason);
    sayOrderItem(w, row);
}

void focusFirstItem(QMenu& menu) {
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] {
        for (QAction* a : menu.actions())
            if (a->isEnabled() && !a->isSeparator() && a->isVisible()) {
                menu.setActiveAction(a);
                return;
            }
    });
    // Closed (Escape, a click elsewhere, or after its command): the screen
    // reader is told where the focus is again, which Qt leaves unsaid.
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [] {
        QWidget* had = QApplication::focusWidget();
        if (!had) return;
        QTimer::singleShot(0, had, [had] {
            if (QApplication::focusWidget() == had && !QApplication::activePopupWidget())
                sayFocus(had);
        });
    });
}

void makeAccessible(MainWindow& window) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(switchFactory);
        return true;
    }();
    (void)factoryInstalled;
    new KeyboardAccess(window);
}

FocusRing::FocusRing(QWidget* window) : QFocusFrame(window) {
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::follow(QWidget* w) {
    target_ = w;
    if (!w) {
        hide();
        return;
    }
    const QPoint corner = w->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(corner, w->size()).adjusted(-kMargin, -kMargin, kMargin, kMargin));
    show();
    raise();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    // Yellow inside black: it stands out on the red blocks, the grey metal,
    // the drop shadows and the near-black frame alike, in any palette.
    QPainter p(this);
    const QRect r = rect();
    p.setPen(Qt::NoPen);
    const QRegion outer(r);
    const QRegion yellow(r.adjusted(1, 1, -1, -1));
    const QRegion inner(r.adjusted(kMargin, kMargin, -kMargin, -kMargin));
    p.setClipRegion(outer.subtracted(yellow));
    p.fillRect(r, QColor(0, 0, 0));
    p.setClipRegion(yellow.subtracted(inner));
    p.fillRect(r, QColor(255, 214, 0));
}

} // namespace vorlix::ui
