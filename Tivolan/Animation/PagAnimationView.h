#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class FramePlayer;
class LottieFile;
class QQuickWindow;

// The mascot player: plays a named animation shipped under ":/animations/<name>.json" (Lottie,
// drawn with rlottie). There is no PAG player on this platform, so the files are Lottie, but the
// view keeps the PAG view's contract: the repeat count is taken once when the view is made, a
// change of name or auto-play afterwards re-sets the composition and plays or stops, a missing
// file leaves the view empty, and loaded files are shared process-wide.
//
// A playing view rests, keeping its place, while it cannot be seen: when it or an ancestor is
// hidden, when its window is hidden or minimised, or while its creator says an opaque layer lies
// over it (`covered`); it goes on from that place when it can be seen again. An idle window then
// draws no frames.
//
// Any area can ship its own animations by adding JSON files under the ":/animations/" prefix.
class PagAnimationView : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString pagFileName READ pagFileName WRITE setPagFileName NOTIFY pagFileNameChanged)
  // 0 plays without end; n > 0 plays n times and rests on the last frame.
  Q_PROPERTY(int repeatCount READ repeatCount WRITE setRepeatCount NOTIFY repeatCountChanged)
  Q_PROPERTY(bool autoPlay READ autoPlay WRITE setAutoPlay NOTIFY autoPlayChanged)
  // Position in the current play-through, 0 to 1; writable so a still picture can pick its frame.
  Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
  Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
  Q_PROPERTY(bool hasComposition READ hasComposition NOTIFY compositionChanged)
  Q_PROPERTY(int currentFrame READ currentFrame NOTIFY progressChanged)
  // Set by the creator while an opaque layer lies over the whole view.
  Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)
  // Started but resting because it cannot be seen.
  Q_PROPERTY(bool resting READ isResting NOTIFY playingChanged)

 public:
  explicit PagAnimationView(QQuickItem* parent = nullptr);
  ~PagAnimationView() override;
  Q_DISABLE_COPY_MOVE(PagAnimationView)

  // The loaded file of `name`, from the process-wide cache or read now. A file that cannot be
  // loaded is not cached (the next call tries again) and writes one line to standard output.
  // Main thread only.
  static std::shared_ptr<LottieFile> cachedFile(const QString& name);
  static QString resourcePath(const QString& name);

  // A frame as drawn: the part of the view's pixels that it covers, and where that part lies.
  struct DrawnFrame {
    QImage image;
    QPoint offset;
  };

  QString pagFileName() const { return m_pagFileName; }
  void setPagFileName(const QString& name);
  int repeatCount() const { return m_repeatCount; }
  void setRepeatCount(int count);
  bool autoPlay() const { return m_autoPlay; }
  void setAutoPlay(bool autoPlay);
  qreal progress() const { return m_progress; }
  void setProgress(qreal progress);
  bool isPlaying() const;
  bool covered() const { return m_covered; }
  void setCovered(bool covered);
  bool isResting() const;
  bool hasComposition() const { return m_file != nullptr; }
  int currentFrame() const;
  // The loops the player runs: -1 for without end.
  int playerLoopCount() const;

  Q_INVOKABLE void play();
  Q_INVOKABLE void stop();

  void paint(QPainter* painter) override;

 signals:
  void pagFileNameChanged();
  void repeatCountChanged();
  void autoPlayChanged();
  void progressChanged();
  void playingChanged();
  void compositionChanged();
  void coveredChanged();
  // A finite play-through ended (repeat count reached).
  void finished();

 protected:
  void componentComplete() override;
  void updatePolish() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void make();
  void refresh();
  void setComposition(std::shared_ptr<LottieFile> file);
  void setProgressInternal(qreal progress);
  void drawCurrentFrame();
  void dropLoopFrames();
  bool canBeSeen() const;
  // Pauses a running player that cannot be seen and resumes a paused one that can.
  void followVisibility();
  void watchWindow(QQuickWindow* window);

  QString m_pagFileName;
  int m_repeatCount = 0;
  int m_playerRepeatCount = 0;  // taken once, when the view is made
  bool m_autoPlay = false;
  bool m_made = false;
  bool m_covered = false;
  qreal m_progress = 0;
  std::shared_ptr<LottieFile> m_file;
  FramePlayer* m_player = nullptr;
  QPointer<QQuickWindow> m_watchedWindow;
  // The frames of an endless loop, drawn once at the view's size and kept while it plays: each
  // further round copies them instead of drawing with rlottie, which hands every shape of a frame
  // to its worker threads and waits for them. Dropped while the view rests and when the file or
  // the size changes.
  std::vector<std::optional<DrawnFrame>> m_loopFrames;
  QSize m_loopFramesSize;
  DrawnFrame m_frame;
  int m_renderedFrame = -1;
  QSize m_renderedSize;
};
