/*
 * Shows the poster by scaling the painter from canvas units to the item's width. Changes of model,
 * language or width schedule a repaint, and setting an equal value does nothing.
 */
#include "Sharing/Views/SharePosterItem.h"

#include "Sharing/SharePosterPainter.h"

#include <QPainter>

SharePosterItem::SharePosterItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

void SharePosterItem::setModel(const SharePosterModel& model) {
  if (m_model == model) return;
  m_model = model;
  emit modelChanged();
  update();
}

void SharePosterItem::setLanguage(AppLanguage::Value language) {
  if (m_language == AppLanguage(language)) return;
  m_language = language;
  emit languageChanged();
  update();
}

double SharePosterItem::canvasHeight() const { return SharePosterPainter::canvasSize(m_language).height(); }

void SharePosterItem::paint(QPainter* painter) {
  const double scale = width() / SharePosterPainter::canvasSize(m_language).width();
  // Written as a negation so that NaN stops here as well as a zero width.
  if (!(scale > 0)) return;
  // Keeps the scaling from outlasting this call on the painter, which belongs to the caller.
  painter->save();
  painter->scale(scale, scale);
  SharePosterPainter::paint(*painter, m_model, m_language);
  painter->restore();
}
