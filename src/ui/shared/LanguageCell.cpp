/*
 * Shows one language as a checkable tile that paints its own box and lays flag, name, check mark
 * and status line over it. The owner pushes state in through showState(), which updates the status
 * line on every call but recolours, refits the name and repaints only when the on flag or the
 * package state has changed. A click changes nothing in the tile itself: it goes out as the
 * button's signal and comes back as another showState(). Resizing refits the name as well, since
 * its font and its cut depend on the tile's width.
 */
#include "ui/shared/LanguageCell.h"

#include "base/Format.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/FlagImage.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/shared/PackageBadge.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
const int barSteps = 1000;
const int rowSpacing = 6;

// Multiplies the role's own alpha instead of replacing it: a colour at 0.5 faded by 0.35 ends at
// 0.175.
QColor faded(ColorRole role, double opacity)
{
    QColor c = ColorRoles::color(role);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// The role's colour at an opacity, recorded like ColorRoles::apply so tests can read the role.
void tint(QWidget *widget, ColorRole role, double opacity = 1.0)
{
    // The recorded name carries the opacity too, as in "@0.85" after the role's name, so the same
    // role at another opacity counts as a change and is not skipped below.
    const QString name = ColorRoles::name(role) + (opacity < 1.0 ? QStringLiteral("@%1").arg(opacity) : QString());
    if (widget->property("tint").toString() == name)
        return;
    ColorRoles::apply(widget, role);
    // Copied after apply(), so that the faded text colour replaces the one the role has just set.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, faded(role, opacity));
    widget->setPalette(palette);
    widget->setProperty("tint", name);
}

QString roleName(AppModel::LanguageRole role)
{
    return role == AppModel::LanguageRole::Speaker ? QStringLiteral("speaker") : QStringLiteral("target");
}
}

QString LanguageCell::objectNameFor(AppModel::LanguageRole role, const QString &code)
{
    return QStringLiteral("langCell:") + roleName(role) + u':' + code;
}

// Availability is tested first, so an unavailable language gives that reason whatever its package
// state is. A failed package has no text of its own here and gets the last one.
QString LanguageCell::help(const OutputLanguage &language, const std::optional<PackageState> &state, bool on)
{
    if (!language.available())
        return QStringLiteral("Not available on Intel Macs");
    if (state == PackageState::Ready)
        return QStringLiteral("Click to switch ") + language.name() + (on ? QStringLiteral(" off") : QStringLiteral(" on"));
    if (state == PackageState::Downloading)
        return language.name() + QStringLiteral(" is downloading");
    return language.name() + QStringLiteral(" needs to be downloaded: click to download it");
}

LanguageCell::LanguageCell(const OutputLanguage &language, AppModel::LanguageRole role, bool compact, QWidget *parent)
    : QAbstractButton(parent)
    , m_language(language)
    , m_compact(compact)
    , m_nameText(compact ? language.name() : language.native())
    , m_flag(new QLabel(this))
    , m_name(new QLabel(this))
    , m_check(new QLabel(this))
    , m_status(new QWidget(this))
    , m_statusText(new QLabel(m_status))
    , m_statusSymbol(
          new SymbolLabel(QStringLiteral("arrow.down.circle"), QString(), ColorRole::Secondary, TextStyle::Caption, m_status))
    , m_progress(new QProgressBar(m_status))
{
    setObjectName(objectNameFor(role, language.id()));
    // Checkable so that the on state is exposed as the button's checked state; with
    // nextCheckState() empty, a click leaves it alone and showState() is what sets it.
    setCheckable(true);
    // The same language stands in both grids: the name says which.
    setAccessibleName(language.name()
                      + (role == AppModel::LanguageRole::Speaker ? QStringLiteral(" speaker language")
                                                                 : QStringLiteral(" translation language")));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Ignored across: the grid decides the width, and a long name cannot widen its tile.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_flag->setObjectName(QStringLiteral("flag"));
    m_name->setObjectName(QStringLiteral("name"));
    m_check->setObjectName(QStringLiteral("checkmark"));
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusSymbol->setObjectName(QStringLiteral("statusSymbol"));
    m_progress->setObjectName(QStringLiteral("statusProgress"));
    for (QLabel *label : {m_flag, m_name, m_statusText})
        label->setTextFormat(Qt::PlainText);
    Typography::apply(m_flag, TextStyle::Body);
    FlagImage::show(m_flag, language.flag());
    Typography::apply(m_name, TextStyle::Body);
    Typography::apply(m_statusText, TextStyle::Caption);
    m_name->setText(m_nameText);
    // Without this the label's full text would set the least width of the row, and the name could
    // not be squeezed.
    m_name->setMinimumWidth(1);
    m_progress->setRange(0, barSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *title = new QHBoxLayout;
    title->setSpacing(rowSpacing);
    title->addStretch(1);
    title->addWidget(m_flag);
    title->addWidget(m_name);
    title->addWidget(m_check);
    title->addStretch(1);

    auto *statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(4);
    statusRow->addStretch(1);
    statusRow->addWidget(m_statusText);
    statusRow->addWidget(m_statusSymbol);
    // At 100 against the stretches' 1 and 1 the bar takes nearly the whole row. While it is
    // hidden, the two stretches centre the text or symbol instead.
    statusRow->addWidget(m_progress, 100);
    statusRow->addStretch(1);
    // Fixed to one line of text, so the tile keeps its height when the 4 pixel bar takes the place
    // of the words.
    m_status->setFixedHeight(QFontMetrics(m_statusText->font()).height());

    auto *stack = new QVBoxLayout(this);
    const int h = compact ? 8 : 10;
    const int v = compact ? 5 : 8;
    stack->setContentsMargins(h, v, h, v);
    stack->setSpacing(2);
    stack->addLayout(title);
    stack->addWidget(m_status);

    // The labels are part of the tile: clicks go to the tile.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (!language.available()) {
        setEnabled(false);
        auto *opacity = new QGraphicsOpacityEffect(this);
        opacity->setOpacity(0.45);
        setGraphicsEffect(opacity);
    }
    m_check->hide();
}

void LanguageCell::showState(bool on, const std::optional<PackageState> &state, const std::optional<PackageStatus> &package)
{
    // Compared before the fields are overwritten below; afterwards nothing would ever differ.
    const bool changed = !m_shown || on != m_on || state != m_state;
    m_shown = true;
    m_on = on;
    m_state = state;
    if (isChecked() != on)
        setChecked(on);

    const bool ready = state == PackageState::Ready;
    const bool downloading = state == PackageState::Downloading;
    const bool failed = state == PackageState::Failed;
    // Before the engine has listed its packages nothing is said of the download.
    const bool unknown = !state.has_value();
    // A compact tile drops the line once the package is ready. A full one keeps it, since its
    // title is the native name and the line gives the other one.
    WidgetSync::setVisible(m_status, !m_compact || !ready);

    QString text;
    if (ready || unknown)
        text = m_language.name();
    WidgetSync::setVisible(m_statusText, ready || unknown);
    WidgetSync::setText(m_statusText, text);
    WidgetSync::setVisible(m_progress, downloading);
    if (downloading && package) {
        // A negative progress counts as 0; 0.42 puts the bar at 420 of its 1000 steps.
        const int value = int(std::lround(std::max(PackageBadge::progress(*package), 0.0) * barSteps));
        if (m_progress->value() != value)
            m_progress->setValue(value);
    }
    // What remains is a failed package or one still to be downloaded; the branches below tell the
    // two apart.
    const bool symbolShown = !ready && !unknown && !downloading;
    WidgetSync::setVisible(m_statusSymbol, symbolShown);
    if (failed) {
        m_statusSymbol->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
        m_statusSymbol->setText(QStringLiteral("Download failed"));
    } else if (symbolShown) {
        m_statusSymbol->setSymbol(QStringLiteral("arrow.down.circle"));
        // The package's own size wins; the language's size stands in when no package was passed.
        m_statusSymbol->setText(QStringLiteral("Download ") + Format::size(package ? package->size_mb : m_language.sizeMB()));
    }
    WidgetSync::setToolTip(this, help(m_language, state, on));
    if (changed) {
        // Colours come before the fit: showColors() sets the check mark's pixmap, and fitName()
        // reads that label's width.
        showColors();
        fitName();
        update();
    }
}

void LanguageCell::showColors()
{
    const ColorRole text = m_on ? ColorRole::White : ColorRole::Primary;
    tint(m_flag, text);
    tint(m_name, text);
    m_check->setVisible(m_on);
    if (m_on) {
        const int size = Typography::pixelSize(TextStyle::Caption) + 2;
        m_check->setPixmap(Symbol::pixmap(QStringLiteral("checkmark"), text, size, devicePixelRatioF()));
    }
    const bool light = m_on && m_state.has_value();
    tint(m_statusText, light ? ColorRole::White : ColorRole::Secondary, light ? 0.85 : 1.0);
    // Orange wins over the on state, so a failure stands out on the accent fill too.
    if (m_state == PackageState::Failed)
        m_statusSymbol->setRole(ColorRole::Orange);
    else
        m_statusSymbol->setRole(m_on ? ColorRole::White : ColorRole::Secondary);
}

void LanguageCell::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    fitName();
}

// The name keeps to one line: it may shrink to 0.8 of its size, and is cut short beyond that.
void LanguageCell::fitName()
{
    const QMargins insets = layout()->contentsMargins();
    // Takes the space from size hints, not from the labels' current widths, which may still be
    // those of the last layout. In a full tile 128 wide, with margins of 10 and a flag 20 wide,
    // the name gets 128 - 20 - 20 - 6 = 82; a check mark 14 wide takes 20 more and leaves 62.
    int room = width() - insets.left() - insets.right() - m_flag->sizeHint().width() - rowSpacing;
    if (m_on)
        room -= m_check->sizeHint().width() + rowSpacing;
    const QFont base = Typography::font(TextStyle::Body);
    // Measured from the full name at the base size each time, never from the label, whose text may
    // be cut and font shrunk already. That lets the name grow back when there is room again.
    const double natural = QFontMetricsF(base).horizontalAdvance(m_nameText);
    QFont font = base;
    if (natural > room && natural > 0) {
        // A name 100 wide in a room of 90 scales by 0.9; in a room of 62 it stops at 0.8 and the
        // rest is cut. The pixel size is rounded down so that rounding cannot make it too wide: 13
        // * 0.8 = 10.4 gives 10.
        const double scale = std::max(0.8, room / natural);
        font.setPixelSize(std::max(1, int(std::floor(base.pixelSize() * scale))));
    }
    if (m_name->font() != font)
        m_name->setFont(font);
    // Cut with the metrics of the font just chosen. The room can be negative in a very narrow
    // tile, hence the floor of 1.
    const QString shown = QFontMetrics(font).elidedText(m_nameText, Qt::ElideRight, std::max(room, 1));
    WidgetSync::setText(m_name, shown);
}

void LanguageCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the one pixel outline falls on whole pixels and stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_on ? ColorRoles::color(ColorRole::Accent) : faded(ColorRole::Secondary, 0.08);
    if (isDown())
        fill = m_on ? fill.darker(115) : faded(ColorRole::Secondary, 0.16);
    painter.setBrush(fill);
    // The outline marks a language that is off and not ready; the others are told by their fill
    // alone.
    if (m_state == PackageState::Ready || m_on)
        painter.setPen(Qt::NoPen);
    else
        painter.setPen(QPen(faded(ColorRole::Secondary, 0.35), 1));
    painter.drawRoundedRect(box, 8, 8);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ColorRoles::color(ColorRole::Accent).lighter(130), 2));
        // The ring is 2 wide, so it is inset by 1 to keep its outer half from being clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}
