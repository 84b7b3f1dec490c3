/*
 * Carries out the framework's drawing calls on a QPainter borrowed from the caller, converting
 * rectangles, points, colors, pens and fonts on the way. Calls that set a pen, brush or font do so
 * between save and restore, so one call's settings do not reach the next. The clip is the
 * exception: SetClip leaves it in force for later calls, and Text narrows it further for its own
 * duration. Measuring works from the font alone and does not touch the painter.
 */
#include "platform/vcl/qt/QtCanvas.h"

#include <QFontMetrics>
#include <QPolygon>
#include <QTextLayout>

#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

// QRect is built from a corner and a size because its own right edge is inclusive: left 2 and
// width 10 cover the columns 2 to 11.
QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

QPolygon ToQPolygon(const std::vector<TPoint>& points) {
    QPolygon polygon;
    for (const TPoint& p : points)
        polygon << QPoint(p.X, p.Y);
    return polygon;
}

} // namespace

TQtCanvasPainter::TQtCanvasPainter(QPainter& painter) : painter_(painter) {}

QPen TQtCanvasPainter::PenOf(const TPen& pen) const {
    QPen q(ColorToQt(pen.Color));
    // In Qt a width of 0 means a cosmetic pen, one pixel wide at any scale, so smaller widths are
    // raised to 1.
    q.setWidth(std::max(pen.Width, 1));
    switch (pen.Style) {
    case psDash:
        q.setStyle(Qt::DashLine);
        break;
    case psDot:
        q.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        q.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        q.setStyle(Qt::DashDotDotLine);
        break;
    case psClear:
        q.setStyle(Qt::NoPen);
        break;
    // A new QPen is solid, so a style not listed above draws a solid line.
    default:
        break;
    }
    // Lines end where the framework's do: a flat cap on the last point, joins as drawn.
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    return q;
}

void TQtCanvasPainter::FillRect(const TRect& rect, TColor color) {
    painter_.fillRect(ToQRect(rect), ColorToQt(color));
}

void TQtCanvasPainter::Polyline(const std::vector<TPoint>& points, const TPen& pen) {
    painter_.save();
    painter_.setPen(PenOf(pen));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPolyline(ToQPolygon(points));
    painter_.restore();
}

// Qt closes the outline from the last point to the first. A clear brush leaves the inside as it
// was; any other brush style fills it with the plain brush color.
void TQtCanvasPainter::Polygon(const std::vector<TPoint>& points, const TPen& pen,
                               const TBrush& brush) {
    painter_.save();
    painter_.setPen(PenOf(pen));
    painter_.setBrush(brush.Style == bsClear ? QBrush(Qt::NoBrush)
                                             : QBrush(ColorToQt(brush.Color)));
    painter_.drawPolygon(ToQPolygon(points));
    painter_.restore();
}

void TQtCanvasPainter::Text(const TRect& clip, int x, int y, const UnicodeString& text,
                            const TFont& font, bool rightToLeft) {
    painter_.save();
    // Intersecting keeps the clip set by SetClip in force; replacing it would let the text draw
    // outside that area.
    painter_.setClipRect(ToQRect(clip), Qt::IntersectClip);
    QFont qfont = FontToQt(font);
    painter_.setFont(qfont);
    painter_.setPen(ColorToQt(font.Color()));
    QFontMetrics metrics(qfont);
    const QString shown = ToQString(text);
    if (rightToLeft) {
        // Right to left in reading order: the text is laid out from the right end of its box.
        QTextOption option(Qt::AlignRight);
        option.setTextDirection(Qt::RightToLeft);
        // The box starts at x and is as wide as the text, so right-to-left text takes the same
        // span as left-to-right text would.
        QRectF box(x, y, metrics.horizontalAdvance(shown), metrics.height());
        painter_.drawText(box, shown, option);
    } else {
        // y is the top of the text but drawText at a point expects the baseline: y 10 with an
        // ascent of 12 draws at 22.
        painter_.drawText(QPoint(x, y + metrics.ascent()), shown);
    }
    painter_.restore();
}

int TQtCanvasPainter::TextWidth(const TFont& font, const UnicodeString& text) {
    return QFontMetrics(FontToQt(font)).horizontalAdvance(ToQString(text));
}

int TQtCanvasPainter::TextHeight(const TFont& font, const UnicodeString&) {
    return QFontMetrics(FontToQt(font)).height();
}

void TQtCanvasPainter::FocusRect(const TRect& rect) {
    painter_.save();
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one column and row more than its rectangle's size, hence the
    // minus 1: left 0 and width 10 put the sides in columns 0 and 9.
    painter_.drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
    painter_.restore();
}

void TQtCanvasPainter::SetClip(const TRect* rect) {
    if (rect)
        painter_.setClipRect(ToQRect(*rect));
    else
        painter_.setClipping(false);
}

// Packs the color with red in the low byte: red 255, green 128 and blue 0 give 0x0080FF.
TColor TQtCanvasPainter::ResolveColor(TColor color) {
    const QColor q = ColorToQt(color);
    return TColor(q.red() | q.green() << 8 | q.blue() << 16);
}

} // namespace vcl::qt
