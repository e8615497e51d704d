/*
 * Draws the whole share poster with QPainter, in canvas units that the caller's painter scale
 * turns into pixels. Frames and sizes come from the PosterLayout of the language, words from its
 * PosterCopy, and figures from the model. Painting runs from back to front, so the order of calls
 * decides what covers what. Text goes through two helpers, one for a single string and one for
 * several runs on a baseline, which shrink it to a limit when it is too wide. Small helpers leave
 * their pen and brush set, so code that follows them sets its own.
 */
#include "Sharing/SharePosterPainter.h"

#include "Sharing/PosterFont.h"
#include "Sharing/PosterLayout.h"
#include "Sharing/QRCodeGenerator.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace SharePosterPainter {
namespace {

QFont systemFont(int pixelSize, QFont::Weight weight) {
  QFont font;
  // Sizes are in pixels, not points, so text keeps its proportion to the layout whatever the DPI
  // of the target.
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// One line of text in a box `width` wide whose top is at `top`: shrunk down to `minScale` when it
// does not fit, then cut with an ellipsis. Returns the height used.
double drawLine(QPainter& p, QPointF topLeft, double width, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft, double minScale = 1.0) {
  const QFontMetricsF metrics(font);
  const double natural = metrics.horizontalAdvance(text);
  // For a natural width of 200 in a box of 100 with minScale 0.7, the needed 0.5 is raised to 0.7.
  // The room before scaling is then 100 / 0.7, about 143, so the text is cut to 143 units and
  // fills at most 100 once drawn.
  const double scale = natural > width && natural > 0 ? std::max(minScale, width / natural) : 1.0;
  const double room = width / scale;
  const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
  p.save();
  p.translate(topLeft);
  p.scale(scale, scale);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRectF(0, 0, room, metrics.height()), static_cast<int>(align | Qt::AlignTop), shown);
  p.restore();
  // The scaled height, so a caller stacking lines moves down by what was really drawn.
  return metrics.height() * scale;
}

// Word-wrapped text in at most `maxLines` lines (the last one cut), centred or leading; honours
// explicit line breaks. Returns the height used.
double drawWrapped(QPainter& p, QPointF topLeft, double width, const QString& text, const QFont& font,
                   const QColor& color, int maxLines, Qt::Alignment align, double minScale = 1.0) {
  const QFontMetricsF metrics(font);
  QStringList lines;
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, font);
    layout.beginLayout();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      // The line has no extent until its width is set, so start and length are read only
      // afterwards.
      line.setLineWidth(width);
      lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
  }
  // With four lines and a limit of two, lines two to four are joined into one, and drawLine
  // shrinks that and then cuts it with an ellipsis. Joining them first lets the ellipsis show that
  // text is left out.
  if (lines.size() > maxLines) {
    const QString rest = QStringList(lines.mid(maxLines - 1)).join(u' ');
    lines = lines.mid(0, maxLines - 1);
    lines << rest;
  }
  double y = topLeft.y();
  for (int i = 0; i < lines.size(); ++i) {
    y += drawLine(p, QPointF(topLeft.x(), y), width, lines[i], font, color, align, minScale);
  }
  return y - topLeft.y();
}

struct Run {
  QString text;
  QFont font;
  QColor color;
};

double runWidth(const std::vector<Run>& runs, double spacing) {
  double width = 0;
  for (const auto& run : runs) width += QFontMetricsF(run.font).horizontalAdvance(run.text);
  // Gaps lie between runs, so three runs with spacing 2 add 4. Taking at least 1 before
  // subtracting keeps an empty list from wrapping the unsigned size round to a huge number.
  return width + spacing * static_cast<double>(std::max<std::size_t>(runs.size(), 1) - 1);
}

// Texts side by side on one baseline, centred in `box` (vertically on the tallest run), shrunk
// down to `minScale` when wider than the box.
void drawRuns(QPainter& p, const QRectF& box, const std::vector<Run>& runs, double spacing, double minScale = 1.0,
              bool alignTop = false) {
  const double natural = runWidth(runs, spacing);
  const double scale = natural > box.width() ? std::max(minScale, box.width() / natural) : 1.0;
  double ascent = 0, descent = 0;
  for (const auto& run : runs) {
    const QFontMetricsF m(run.font);
    // The highest ascent and deepest descent are tracked apart, as they may come from different
    // fonts; together they give a height that holds every run on the shared baseline.
    ascent = std::max(ascent, m.ascent());
    descent = std::max(descent, m.descent());
  }
  p.save();
  const double width = natural * scale;
  const double height = (ascent + descent) * scale;
  const double top = alignTop ? box.top() : box.center().y() - height / 2;
  p.translate(box.center().x() - width / 2, top);
  p.scale(scale, scale);
  p.setClipRect(QRectF(0, -ascent, box.width() / scale, (ascent + descent) * 2), Qt::IntersectClip);
  double x = 0;
  for (const auto& run : runs) {
    p.setFont(run.font);
    p.setPen(run.color);
    // Drawing at a point places the baseline there, so the common y lines up large figures with
    // small units.
    p.drawText(QPointF(x, ascent), run.text);
    x += QFontMetricsF(run.font).horizontalAdvance(run.text) + spacing;
  }
  p.restore();
}

// Pen and brush are not restored: afterwards there is no pen, and the brush is the one passed in.
void fillRounded(QPainter& p, const QRectF& rect, double radius, const QBrush& brush) {
  p.setPen(Qt::NoPen);
  p.setBrush(brush);
  p.drawRoundedRect(rect, radius, radius);
}

// The gradient is fixed to the coordinates of the rectangle, so pass the same one that is going to
// be filled or the colours will be displaced.
QLinearGradient vertical(const QRectF& rect, const QColor& top, const QColor& bottom) {
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  return gradient;
}

// Artwork of the poster's small pictures, drawn rather than loaded.
void drawDarkBand(QPainter& p, const QRectF& r) {
  // The corners are fractions of the rectangle, so the band stretches with it. For the 61 by 109
  // area at x 298 used by paint, the top edge starts at 298 + 27.45 = 325.45. The fill is
  // translucent and lets the background through.
  QPainterPath band;
  band.moveTo(r.left() + r.width() * 0.45, r.top());
  band.lineTo(r.right(), r.top());
  band.lineTo(r.right(), r.top() + r.height() * 0.35);
  band.lineTo(r.left(), r.bottom());
  band.lineTo(r.left(), r.top() + r.height() * 0.55);
  band.closeSubpath();
  p.fillPath(band, QColor(216, 74, 0, 110));
}

void drawLightBand(QPainter& p, const QRectF& r) {
  QPainterPath band;
  band.moveTo(r.left() + r.width() * 0.55, r.top());
  band.lineTo(r.right(), r.top());
  band.lineTo(r.right(), r.top() + r.height() * 0.3);
  band.lineTo(r.left() + r.width() * 0.15, r.bottom());
  band.lineTo(r.left(), r.bottom() - r.height() * 0.12);
  band.closeSubpath();
  // Low alpha keeps what was painted earlier visible under the band, and fillPath leaves the
  // current pen and brush alone.
  p.fillPath(band, QColor(255, 255, 255, 70));
}

void drawLogoIcon(QPainter& p, const QRectF& r) {
  fillRounded(p, r, 6, PosterColor::white);
  p.setPen(QPen(PosterColor::value, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // The bar and stem use fixed offsets from the centre, sized for the 24 unit square that paint
  // passes; unlike the avatar they do not grow with the rectangle.
  const QPointF c = r.center();
  p.drawLine(QPointF(c.x() - 5.5, c.y() - 5), QPointF(c.x() + 5.5, c.y() - 5));
  p.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 6));
}

void drawAvatar(QPainter& p, const QRectF& r) {
  p.setPen(Qt::NoPen);
  p.setBrush(PosterColor::backgroundTop);
  p.drawEllipse(r);
  p.setBrush(PosterColor::white);
  const QPointF c = r.center();
  // The head sits above the centre: in a 30 unit square it is raised by 3.6 and has a radius of
  // 5.1. The shoulders below are one curve closed by a straight base.
  p.drawEllipse(QPointF(c.x(), c.y() - r.height() * 0.12), r.width() * 0.17, r.width() * 0.17);
  QPainterPath body;
  body.moveTo(c.x() - r.width() * 0.3, r.bottom() - r.height() * 0.14);
  body.cubicTo(c.x() - r.width() * 0.3, c.y() + r.height() * 0.05, c.x() + r.width() * 0.3, c.y() + r.height() * 0.05,
               c.x() + r.width() * 0.3, r.bottom() - r.height() * 0.14);
  body.closeSubpath();
  p.drawPath(body);
}

void drawNodeIcon(QPainter& p, const QRectF& r) {
  p.setPen(QPen(PosterColor::inkDeep, 1.4));
  p.setBrush(Qt::NoBrush);
  // Half of the 1.4 pen falls outside the ellipse, so pulling it in by 1 keeps the ring within the
  // rectangle.
  p.drawEllipse(r.adjusted(1, 1, -1, -1));
  p.setPen(Qt::NoPen);
  p.setBrush(PosterColor::inkDeep);
  p.drawEllipse(r.center(), r.width() * 0.18, r.width() * 0.18);
}

// The Chinese title lettering in its two frames (in place of pictures of it).
void drawChineseTitle(QPainter& p, const PosterLayout& layout, bool traditional) {
  // Either frame may be absent from a layout, and its part of the title is then left out. The
  // badge text is three runs with no spacing, so it reads as one sentence with only the middle
  // word in another colour.
  if (layout.titleBadgeGlyphFrame) {
    const QFont font = systemFont(20, QFont::Bold);
    drawRuns(p, *layout.titleBadgeGlyphFrame,
             {{traditional ? QStringLiteral("這趟旅程，我的【") : QStringLiteral("这趟旅程，我的【"), font,
               PosterColor::white},
              {traditional ? QStringLiteral("家鄉") : QStringLiteral("家乡"), font, PosterColor::nodeBar},
              {QStringLiteral("】"), font, PosterColor::white}},
             0, 0.5);
  }
  if (layout.mainTitleGlyphFrame) {
    drawRuns(p, *layout.mainTitleGlyphFrame,
             {{traditional ? QStringLiteral("就在我身邊") : QStringLiteral("就在我身边"), systemFont(40, QFont::Black),
               PosterColor::ink}},
             0, 0.5);
  }
}

// The index runs from 0 to 2 and picks a third of the card. Figure and label are placed at
// separate insets from the card's top, so a shrunken figure does not move its label.
void drawDataColumn(QPainter& p, const PosterLayout& layout, int index, const QString& value, const QString& unit,
                    const QString& label) {
  const QRectF& card = layout.dataCard;
  const double column = card.width() / 3;
  const double x = card.left() + index * column;
  std::vector<Run> runs{{value, PosterFont::number(20, PosterFont::Weight::extraBold), PosterColor::value}};
  // An empty unit is not added as a run, since it would still bring a gap and push the figure off
  // centre; the duration column relies on this.
  if (!unit.isEmpty())
    runs.push_back({unit, PosterFont::number(12, PosterFont::Weight::extraBold), PosterColor::value});
  const QFontMetricsF figure(runs.front().font);
  // Aligned to the top rather than centred, so figures start at the same height in all three
  // columns even when one has been shrunk.
  drawRuns(p, QRectF(x, card.top() + layout.dataValueTopInset, column, figure.height()), runs, 2, 0.7, true);
  drawWrapped(p, QPointF(x, card.top() + layout.dataLabelTopInset), column, label, systemFont(11, QFont::Medium),
              PosterColor::ink, 2, Qt::AlignHCenter);
}

void drawLatencyPill(QPainter& p, QPointF leading, double centreY, const SharePosterModel& model,
                     const PosterCopy& copy) {
  const std::vector<Run> runs{
      {copy.latencyLabel, systemFont(9, QFont::Medium), PosterColor::inkDeep},
      {model.latencyMs ? QString::number(*model.latencyMs) : QStringLiteral("--"),
       PosterFont::number(12, PosterFont::Weight::black), PosterColor::inkDeep},
      {QStringLiteral("ms"), PosterFont::number(9, PosterFont::Weight::black), PosterColor::inkDeep}};
  // The 12 is 6 units of padding at each end. latencyPillWidth repeats these runs, the spacing and
  // the padding, and drawNodeBar places the pill by its answer, so change both together.
  const double width = runWidth(runs, 2) + 12;
  double height = 0;
  for (const auto& run : runs) height = std::max(height, QFontMetricsF(run.font).height());
  height += 4;
  // Only the x of the leading point counts; the vertical position comes from centreY.
  const QRectF capsule(leading.x(), centreY - height / 2, width, height);
  QLinearGradient gradient(capsule.topLeft(), capsule.topRight());
  gradient.setColorAt(0, PosterColor::latencyStart);
  gradient.setColorAt(1, PosterColor::latencyEnd);
  fillRounded(p, capsule, height / 2, gradient);
  drawRuns(p, capsule, runs, 2);
}

// Measures the pill before it is drawn, because the node name gets whatever room it leaves.
// Colours are left empty, as they do not affect the width.
double latencyPillWidth(const SharePosterModel& model, const PosterCopy& copy) {
  return runWidth({{copy.latencyLabel, systemFont(9, QFont::Medium), {}},
                   {model.latencyMs ? QString::number(*model.latencyMs) : QStringLiteral("--"),
                    PosterFont::number(12, PosterFont::Weight::black),
                    {}},
                   {QStringLiteral("ms"), PosterFont::number(9, PosterFont::Weight::black), {}}},
                  2) +
         12;
}

void drawNodeBar(QPainter& p, const PosterLayout& layout, const SharePosterModel& model, const PosterCopy& copy) {
  const QRectF bar = layout.nodeBar;
  fillRounded(p, bar, 12, PosterColor::nodeBar);
  const QFont labelFont = systemFont(12, QFont::Medium);
  // A 13 unit icon, a gap of 4 and the text. Passed on as the text's own width below, it leaves 17
  // units to spare, so the label is neither shrunk nor cut.
  const double labelWidth = 13 + 4 + QFontMetricsF(labelFont).horizontalAdvance(copy.nodeLabel);
  // Label row: centred across the bar above the pill (English), or at the leading edge beside it.
  const QRectF labelRow = copy.isEnglish ? QRectF(bar.left(), bar.top() + 2, bar.width(), 31)
                                         : QRectF(bar.left() + 12, bar.top() + 4, labelWidth, 30);
  const double labelX = copy.isEnglish ? labelRow.center().x() - labelWidth / 2 : labelRow.left();
  drawNodeIcon(p, QRectF(labelX, labelRow.center().y() - 6.5, 13, 13));
  drawLine(p, QPointF(labelX + 17, labelRow.center().y() - QFontMetricsF(labelFont).height() / 2), labelWidth,
           copy.nodeLabel, labelFont, PosterColor::ink);

  const QRectF pill = copy.isEnglish ? QRectF(bar.left() + 2, bar.top() + 33, 304, 39)
                                     : QRectF(bar.left() + 89, bar.top() + 2, 217, 34);
  fillRounded(p, pill, 10, PosterColor::white);
  const double latencyWidth = latencyPillWidth(model, copy);
  const QFont nameFont = systemFont(12, QFont::Bold);
  const double inner = pill.width() - 20;
  // Room for the name once the pill and a gap of 8 are taken. In the 217 wide box the inner width
  // is 197, so a latency pill of 60 leaves 129. It is held at 0 if the pill takes everything.
  const double nameRoom = std::max(0.0, inner - 8 - latencyWidth);
  const QFontMetricsF nameMetrics(nameFont);
  const double nameNatural = nameMetrics.horizontalAdvance(model.nodeName);
  // Repeats the shrinking rule of drawLine with the same 0.7 limit, because the width and height
  // of the name as drawn are needed to place it and the pill. The two limits must stay equal.
  const double nameScale = nameNatural > nameRoom && nameNatural > 0 ? std::max(0.7, nameRoom / nameNatural) : 1.0;
  // With 129 units of room, a natural width of 150 is scaled by 0.86 to fill it. A width of 300
  // stops at 0.7, which would be 210, so it counts as 129 and drawLine cuts the text.
  const double nameWidth = std::min(nameNatural * nameScale, nameRoom);
  const double total = nameWidth + 8 + latencyWidth;
  // Name and pill are centred as one group. A name of 80 and a pill of 60 make 148 of 197, so the
  // group moves in by 24.5; a full row starts at the 10 unit padding.
  const double startX = pill.left() + 10 + std::max(0.0, (inner - total) / 2);
  drawLine(p, QPointF(startX, pill.center().y() - nameMetrics.height() * nameScale / 2), nameRoom, model.nodeName,
           nameFont, PosterColor::inkDeep, Qt::AlignLeft, 0.7);
  drawLatencyPill(p, QPointF(startX + nameWidth + 8, 0), pill.center().y(), model, copy);
}

void drawRebateCard(QPainter& p, const PosterLayout& layout, const PosterCopy& copy) {
  const QRectF r = layout.rebateCard;
  fillRounded(p, r, 24, vertical(r, PosterColor::cardGradientEnd, PosterColor::white));
  fillRounded(p, QRectF(r.left() + 16, r.top() + 16, 308, 84), 12, PosterColor::white);
  const double spacing = copy.isEnglish ? 4 : 2;
  const QFont prefixFont = systemFont(copy.isEnglish ? 12 : 14, QFont::Medium);
  const auto row = [&](const QString& prefix, const QString& number, const QString& suffix, double top) {
    std::vector<Run> runs{
        {prefix, prefixFont, PosterColor::ink},
        {number, PosterFont::number(24, PosterFont::Weight::black), PosterColor::rebateRed},
        {QStringLiteral("%"), PosterFont::number(14, PosterFont::Weight::black), PosterColor::rebateRed}};
    // Skipped when empty so that no trailing gap shifts the centred row.
    if (!suffix.isEmpty()) runs.push_back({suffix, systemFont(12, QFont::Medium), PosterColor::ink});
    drawRuns(p, QRectF(r.left() + 16, top, 308, 36), runs, spacing, 0.8);
  };
  // The rows are 36 high and start 36 apart. They span 22 to 94 inside the white panel's 16 to
  // 100, which leaves 6 units above and below. Both percentages are fixed here and do not come
  // from the model.
  row(copy.rebate1Prefix, QStringLiteral("5"), copy.rebate1Suffix, r.top() + 22);
  row(copy.rebate2Prefix, QStringLiteral("30"), copy.rebate2Suffix, r.top() + 58);
}

void drawFooter(QPainter& p, const PosterLayout& layout, const SharePosterModel& model, const PosterCopy& copy) {
  const QRectF f = layout.footer;
  // The text starts 12 in from the footer's left, so taking off 24 leaves another 12 before the QR
  // frame. The column never gets narrower than 120.
  const double columnWidth = std::max(layout.qrFrame.left() - f.left() - 24, 120.0);
  const bool en = copy.isEnglish;
  double y = f.top() + 3;
  const double x = f.left() + 12;
  // Each block adds the height it really used to y, so a title on two lines pushes the subtitle
  // and the button down.
  y += drawWrapped(p, QPointF(x, y), columnWidth, copy.ctaTitle, systemFont(en ? 13 : 14, QFont::Bold),
                   PosterColor::ink, en ? 1 : 2, Qt::AlignLeft, en ? 0.72 : 0.85);
  y += en ? 4 : 5;
  y += drawWrapped(p, QPointF(x, y), columnWidth, copy.ctaSubtitle, systemFont(en ? 10 : 11, QFont::Normal),
                   PosterColor::ctaSubtitle, 2, Qt::AlignLeft, 0.85);
  y += (en ? 4 : 5) + (en ? 6 : 4);

  // Download button: the call to action on an orange capsule, the app name on a white one.
  const double buttonWidth = en ? 224 : 176, labelWidth = en ? 120 : 101, height = en ? 27 : 28;
  const QRectF button(x, y, buttonWidth, height);
  fillRounded(p, button, height / 2, PosterColor::value);
  // The button's two parts share its width with a 3 unit edge. In English the text part spans 3 to
  // 107 and the name capsule 107 to 221 of 224; otherwise they span 3 to 78 and 78 to 173 of 176.
  const QRectF textPart(button.left() + 3, button.top(), buttonWidth - labelWidth, height);
  drawRuns(p, textPart, {{copy.downloadText, systemFont(en ? 11 : 12, QFont::Medium), QColor(250, 250, 250)}}, 0, 0.6);
  const QRectF namePart(textPart.right(), button.top() + 3, labelWidth - 6, height - 6);
  fillRounded(p, namePart, namePart.height() / 2, PosterColor::white);
  drawRuns(p, namePart, {{copy.appName, systemFont(12, QFont::Bold), PosterColor::ink}}, 0, 0.6);

  // QR block: a white rounded square with the code of the link, drawn without smoothing.
  fillRounded(p, layout.qrFrame, 8, PosterColor::white);
  // Made at three times its drawn size so the modules keep their detail when the poster is
  // rendered at a larger scale. An empty invite link gives a null image, and the white square then
  // stays blank.
  const QImage code = QRCodeGenerator::makeImage(model.inviteURL, 3 * layout.qrInnerSize);
  if (!code.isNull()) {
    const QPointF c = layout.qrFrame.center();
    const double half = layout.qrInnerSize / 2;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(c.x() - half, c.y() - half, layout.qrInnerSize, layout.qrInnerSize), code);
    p.restore();
  }
}

}  // namespace

// The width is the same for every language; only the height depends on the layout.
QSizeF canvasSize(AppLanguage language) {
  return {PosterLayout::canvasWidth, PosterLayout::forLanguage(language).canvasHeight};
}

// Radii go clockwise from the top left. The path starts just after that corner, so the last arc
// ends where it began. For a 100 by 50 rectangle at the origin with a top right radius of 10, the
// line stops at (90, 0) and the arc ends at (100, 10). A radius of 0 leaves a square corner. Two
// radii on one side must not add up to more than its length.
QPainterPath mixedCornerPath(const QRectF& r, const std::array<double, 4>& radii) {
  const auto [topLeft, topRight, bottomRight, bottomLeft] = radii;
  QPainterPath path;
  path.moveTo(r.left() + topLeft, r.top());
  path.lineTo(r.right() - topRight, r.top());
  // Qt's angles run counter-clockwise in y-up terms, so each corner turns by -90 degrees.
  if (topRight > 0) path.arcTo(QRectF(r.right() - 2 * topRight, r.top(), 2 * topRight, 2 * topRight), 90, -90);
  path.lineTo(r.right(), r.bottom() - bottomRight);
  if (bottomRight > 0) {
    path.arcTo(QRectF(r.right() - 2 * bottomRight, r.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0,
               -90);
  }
  path.lineTo(r.left() + bottomLeft, r.bottom());
  if (bottomLeft > 0) {
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
  }
  path.lineTo(r.left(), r.top() + topLeft);
  if (topLeft > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * topLeft, 2 * topLeft), 180, -90);
  path.closeSubpath();
  return path;
}

void paint(QPainter& p, const SharePosterModel& model, AppLanguage language) {
  const PosterLayout& layout = PosterLayout::forLanguage(language);
  const PosterCopy copy = PosterCopy::forLanguage(language);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0, 0, PosterLayout::canvasWidth, layout.canvasHeight), 24, 24);
  // Intersecting keeps any clip the caller has set; everything below is then confined to the
  // rounded outline.
  p.setClipPath(outline, Qt::IntersectClip);

  const QRectF gradientRect(0, 0, PosterLayout::canvasWidth, layout.gradientHeight);
  p.fillRect(gradientRect, vertical(gradientRect, PosterColor::backgroundTop, PosterColor::backgroundBottom));
  drawDarkBand(p, QRectF(298, 0, 61, 109));

  // Main card and what sits on it.
  p.setPen(Qt::NoPen);
  p.setBrush(vertical(layout.mainCard, PosterColor::cardGradientEnd, PosterColor::white));
  p.drawPath(mixedCornerPath(layout.mainCard, layout.mainCardRadii));
  const QRectF logo = layout.logoArea;
  drawLogoIcon(p, QRectF(logo.left(), logo.top(), 24, 24));
  drawRuns(p, QRectF(logo.left() + 30, logo.top() + 4, layout.wordmarkWidth, 16),
           {{QStringLiteral("Tivolan"), systemFont(16, QFont::Black), PosterColor::white}}, 0, 0.3);
  // drawLogoIcon leaves its thick pen set, and drawRuns restores just that state, so without this
  // the disc behind the avatar would get an outline.
  p.setPen(Qt::NoPen);
  p.setBrush(PosterColor::white);
  p.drawEllipse(layout.avatar);
  const QPointF avatarCentre = layout.avatar.center();
  drawAvatar(p, QRectF(avatarCentre.x() - 15, avatarCentre.y() - 15, 30, 30));
  drawLine(p, layout.nicknameOrigin, layout.nicknameWidth, model.nickname, systemFont(14, QFont::Bold),
           PosterColor::ink);
  drawLine(p, layout.subtitleOrigin, layout.subtitleWidth, copy.subtitle,
           systemFont(copy.isEnglish ? 9 : 10, QFont::Normal), PosterColor::subtitle, Qt::AlignLeft,
           copy.isEnglish ? 0.7 : 0.85);

  fillRounded(p, layout.titleBadge, 12, PosterColor::inkDeep);
  if (copy.isEnglish) {
    const QFont font = systemFont(20, QFont::Bold);
    drawRuns(p, layout.titleBadge,
             {{QStringLiteral("This trip, my ["), font, PosterColor::white},
              {QStringLiteral("hometown"), font, PosterColor::nodeBar},
              {QStringLiteral("] is"), font, PosterColor::white}},
             0, 0.6);
    if (layout.mainTitleTextFrame) {
      drawLine(p, layout.mainTitleTextFrame->topLeft(), layout.mainTitleTextFrame->width(),
               QStringLiteral("Right Beside Me"), systemFont(36, QFont::Bold), PosterColor::ink, Qt::AlignLeft, 0.7);
    }
  } else {
    // Any language that is neither English nor traditional Chinese gets the simplified lettering.
    drawChineseTitle(p, layout, language == AppLanguage::traditionalChinese);
  }

  const QRectF card = layout.dataCard;
  fillRounded(p, card, 16, PosterColor::white);
  // Two separators, at one and two thirds of the card, on the same column edges that
  // drawDataColumn uses.
  for (int i = 0; i < 2; ++i) {
    p.fillRect(QRectF(card.left() + card.width() / 3 * (i + 1), card.top() + layout.dataSeparatorInsetY, 0.5,
                      layout.dataSeparatorHeight),
               PosterColor::separator);
  }
  drawDataColumn(p, layout, 0, model.peakSpeedValue, model.peakSpeedUnit, copy.speedLabel);
  drawDataColumn(p, layout, 1, model.trafficValue, model.trafficUnit, copy.trafficLabel);
  drawDataColumn(p, layout, 2, model.durationText, QString(), copy.durationLabel);
  drawNodeBar(p, layout, model, copy);

  // The decorative arc and light band over the top of the card.
  p.save();
  p.setClipRect(QRectF(0, 0, PosterLayout::canvasWidth, 150), Qt::IntersectClip);
  QPainterPath arc;
  // Moves to the start of the arc first; otherwise arcTo would join it to the origin with a
  // straight line. The centre is (288.5, 135) and the radius 50.5, so the quarter turn runs from
  // (288.5, 84.5) to (339, 135).
  arc.arcMoveTo(QRectF(288.5 - 50.5, 135 - 50.5, 101, 101), 90);
  arc.arcTo(QRectF(288.5 - 50.5, 135 - 50.5, 101, 101), 90, -90);
  p.setPen(QPen(PosterColor::decorCurve, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arc);
  drawLightBand(p, QRectF(305, 18, 75, 96));
  p.restore();

  drawRebateCard(p, layout, copy);
  drawFooter(p, layout, model, copy);
  p.restore();
}

QImage render(const SharePosterModel& model, AppLanguage language, double scale) {
  const QSizeF size = canvasSize(language) * scale;
  // Rounded up so that a fractional size loses no edge: 100.5 units at scale 1 need 101 pixels.
  QImage image(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())),
               QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and paint does not touch the area outside the rounded
  // corners, so it has to be cleared to transparent first.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(scale, scale);
  paint(painter, model, language);
  return image;
}

}  // namespace SharePosterPainter
