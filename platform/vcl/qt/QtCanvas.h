/*
 * Lets drawing code written against the framework's canvas painter interface draw on any QPainter,
 * such as one opened on a widget in its paint event. The object holds no drawing state of its own;
 * pen, brush and font arrive with each call that needs them.
 */
#pragma once
// A canvas painter over a QPainter: what the framework's owner drawing does, in pixels.
#include <QPainter>

#include "platform/vcl/Graphics.h"

namespace vcl::qt {

class TQtCanvasPainter : public TCanvasPainter {
  public:
    explicit TQtCanvasPainter(QPainter& painter);

    void FillRect(const TRect& rect, TColor color) override;
    void Polyline(const std::vector<TPoint>& points, const TPen& pen) override;
    void Polygon(const std::vector<TPoint>& points, const TPen& pen, const TBrush& brush) override;
    void Text(const TRect& clip, int x, int y, const UnicodeString& text, const TFont& font,
              bool rightToLeft) override;
    int TextWidth(const TFont& font, const UnicodeString& text) override;
    int TextHeight(const TFont& font, const UnicodeString& text) override;
    void FocusRect(const TRect& rect) override;
    void SetClip(const TRect* rect) override;
    TColor ResolveColor(TColor color) override;

  private:
    QPen PenOf(const TPen& pen) const;

    // Borrowed, so it must outlive this object.
    QPainter& painter_;
};

} // namespace vcl::qt
