/*
 * Turns symbol names into glyphs of an icon font and paints them into pixmaps and icons. A name is
 * looked up in a hash built once over the static entries, which gives the code point and whether a
 * circle goes around it. The font family is likewise resolved once, on first use, and shared by
 * every font made here. Both pixmap() forms end in the one taking a colour, which does the
 * painting; icon() calls it through the role form for two pixel ratios.
 */
#include "ui/kit/Symbol.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace {
const char *const fontFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// What a glyph is drawn inside. The font has no circled waveform: the pair is drawn here, so that
// the filled form is the outlined one's circle filled, with the same waveform cut out of it.
enum class Enclosure { None, Ring, Disc };

struct Entry {
    const char *name;
    const char *material; // the glyph's own name in the font, for the reader
    char32_t codePoint;
    // Defaults to None, so rows with three values are plain glyphs.
    Enclosure enclosure = Enclosure::None;
};

const Entry entries[] = {
    {"antenna.radiowaves.left.and.right", "sensors", 0xe51e},
    {"antenna.radiowaves.left.and.right.slash", "sensors_off", 0xe51f},
    {"arrow.down", "arrow_downward", 0xe5db},
    {"arrow.down.circle", "arrow_circle_down", 0xf181},
    {"arrow.right", "arrow_forward", 0xe5c8},
    {"arrow.up.right.square", "open_in_new", 0xe89e},
    {"building.columns", "account_balance", 0xe84f},
    {"character.book.closed", "menu_book", 0xea19},
    {"checkmark", "check", 0xe5ca},
    {"checkmark.circle", "check_circle_outline", 0xe92d},
    {"checkmark.circle.fill", "check_circle", 0xe86c},
    {"chevron.down", "expand_more", 0xe5cf},
    {"chevron.left", "chevron_left", 0xe5cb},
    {"chevron.right", "chevron_right", 0xe5cc},
    {"circle", "radio_button_unchecked", 0xe836},
    {"creditcard", "credit_card", 0xe870},
    {"envelope", "mail_outline", 0xe0e1},
    {"envelope.circle.fill", "mail", 0xe158},
    {"exclamationmark.circle.fill", "error", 0xe000},
    {"exclamationmark.triangle.fill", "warning", 0xe002},
    {"gearshape", "settings", 0xe8b8},
    {"gift", "card_giftcard", 0xe8f6},
    {"globe", "language", 0xe894},
    {"hammer", "build", 0xe869},
    {"hourglass", "hourglass_empty", 0xe88b},
    {"laptopcomputer", "laptop", 0xe31e},
    {"largecircle.fill.circle", "radio_button_checked", 0xe837},
    {"link.circle.fill", "link", 0xe157},
    {"magnifyingglass", "search", 0xe8b6},
    {"mic", "mic_none", 0xe02a},
    {"mic.fill", "mic", 0xe029},
    {"mic.slash.fill", "mic_off", 0xe02b},
    {"minus.circle", "remove_circle_outline", 0xe15d},
    {"person.2.fill", "group", 0xe7ef},
    {"person.fill", "person", 0xe7fd},
    {"play.fill", "play_arrow", 0xe037},
    {"plus", "add", 0xe145},
    {"sparkles", "auto_awesome", 0xe65f},
    {"speaker.wave.2", "volume_up", 0xe050},
    {"stop.fill", "stop", 0xe047},
    {"tag", "local_offer", 0xe54e},
    {"text.bubble", "chat", 0xe0b7},
    {"waveform", "graphic_eq", 0xe1b8},
    {"waveform.circle", "graphic_eq", 0xe1b8, Enclosure::Ring},
    {"waveform.circle.fill", "graphic_eq", 0xe1b8, Enclosure::Disc},
    {"wifi", "wifi", 0xe63e},
    {"wifi.slash", "wifi_off", 0xe648},
    {"xmark", "close", 0xe5cd},
    {"xmark.circle.fill", "cancel", 0xe5c9},
};

// The hash points into the entries array, which lives as long as the program. An unknown name
// yields a null pointer, which callers must check; of two rows with the same name the later would
// win.
const QHash<QString, const Entry *> &table()
{
    static const QHash<QString, const Entry *> byName = [] {
        QHash<QString, const Entry *> hash;
        for (const Entry &entry : entries)
            hash.insert(QString::fromLatin1(entry.name), &entry);
        return hash;
    }();
    return byName;
}

// Registers the font file on the first call only, so a running GUI application is needed by then.
// addApplicationFont() returns a negative id on failure; the fixed family name then works only if
// the system has that font installed.
QString family()
{
    static const QString name = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontFile));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return name;
}
}

// The enclosure is not part of the answer: "waveform" and "waveform.circle" both give 0xe1b8, so
// text drawn from this code point has no circle.
std::optional<char32_t> Symbol::glyph(const QString &name)
{
    const Entry *entry = table().value(name);
    if (!entry)
        return std::nullopt;
    return entry->codePoint;
}

QFont Symbol::font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QPixmap Symbol::pixmap(const QString &name, ColorRole role, int pixelSize, qreal devicePixelRatio)
{
    return pixmap(name, ColorRoles::color(role), pixelSize, devicePixelRatio);
}

QPixmap Symbol::pixmap(const QString &name, const QColor &color, int pixelSize, qreal devicePixelRatio)
{
    const Entry *entry = table().value(name);
    if (!entry) {
        qWarning("Symbol: no glyph for \"%s\"", qPrintable(name));
        return QPixmap();
    }
    // The pixmap is allocated in device pixels but painted in logical ones: size 16 at ratio 2
    // gives 32 by 32 pixels, while the square below stays 16 by 16.
    QPixmap pixmap(QSize(pixelSize, pixelSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF square(0, 0, pixelSize, pixelSize);
    int glyphSize = pixelSize;
    if (entry->enclosure != Enclosure::None) {
        // At size 24 the stroke is 2 and the circle is inset by 1, half the stroke, so that its
        // outer edge touches the square without being cut off; the glyph shrinks to 14. At size 10
        // the stroke would be 0.83 and is raised to 1.
        const qreal stroke = std::max(1.0, pixelSize / 12.0);
        const QRectF circle = square.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        glyphSize = std::max(1, qRound(pixelSize * 0.6));
        painter.setPen(QPen(color, stroke));
        painter.setBrush(entry->enclosure == Enclosure::Disc ? QBrush(color) : QBrush(Qt::NoBrush));
        painter.drawEllipse(circle);
        // From here on drawing erases: the glyph removes the disc where it falls and leaves
        // transparent pixels. The order matters, as the disc must already be painted.
        if (entry->enclosure == Enclosure::Disc)
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    }
    painter.setFont(font(glyphSize));
    painter.setPen(color);
    // A single code point without a terminator, hence the explicit length of 1 below.
    const char32_t text[] = {entry->codePoint};
    painter.drawText(square, Qt::AlignCenter, QString::fromUcs4(text, 1));
    return pixmap;
}

QIcon Symbol::icon(const QString &name, ColorRole role, int pixelSize)
{
    QIcon icon;
    // One pixmap each for normal and double-density screens, from which QIcon picks. An unknown
    // name logs its warning twice, once per ratio.
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(pixmap(name, role, pixelSize, ratio));
    return icon;
}
