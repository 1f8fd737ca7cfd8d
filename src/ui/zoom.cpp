/*
 * Scales the window with its controls, fonts and pictures by one factor and lets the keyboard
 * change it. The state lives in two dynamic properties of the window: its unscaled size and the
 * current zoom. Start-up records that size first, then takes the stored zoom or else the
 * desktop's. Later changes go through snapZoom to applyZoom, which works out every place afresh
 * from the layout tables, and a key press that changes the zoom also hands its text to the flow.
 */
#include "ui/zoom.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/main_window.h"
#include "ui/order_view.h"
#include "ui/resources.h"

namespace vorlix::ui {

namespace {

constexpr char kZoomProperty[] = "vorlixZoom";
constexpr char kBaseSizeProperty[] = "vorlixBaseSize";

// Rounds to the nearest pixel, halves away from zero: 7 pixels at 1.5 are 10.5 and become 11.
int scaled(int pixels, double zoom) {
    return static_cast<int>(std::lround(pixels * zoom));
}

QFont scaledFont(layout::Face face, double zoom) {
    QFont f = designedFont(face);
    // setPixelSize needs a size above 0, hence the floor of 1.
    f.setPixelSize(std::max(1, scaled(f.pixelSize(), zoom)));
    return f;
}

void place(QWidget& w, const layout::Control& c, double zoom) {
    // A control marked Inherited gets no font of its own, so it follows the one applyZoom sets on
    // the window.
    if (c.face != layout::Inherited) w.setFont(scaledFont(c.face, zoom));
    w.setGeometry(scaled(twips(c.left), zoom), scaled(twips(c.top), zoom),
                  scaled(twips(c.width), zoom), scaled(twips(c.height), zoom));
}

// Each pixel of the picture a block of the same colour: sharp at any zoom.
QPixmap blocks(const QString& resource, QSize size) {
    return QPixmap::fromImage(
        storedImage(resource).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void applyZoom(MainWindow& w, double zoom) {
    // Working from the unscaled size each time keeps rounding from adding up over many steps.
    const QSize base = w.property(kBaseSizeProperty).toSize();
    const QSize size(scaled(base.width(), zoom), scaled(base.height(), zoom));
    w.setProperty(kZoomProperty, zoom);
    w.setFont(scaledFont(layout::kForm.face, zoom));
    w.setFixedSize(size);
    w.BackGround->setGeometry(0, 0, size.width(), size.height());
    w.BackGround->setPixmap(blocks(QStringLiteral(":/background.pixels"), size));

    const std::pair<QWidget*, const layout::Control*> controls[] = {
        {w.Label1, &layout::kLabel1},
        {w.File1, &layout::kFile1},
        {w.Command1, &layout::kCommand1},
        {w.Text1, &layout::kText1},
        {w.SoundNames, &layout::kSoundNames},
        {w.Text2, &layout::kText2},
        {w.CreateRTS, &layout::kCreateRTS},
        {w.Command4, &layout::kCommand4},
        {w.Quit, &layout::kQuit},
        {w.LocateVocWav, &layout::kLocateVocWav},
        {w.WVFilename, &layout::kWVFilename},
        {w.AddVocWav, &layout::kAddVocWav},
        {w.Command2, &layout::kCommand2},
    };
    for (const auto& [widget, c] : controls)
        place(*widget, *c, zoom);
    for (QAbstractItemView* list :
         {static_cast<QAbstractItemView*>(w.File1), static_cast<QAbstractItemView*>(w.SoundNames)})
        list->setIconSize(QSize(scaled(12, zoom), scaled(12, zoom)));

    for (auto [images, c] : {std::pair{&w.ImageSndRec, &layout::kImageSndRec},
                             std::pair{&w.ImageVoc2Wav, &layout::kImageVoc2Wav}}) {
        for (ImageControl* image : *images) {
            const QString resource = image->index() == 0 ? QStringLiteral(":/switch_off.pixels")
                                                         : QStringLiteral(":/switch_on.pixels");
            const QSize own = storedImage(resource).size();
            const QPixmap picture = blocks(resource, own * zoom);
            image->setPixmap(picture);
            image->setFixedSize(picture.size());
            image->move(scaled(twips(c->left), zoom), scaled(twips(c->top), zoom));
        }
    }
    // The ring around the focused control goes with it.
    if (auto* ring = w.findChild<FocusRing*>()) ring->follow(ring->target());
}

} // namespace

double snapZoom(double z) {
    // NaN would pass through round and clamp unchanged, so it is caught first; infinities give 1x
    // here too.
    if (!std::isfinite(z)) return kZoomMin;
    // 1.6 / 0.25 is 6.4, which rounds to 6 and gives 1.5.
    const double snapped = std::round(z / kZoomStep) * kZoomStep;
    return std::clamp(snapped, kZoomMin, kZoomMax);
}

double zoomForDpi(double logicalDpi) {
    // 120 dots per inch give 1.25. Zero, a negative value and NaN all fail the comparison and give
    // 1x.
    return logicalDpi > 0 ? snapZoom(logicalDpi / 96.0) : kZoomMin;
}

std::optional<double> parseZoom(const QString& text) {
    bool ok = false;
    const double z = QLocale::c().toDouble(text.trimmed(), &ok);
    // Out of range is refused, not clamped: "3.5" gives nothing, so start-up falls back to the
    // desktop's scale, while "1.6" is in range and becomes 1.5.
    if (!ok || !std::isfinite(z) || z < kZoomMin || z > kZoomMax) return std::nullopt;
    return snapZoom(z);
}

QString zoomText(double zoom) {
    return QLocale::c().toString(snapZoom(zoom), 'g', 4);
}

double zoomOf(const MainWindow& w) {
    const QVariant z = w.property(kZoomProperty);
    return z.isValid() ? z.toDouble() : kZoomMin;
}

void setZoom(MainWindow& w, double zoom) {
    if (!w.property(kBaseSizeProperty).isValid()) w.setProperty(kBaseSizeProperty, w.size());
    applyZoom(w, snapZoom(zoom));
}

void setUpZoom(MainWindow& w, CommandFlow& flow) {
    // Must come before any zoom is applied, since every later window size is computed from this
    // one.
    w.setProperty(kBaseSizeProperty, w.size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double desktop = zoomForDpi(screen ? screen->logicalDotsPerInch() : 96.0);
    const std::optional<double> stored = parseZoom(flow.storedZoom());
    const double start = stored.value_or(desktop);
    // Exact comparison works here: multiples of 0.25 have no rounding error in a double.
    if (start != kZoomMin)
        applyZoom(w, start);
    else
        w.setProperty(kZoomProperty, kZoomMin);

    // Kept with the other settings when the window closes.
    auto to = [&w, &flow](double z) {
        // Snapping before comparing makes a step past either end do nothing: 3.0 + 0.25 is clamped
        // back to 3.0, equals the current zoom and is not stored.
        z = snapZoom(z);
        if (z == zoomOf(w)) return;
        applyZoom(w, z);
        flow.keepZoom(zoomText(z));
    };
    // Each shortcut is a child of the window and is deleted with it; flow is captured by reference
    // and must last as long.
    auto keys = [&w](std::initializer_list<QKeySequence> seqs, auto run) {
        for (const QKeySequence& s : seqs) {
            auto* shortcut = new QShortcut(s, &w);
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated, &w, run);
        }
    };
    // Ctrl+= as well: the plus sign needs Shift on many keyboards.
    keys({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
         [&w, to] { to(zoomOf(w) + kZoomStep); });
    keys({QKeySequence(Qt::CTRL | Qt::Key_Minus),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
         [&w, to] { to(zoomOf(w) - kZoomStep); });
    // Returns to the scale worked out at start-up, which need not be 1x; if that is a change, it
    // is stored like any other zoom.
    keys({QKeySequence(Qt::CTRL | Qt::Key_0)}, [to, desktop] { to(desktop); });
}

} // namespace vorlix::ui
