/*
 * Backs the generic canvas with an RGB32 QImage. Construction and resize each build a fresh image
 * filled with one colour, then point the base class's pixel view at that image's bits, so the
 * base's pixel drawing writes straight into the image. Text is drawn and measured through QPainter
 * and QFontMetrics with one fixed face, full hinting and antialiasing off, clipped to the canvas's
 * current clip rectangle.
 */
#include "platform/qt/QtCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace qm {
namespace {

// The stride is bytesPerLine divided by four, counted in pixels, and can exceed the width when Qt
// pads rows.
PixelView viewOf(QImage& image)
{
    // Format_RGB32 stores each pixel as a 32-bit 0xffRRGGBB word: the
    // canvas's own pixel layout.
    return {reinterpret_cast<Rgb*>(image.bits()), image.width(), image.height(),
        static_cast<int>(image.bytesPerLine() / 4)};
}

QImage makeImage(int width, int height, Rgb fill)
{
    // Negative sizes are clamped to zero, which gives an empty image rather than a failure.
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    image.fill(QColor::fromRgb(redOf(fill), greenOf(fill), blueOf(fill)));
    return image;
}

QFont qfontOf(const Font& f)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size below one is raised to one.
    font.setPixelSize(std::max(1, f.pixelSize));
    font.setBold(f.bold);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

// The base is built with an empty view because m_image is initialised after the base; retarget
// then points it at the image.
CQtCanvas::CQtCanvas(int width, int height, Rgb fill)
    : CCanvas(PixelView{})
    , m_image(makeImage(width, height, fill))
{
    retarget(viewOf(m_image));
}

void CQtCanvas::resize(int width, int height, Rgb fill)
{
    // Assigning a new image releases the old pixels, so retarget must follow before any drawing
    // through the base's view.
    m_image = makeImage(width, height, fill);
    retarget(viewOf(m_image));
}

void CQtCanvas::drawText(const Rect& box, std::string_view text, int align)
{
    // Nothing is drawn when the box lies wholly outside the clip.
    const Rect area = box.intersected(clip());
    if (area.isEmpty())
        return;
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setClipRect(QRect(area.left, area.top, area.width(), area.height()));
    painter.setFont(qfontOf(font()));
    painter.setPen(QColor::fromRgb(redOf(textColour()), greenOf(textColour()), blueOf(textColour())));
    int flags = Qt::TextSingleLine;
    // Right wins over centre, and centre over left; for example AlignRight|AlignHCenter aligns
    // right. The vertical flags follow the same order below.
    flags |= (align & AlignRight) ? Qt::AlignRight : (align & AlignHCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (align & AlignBottom) ? Qt::AlignBottom : (align & AlignVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    // The text is laid out in the whole box, not in the clipped area, so alignment stays relative
    // to the box even when only part of it shows.
    painter.drawText(QRect(box.left, box.top, box.width(), box.height()), flags,
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::unique_ptr<CCanvas> CQtCanvas::createCompatible(int width, int height) const
{
    return std::make_unique<CQtCanvas>(width, height);
}

Size CQtCanvas::textSize(std::string_view text)
{
    // Measuring uses the same font as drawText, so measured and drawn sizes agree.
    const QFontMetrics metrics(qfontOf(font()));
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {metrics.horizontalAdvance(s), metrics.height()};
}

} // namespace qm
