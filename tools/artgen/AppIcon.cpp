// The program's icon for the desktop (menus, launchers, file managers): a
// board corner with a knight, drawn with real transparency and antialiasing
// at the hicolor theme's usual sizes. Unlike the program's own bitmaps it
// needs no key colour.
#include "Art.h"

#include <QFont>
#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cstdio>

namespace artgen {
namespace {

const QColor Outline(30, 34, 44);
const QString KnightFont = QStringLiteral("DejaVu Sans");
constexpr char32_t BlackKnight = 0x265E;

// The knight glyph scaled into box, keeping its proportions.
QPainterPath knight(const QRectF& box)
{
    QFont font(KnightFont);
    font.setPixelSize(1000);
    font.setStyleStrategy(QFont::NoFontMerging);
    QPainterPath glyph;
    glyph.addText(0, 0, font, QString::fromUcs4(&BlackKnight, 1));
    const QRectF r = glyph.boundingRect();
    const double s = std::min(box.width() / r.width(), box.height() / r.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(s, s);
    t.translate(-r.center().x(), -r.center().y());
    return t.map(glyph);
}

// The icon in a 32-unit box.
void drawAppIcon(QPainter& p, double unit)
{
    QPainterPath tile;
    tile.addRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 220, 180));
    p.drawPath(tile);
    p.save();
    p.setClipPath(tile);
    p.setBrush(QColor(150, 96, 54));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if ((i + j) % 2)
                p.drawRect(QRectF(1 + i * 7.5, 1 + j * 7.5, 7.5, 7.5));
    p.restore();
    // Lines stay at least a pixel wide at the smallest sizes.
    const double line = std::max(1.2, 1.0 / unit);
    p.setPen(QPen(Outline, line));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);

    QLinearGradient body(0, 4, 0, 29);
    body.setColorAt(0, QColor(255, 255, 255));
    body.setColorAt(1, QColor(214, 218, 226));
    p.setPen(QPen(Outline, std::max(1.0, 1.0 / unit), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(body);
    p.drawPath(knight(QRectF(5, 4, 22, 25)));
}

} // namespace

bool writeAppIcons(const QString& dir)
{
    QFont font(KnightFont);
    font.setStyleStrategy(QFont::NoFontMerging);
    if (QFontInfo(font).family() != KnightFont || !QRawFont::fromFont(font).supportsCharacter(uint(BlackKnight))) {
        std::fprintf(stderr, "artgen: font \"%s\" with the chess glyphs is not installed\n", qPrintable(KnightFont));
        return false;
    }
    for (const int size : AppIconSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        const double unit = size / 32.0;
        p.scale(unit, unit);
        drawAppIcon(p, unit);
        p.end();
        const QString path = dir + "/quillmarsh-" + QString::number(size) + ".png";
        if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

} // namespace artgen
