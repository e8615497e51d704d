/*
 * Describes the report poster as plain data: its colours, the places of its parts and its texts.
 * PosterLayout and PosterCopy have no constructors and are filled by position, so adding or moving
 * a member means changing each initialiser in step. Callers get both through forLanguage, the
 * layout as a reference to a shared preset and the texts as a new object.
 */
#pragma once

#include "API/AppLanguage.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

// The report poster's palette.
namespace PosterColor {
inline const QColor backgroundTop{255, 115, 15};
inline const QColor backgroundBottom{251, 216, 139};
inline const QColor cardGradientEnd{255, 221, 205};
inline const QColor ink{31, 31, 31};
inline const QColor inkDeep{26, 26, 26};
inline const QColor subtitle{102, 102, 102};
inline const QColor value{255, 106, 0};
inline const QColor decorCurve{254, 127, 31};
inline const QColor separator{238, 229, 225};
inline const QColor nodeBar{255, 214, 57};
inline const QColor latencyStart{206, 255, 156};
inline const QColor latencyEnd{48, 228, 117};
inline const QColor rebateRed{255, 31, 31};
inline const QColor ctaSubtitle{52, 48, 41};
inline const QColor white{Qt::white};
}  // namespace PosterColor

// Geometry of the 380-point design canvas; two presets, chosen by language.
struct PosterLayout {
  double canvasHeight;
  // May exceed the canvas: the English preset has 748 against a height of 667.
  double gradientHeight;
  QRectF logoArea;
  double wordmarkWidth;
  QRectF mainCard;
  std::array<double, 4> mainCardRadii;  // top-left, top-right, bottom-right, bottom-left
  QRectF avatar;
  QPointF nicknameOrigin;
  double nicknameWidth;
  QPointF subtitleOrigin;
  double subtitleWidth;
  QRectF titleBadge;
  // Test these three before reading them: the Chinese preset fills the two glyph frames, the
  // English one only the text frame.
  std::optional<QRectF> titleBadgeGlyphFrame;
  std::optional<QRectF> mainTitleGlyphFrame;
  std::optional<QRectF> mainTitleTextFrame;
  QRectF dataCard;
  double dataValueTopInset;
  double dataLabelTopInset;
  double dataSeparatorInsetY;
  double dataSeparatorHeight;
  QRectF nodeBar;
  QRectF rebateCard;
  QRectF footer;
  QRectF qrFrame;
  // With 68 inside the 80-point qrFrame, 6 points remain on each side when centred.
  double qrInnerSize;

  static constexpr double canvasWidth = 380;
  // Only declared here, since the struct is still incomplete within its own body.
  static const PosterLayout chinese;
  static const PosterLayout english;
  static const PosterLayout& forLanguage(AppLanguage language);
};

// The poster's own texts per language; shown as they are, never looked up.
struct PosterCopy {
  QString subtitle, speedLabel, trafficLabel, durationLabel, nodeLabel, latencyLabel;
  QString rebate1Prefix, rebate1Suffix, rebate2Prefix, rebate2Suffix;
  QString ctaTitle, ctaSubtitle, downloadText, appName;
  bool isEnglish;

  static PosterCopy forLanguage(AppLanguage language);
};
