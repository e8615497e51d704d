#pragma once

#include "API/AppLanguage.h"
#include "Sharing/SharePosterModel.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <array>

class QPainter;

// Draws the usage-report poster on its 380-point design canvas: the same drawing is shown on
// screen and exported as the image that is saved or shared.
namespace SharePosterPainter {

// The canvas size of the language's preset (380 x 648 Chinese, 380 x 667 English).
QSizeF canvasSize(AppLanguage language);
// Paints at design coordinates, clipped to the poster's rounded outline; scale the painter first
// for another size.
void paint(QPainter& painter, const SharePosterModel& model, AppLanguage language);
// The poster at `scale` device pixels per design point; transparent outside its rounded corners.
QImage render(const SharePosterModel& model, AppLanguage language, double scale);

// A rectangle with four corner radii (top-left, top-right, bottom-right, bottom-left), used
// unclamped; a zero radius leaves its corner square.
QPainterPath mixedCornerPath(const QRectF& rect, const std::array<double, 4>& radii);

}  // namespace SharePosterPainter
