#pragma once

#include "API/AppLanguage.h"
#include "Sharing/SharePosterModel.h"

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

// The usage-report poster on screen, drawn by the same painter as the exported image and scaled
// to the item's width.
class SharePosterItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(SharePosterModel model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(AppLanguage::Value language READ language WRITE setLanguage NOTIFY languageChanged)
  Q_PROPERTY(double canvasHeight READ canvasHeight NOTIFY languageChanged)

 public:
  explicit SharePosterItem(QQuickItem* parent = nullptr);

  const SharePosterModel& model() const { return m_model; }
  void setModel(const SharePosterModel& model);
  AppLanguage::Value language() const { return m_language.value(); }
  void setLanguage(AppLanguage::Value language);
  double canvasHeight() const;

  void paint(QPainter* painter) override;

 signals:
  void modelChanged();
  void languageChanged();

 private:
  SharePosterModel m_model;
  AppLanguage m_language = AppLanguage::english;
};
